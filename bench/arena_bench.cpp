// One whole engine frame of the Garden arena with N zombies on stage seeking the player,
// on the engine host with every service: the per-frame and physics steps, navigation,
// animation, sound bookkeeping and the interface's input step, without drawing. The pools are larger than the
// shipped garden's so that 500 can be on stage. Heap allocations are counted by the
// test-support allocation counter.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "bench/ArenaPools.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/host/EngineHost.h"
#include "engine/nav/NavigationService.h"
#include "engine/scene/ContentLibrary.h"
#include "game/arena/AIController.h"
#include "game/arena/PlayerHealthManager.h"
#include "game/arena/SpawnManager.h"
#include "tests/support/AllocationCounter.h"


namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kPools[] = {300, 100, 100};

// The garden's own pieces (lawn, walls, player, game manager, zombie templates) with pools
// of 500 waiting in rows at the north end.
std::string BenchArena() {
  std::ostringstream s;
  s << R"({"name": "ArenaBench", "objects": [)" << bench_support::kGardenGround << R"(,
    {"name": "Fountain", "static": true, "position": [0, 0.4, 8], "scale": [2.4, 0.4, 2.4],
     "components": [{"type": "MeshCollider", "fields": {"primitive": "Cylinder"}}]},
    {"name": "Player", "tag": "Player", "layer": "Ignore Raycast", "position": [0, 2.4, 0], "components": [
      {"type": "RigidBody", "fields": {"mass": 2, "drag": 2, "freezeRotation": true}},
      {"type": "CapsuleCollider", "fields": {"center": [0, -1.4, 0], "radius": 0.4, "height": 2}},
      {"type": "PlayerHealthManager", "fields": {"entityType": "Survivor", "currentAliveState": "Alive",
        "currentHP": 100, "gameManager": "GameManager"}},
      {"type": "PlayerMoveJoyStick", "fields": {"minHorizontalX": -3, "maxHorizontalX": 3,
        "minHorizontalZ": -5, "maxHorizontalZ": 2}}],
     "children": [{"name": "Main Camera", "position": [0, -0.75, 0],
                   "children": [{"name": "PointsCueAnchor", "position": [0, 0.4, 3]}]}]},
    {"name": "GameManager", "tag": "GameController", "components": [
      {"type": "SpawnManager", "fields": {"spawnPoints": [[-6, 0, 58], [0, 0, 59], [6, 0, 58]],
        "zombiesWaitTime": 100000, "powerUpMinWaitTime": 100000, "powerUpMaxWaitTime": 100000,)";
  std::ostringstream entries;
  bench_support::WriteZombiePools(kPools, s, entries);
  s << R"(, "typeDecay": 0.04}},
      {"type": "WealthManager"}, {"type": "ProgressionManager", "fields": {"killTiers": [5, 10, 15, 20, 25, 30, 35]}},
      {"type": "DeathManager"}, {"type": "AudioSource", "fields": {"playOnAwake": false}}, {"type": "PlayerAudio"}]},
    {"name": "Zombies", "children": [)"
    << entries.str() << "]}]}";
  return s.str();
}

struct Arena {
  engine::EngineHost host;
  engine::Engine* engine = nullptr;

  bool Open(std::string& error) {
    if (!host.Open(error)) return false;
    engine = &host.GetEngine();
    engine->Service<engine::NavigationService>()->settings.maxAgents = 600;
    host.Content().AddSceneText("ArenaBench", BenchArena());
    return host.LoadScene("ArenaBench", &error);
  }

  // Lets `count` zombies in, of the three types as the drifted mix draws them.
  int Release(int count) {
    auto* director = engine->FindByPath("GameManager")->FindComponent<game::SpawnManager>();
    director->zombieTypeSpawnProbs = {0.6f, 0.2f, 0.2f};
    director->zombiesOnStage = count;
    auto onStage = [&] {
      int n = 0;
      for (const auto* list : director->onStageZombies) n += static_cast<int>(list->size());
      return n;
    };
    for (int pass = 0; pass < 1000 && onStage() < count; ++pass) director->ReleaseZombie();
    return onStage();
  }
};

int Seeking(engine::Engine& engine) {
  int seeking = 0;
  for (const auto* list :
       engine.FindByPath("GameManager")->FindComponent<game::SpawnManager>()->onStageZombies)
    for (const auto& zombie : *list)
      seeking += zombie->FindComponent<game::AIController>()->isOutOfSpawn ? 1 : 0;
  return seeking;
}

// An arena with `size` zombies on stage, run until the crowd has walked out of its spawn
// area and gathered round the player: no zombie has turned to seek for half a minute (each
// turning starts its first seeking routine). In the packed garden at 500 a few dozen never
// reach their out-of-spawn point, as the crowd round the player covers it; they go on
// pressing into the crowd. Every call builds its own, so every call times the same frames.
std::unique_ptr<Arena> WarmArena(int size, int& onStage, std::string& error) {
  auto arena = std::make_unique<Arena>();
  if (!arena->Open(error)) return nullptr;
  engine::Engine& engine = *arena->engine;
  engine.Frame(kStep);
  // The player stands as after a rewarded continue: swings land on nobody, so the frame
  // measured is the steady one of a crowd seeking and swinging, without the run ending.
  engine.FindByPath("Player")->FindComponent<game::PlayerHealthManager>()->currentAliveState =
      game::AliveState::Dead;
  onStage = arena->Release(size);
  constexpr int kQuietFrames = 30 * 60, kMostFrames = 600 * 60;
  int last = -1, quiet = 0;
  for (int i = 0; i < kMostFrames && quiet < kQuietFrames; ++i) {
    engine.Frame(kStep);
    const int seeking = Seeking(engine);
    quiet = seeking == last ? quiet + 1 : 0;
    last = seeking;
  }
  return arena;
}

void BM_ArenaFrame(benchmark::State& state) {
  engine::Log::Main().SetStderrMinimum(engine::LogLevel::Error);
  int onStage = 0;
  std::string error;
  std::unique_ptr<Arena> arena = WarmArena(static_cast<int>(state.range(0)), onStage, error);
  if (arena == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::Engine& engine = *arena->engine;

  const long allocationsBefore = testing_support::AllocationCount();
  for (auto _ : state) engine.Frame(kStep);
  const long allocations = testing_support::AllocationCount() - allocationsBefore;

  state.counters["zombies"] = onStage;
  state.counters["seeking"] = Seeking(engine);
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  engine::Log::Main().SetStderrMinimum(engine::LogLevel::Plain);
}
// A fixed count of frames: one call per run, the warm-up done once.
BENCHMARK(BM_ArenaFrame)->Arg(48)->Arg(150)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3000);

}  // namespace
