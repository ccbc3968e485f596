#include "app/Runner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/TouchInput.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/RunWindowed.h"
#include "engine/render/SoundDevice.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/Dump.h"

namespace app {

namespace {

constexpr double kDefaultSeconds = 10;
constexpr const char* kDefaultScene = "TheGardenSceneV2";

bool ParseNumber(const std::string& flag, const std::string& text, double& out, std::string& error) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  if (text.empty() || end == nullptr || *end != '\0' || !std::isfinite(out)) {
    error = flag + ": \"" + text + "\" is not a number";
    return false;
  }
  return true;
}

bool ParseWhole(const std::string& flag, const std::string& text, long long& out, std::string& error) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || end == nullptr || *end != '\0' || errno == ERANGE) {
    error = flag + ": \"" + text + "\" is not a whole number";
    return false;
  }
  return true;
}

}  // namespace

std::string Usage() {
  return "usage: backline [--headless] [options]\n"
         "\n"
         "  --headless            run without a window, at a fixed time step, and print a report\n"
         "  --scene NAME          the scene to load (see content/scenes/scenes.json)\n"
         "  --seed N              seed of the engine's random generator (default 1)\n"
         "  --frames N            run N frames\n"
         "  --seconds T           run T seconds of frames (default 10)\n"
         "  --dt S                the fixed frame step in seconds (default 1/60)\n"
         "  --prefs PATH          the preference store file (default $XDG_DATA_HOME/backline/prefs.db)\n"
         "  --log FILE            also write the log to FILE\n"
         "  --set 'Object/Path:Component.field=value'\n"
         "                        override a field before the scene's creation steps (repeatable);\n"
         "                        the value is JSON, or plain text for strings and value names\n"
         "  --dump FILE           write the state of the loaded scene as JSON at the end\n"
         "  --content DIR         the content folder (default: the one in the source tree)\n"
         "  --input FILE          play an input script (timed touches, taps, swipes, presses of UI objects)\n"
         "  --system-language TAG the device language the localization starts from (\"fr\", \"de_DE\")\n"
         "  --ads-config FILE     the ad service's game ids and placements (default content/services/ads.json)\n"
         "  --ad-game-id PLATFORM=ID  replace a platform's ad game id\n"
         "  --ad-ready-delay S|never  seconds until test videos are ready, or never\n"
         "  --ad-result finished|skipped|failed  how shown test videos end\n"
         "  --ad-error MSG        every video show fails at once with this message\n"
         "  --games-config FILE   the game service's identifiers (default content/services/games.json)\n"
         "  --games-store FILE    where scores and achievements are kept (default: beside the preferences)\n"
         "  --sign-in accept|decline|fail|wait  how the sign-in prompt is answered\n"
         "  --quiet               print the report only\n"
         "  --help                this text\n";
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  bool sawFrames = false, sawSeconds = false;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0) {
        error = flag + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (flag == "--help" || flag == "-h") {
      o.help = true;
    } else if (flag == "--headless") {
      o.headless = true;
    } else if (flag == "--quiet") {
      o.quiet = true;
    } else if (flag == "--scene") {
      if (!value(o.scene)) return false;
    } else if (flag == "--seed") {
      long long seed = 0;
      if (!value(v) || !ParseWhole(flag, v, seed, error)) return false;
      if (seed < 0) {
        error = "--seed: must not be negative";
        return false;
      }
      o.seed = static_cast<std::uint64_t>(seed);
    } else if (flag == "--frames") {
      if (!value(v) || !ParseWhole(flag, v, o.frames, error)) return false;
      if (o.frames < 0) {
        error = "--frames: must not be negative";
        return false;
      }
      sawFrames = true;
    } else if (flag == "--seconds") {
      if (!value(v) || !ParseNumber(flag, v, o.seconds, error)) return false;
      if (o.seconds < 0) {
        error = "--seconds: must not be negative";
        return false;
      }
      sawSeconds = true;
    } else if (flag == "--dt") {
      if (!value(v) || !ParseNumber(flag, v, o.dt, error)) return false;
      if (o.dt <= 0 || o.dt > 1) {
        error = "--dt: must be above 0 and at most 1 second";
        return false;
      }
    } else if (flag == "--prefs") {
      if (!value(o.prefsPath)) return false;
    } else if (flag == "--log") {
      if (!value(o.logPath)) return false;
    } else if (flag == "--dump") {
      if (!value(o.dumpPath)) return false;
    } else if (flag == "--content") {
      if (!value(o.contentDir)) return false;
    } else if (flag == "--set") {
      if (!value(v)) return false;
      o.sets.push_back(v);
    } else if (flag == "--input") {
      if (!value(o.inputPath)) return false;
    } else if (flag == "--system-language") {
      if (!value(v)) return false;
      engine::LocalizationConfig l10n;
      if (!engine::ParseSystemLanguage(v, l10n, error)) return false;
      o.host.systemLanguage = l10n.systemLanguage;
      o.host.readLanguageEnvironment = false;
    } else if (flag == "--ads-config") {
      if (!value(o.host.adsConfigPath)) return false;
    } else if (flag == "--ad-game-id") {
      if (!value(v)) return false;
      if (v.find('=') == std::string::npos) {
        error = "--ad-game-id: expects PLATFORM=ID";
        return false;
      }
      o.adGameIds.push_back(v);
    } else if (flag == "--ad-ready-delay") {
      if (!value(v) || !engine::ParseAdReadyDelay(v, o.host.adScript, error)) return false;
    } else if (flag == "--ad-result") {
      if (!value(v) || !engine::ParseAdResult(v, o.host.adScript, error)) return false;
    } else if (flag == "--ad-error") {
      if (!value(v) || !engine::ParseAdError(v, o.host.adScript, error)) return false;
    } else if (flag == "--games-config") {
      if (!value(o.host.gamesConfigPath)) return false;
    } else if (flag == "--games-store") {
      if (!value(o.host.gamesStorePath)) return false;
    } else if (flag == "--sign-in") {
      if (!value(v) || !engine::ParseSignInAnswer(v, o.host.signInAnswer, error)) return false;
    } else {
      error = "unknown flag \"" + flag + "\"";
      return false;
    }
  }
  if (sawFrames && sawSeconds) {
    error = "--frames and --seconds cannot be given together";
    return false;
  }
  return true;
}

namespace {

// The host's configuration from the command line.
engine::HostConfig HostConfigFor(const Options& options) {
  engine::HostConfig config = options.host;
  config.seed = options.seed;
  config.contentDir = options.contentDir;
  config.prefsPath = options.prefsPath.empty() ? engine::PrefsStore::DefaultPath() : options.prefsPath;
  config.adGameIds = options.adGameIds;
  return config;
}

// Opens the host, loads the scene with the --set overrides and the input script: 0, or the
// exit code after the message has been printed.
int Prepare(const Options& options, engine::EngineHost& host) {
  std::string error;
  if (!host.Open(error)) {
    std::fprintf(stderr, "backline: %s\n", error.c_str());
    return 1;
  }
  engine::Engine& engine = host.GetEngine();
  auto applySets = [&](engine::Scene& scene, std::string& err) {
    return engine::ApplyFieldOverrides(engine, scene, host.Content(), options.sets, err);
  };
  if (!host.LoadScene(options.scene, &error, applySets)) {
    std::fprintf(stderr, "backline: %s\n", error.c_str());
    return error.rfind("--set", 0) == 0 ? 2 : 1;
  }
  if (!options.inputPath.empty() && !engine::LoadInputScript(options.inputPath, host.Touch(), error)) {
    std::fprintf(stderr, "backline: %s\n", error.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

int RunWindow(const Options& options, engine::WindowOptions window) {
  engine::Log& log = engine::Log::Main();
  if (!options.logPath.empty() && !log.OpenFile(options.logPath)) return 2;
  Options o = options;
  if (o.scene.empty()) o.scene = kDefaultScene;
  engine::SoundDevice sound;  // outlives the host, whose audio plays through it
  engine::HostConfig config = HostConfigFor(o);
  config.audioBackend = &sound;
  engine::EngineHost host(config);
  if (int code = Prepare(o, host); code != 0) return code;
  window.frames = static_cast<int>(o.frames);
  return engine::RunWindowed(window, host.GetEngine(), &sound);
}

int RunHeadless(const Options& options) {
  engine::Log& log = engine::Log::Main();
  if (!options.logPath.empty() && !log.OpenFile(options.logPath)) return 2;
  if (options.quiet) log.SetStderrMinimum(engine::LogLevel::Warning);
  if (options.scene.empty()) {
    std::fprintf(stderr, "backline: --scene is needed with --headless\n");
    return 2;
  }
  engine::EngineHost host(HostConfigFor(options));
  if (int code = Prepare(options, host); code != 0) return code;
  engine::Engine& engine = host.GetEngine();
  engine::PrefsStore* prefs = &host.Prefs();

  long long frames = options.frames;
  if (frames < 0) {
    double seconds = options.seconds >= 0 ? options.seconds : kDefaultSeconds;
    frames = static_cast<long long>(std::llround(seconds / options.dt));
  }
  const float dt = static_cast<float>(options.dt);
  double worstMs = 0, totalMs = 0;
  for (long long i = 0; i < frames; ++i) {
    auto start = std::chrono::steady_clock::now();
    engine.Frame(dt);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    totalMs += ms;
    if (ms > worstMs) worstMs = ms;
  }

  if (!options.dumpPath.empty()) {
    std::ofstream out(options.dumpPath, std::ios::binary | std::ios::trunc);
    engine::Value dump = engine::DumpState(engine);
    engine::Value stored = engine::Value::MakeMap();
    prefs->ForEach([&](std::string_view key, bool isFloat, std::int32_t i, float f) {
      stored[key] = isFloat ? engine::Value(f) : engine::Value(i);
    });
    dump["prefs"] = std::move(stored);
    out << engine::ToJson(dump) << "\n";
    if (!out) {
      std::fprintf(stderr, "backline: cannot write the dump to %s\n", options.dumpPath.c_str());
      return 1;
    }
  }

  int objects = 0, active = 0, components = 0;
  engine.ForEachObject([&](engine::SceneObject& o) {
    ++objects;
    if (o.ActiveInHierarchy()) ++active;
    components += static_cast<int>(o.Components().size());
  });
  int routines = 0;
  for (const auto& r : engine.Routines())
    if (!r.finished) ++routines;
  std::printf("scene %s: %lld frames, %.3f s of game time (seed %llu, step %.6f s)\n",
              engine.ActiveScene()->Name().c_str(), frames, engine.GameTime(),
              static_cast<unsigned long long>(options.seed), options.dt);
  std::printf("objects %d (%d active), components %d, delayed calls %zu, routines %d\n", objects, active,
              components, engine.PendingCalls().size(), routines);
  std::printf("frame time: mean %.4f ms, worst %.4f ms\n", frames > 0 ? totalMs / static_cast<double>(frames) : 0.0,
              worstMs);
  log.CloseFile();
  return 0;
}

}  // namespace app
