// The scene flow's costs. BM_ColdStartToMainMenu starts the game itself, headless, with no
// scene named (the loading scene, which opens the main menu), and reports the runner's own
// figure: process start to the end of the menu's first frame, the frame that takes input.
// BM_WarmStartToMainMenu does the same work inside this process on a fresh engine host each
// time (the sound banks and read files of earlier iterations are kept, as a second launch
// would not keep them), and BM_LoadArenaFromMenu loads an arena over the menu as its play
// button does, up to the end of the arena's first frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/host/EngineHost.h"
#include "tests/support/AllocationCounter.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr const char* kMenu = "MainMenuScene";

bool InScene(engine::Engine& engine, const char* name) {
  return engine.ActiveScene() != nullptr && engine.ActiveScene()->Name() == name;
}

// Frames until the menu is the active scene, then its first frame; false past two seconds.
bool FramesToMenu(engine::Engine& engine) {
  for (int i = 0; i < 120 && !InScene(engine, kMenu); ++i) engine.Frame(kStep);
  if (!InScene(engine, kMenu)) return false;
  engine.Frame(kStep);
  return true;
}

void BM_ColdStartToMainMenu(benchmark::State& state) {
  const std::string prefs = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") +
                            "/backline_cold_start_prefs.db";
  const std::string command =
      std::string(BACKLINE_BINARY) + " --headless --frames 10 --quiet --prefs " + prefs + " 2>/dev/null";
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    std::remove(prefs.c_str());
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
      state.SkipWithError("cannot start the game");
      return;
    }
    char line[256];
    double ms = -1;
    while (std::fgets(line, sizeof line, pipe) != nullptr)
      std::sscanf(line, "cold start to the main menu: %lf ms", &ms);
    if (pclose(pipe) != 0 || ms < 0) {
      state.SkipWithError("the game did not report reaching the main menu");
      return;
    }
    total += ms;
    ++runs;
  }
  std::remove(prefs.c_str());
  state.counters["cold_start_ms"] = runs > 0 ? total / runs : 0;
}
BENCHMARK(BM_ColdStartToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WarmStartToMainMenu(benchmark::State& state) {
  engine::Log::Main().SetStderrMinimum(engine::LogLevel::Error);
  for (auto _ : state) {
    engine::EngineHost host{engine::HostConfig{}};
    std::string error;
    if (!host.Open(error) || !host.LoadScene("LoadingScene", &error) || !FramesToMenu(host.GetEngine())) {
      state.SkipWithError(error.empty() ? "the menu never came" : error.c_str());
      return;
    }
  }
}
BENCHMARK(BM_WarmStartToMainMenu)->Unit(benchmark::kMillisecond);

// One frame of the main menu, idle (the showcase zombie idling, the music, the hint pulsing),
// after a few seconds: its cost and its heap allocations, which should be none.
void BM_MainMenuFrame(benchmark::State& state) {
  engine::Log::Main().SetStderrMinimum(engine::LogLevel::Error);
  engine::EngineHost host{engine::HostConfig{}};
  std::string error;
  if (!host.Open(error) || !host.LoadScene("LoadingScene", &error) || !FramesToMenu(host.GetEngine())) {
    state.SkipWithError(error.empty() ? "the menu never came" : error.c_str());
    return;
  }
  engine::Engine& engine = host.GetEngine();
  for (int i = 0; i < 300; ++i) engine.Frame(kStep);
  const long before = testing_support::AllocationCount();
  for (auto _ : state) engine.Frame(kStep);
  state.counters["allocs/frame"] = benchmark::Counter(
      static_cast<double>(testing_support::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MainMenuFrame);

// Arg: 0 the Garden, 1 the Hallway.
void BM_LoadArenaFromMenu(benchmark::State& state) {
  engine::Log::Main().SetStderrMinimum(engine::LogLevel::Error);
  const char* arena = state.range(0) == 0 ? "TheGardenSceneV2" : "TheHallwayScene";
  engine::EngineHost host{engine::HostConfig{}};
  std::string error;
  if (!host.Open(error) || !host.LoadScene("LoadingScene", &error) || !FramesToMenu(host.GetEngine())) {
    state.SkipWithError(error.empty() ? "the menu never came" : error.c_str());
    return;
  }
  engine::Engine& engine = host.GetEngine();
  for (auto _ : state) {
    if (!engine.LoadScene(arena, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    engine.Frame(kStep);
    state.PauseTiming();
    if (!engine.LoadScene(kMenu, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    engine.Frame(kStep);
    state.ResumeTiming();
  }
  state.SetLabel(arena);
}
BENCHMARK(BM_LoadArenaFromMenu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
