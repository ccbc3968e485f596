#include "app/Runner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/FlagTable.h"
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

// The runner's flags are read into the options, with a note of which of the two lengths
// was given.
struct Reading {
  Options& o;
  bool sawFrames = false;
  bool sawSeconds = false;
};

using Row = engine::Flag<Reading>;

const Row kRunnerFlags[] = {
    {"--headless", "", "run without a window, at a fixed time step, and print a report",
     [](Reading& r, const std::string&, std::string&) {
       r.o.headless = true;
       return true;
     }},
    {"--scene", "NAME", "the scene to load (see content/scenes/scenes.json)",
     [](Reading& r, const std::string& v, std::string&) {
       r.o.scene = v;
       return true;
     }},
    {"--seed", "N", "seed of the engine's random generator (default 1)",
     [](Reading& r, const std::string& v, std::string& error) {
       long long seed = 0;
       if (!ParseWhole("--seed", v, seed, error)) return false;
       if (seed < 0) {
         error = "--seed: must not be negative";
         return false;
       }
       r.o.seed = static_cast<std::uint64_t>(seed);
       return true;
     }},
    {"--frames", "N", "run N frames",
     [](Reading& r, const std::string& v, std::string& error) {
       if (!ParseWhole("--frames", v, r.o.frames, error)) return false;
       if (r.o.frames < 0) {
         error = "--frames: must not be negative";
         return false;
       }
       r.sawFrames = true;
       return true;
     }},
    {"--seconds", "T", "run T seconds of frames (default 10)",
     [](Reading& r, const std::string& v, std::string& error) {
       if (!ParseNumber("--seconds", v, r.o.seconds, error)) return false;
       if (r.o.seconds < 0) {
         error = "--seconds: must not be negative";
         return false;
       }
       r.sawSeconds = true;
       return true;
     }},
    {"--dt", "S", "the fixed frame step in seconds (default 1/60, at most 0.2)",
     [](Reading& r, const std::string& v, std::string& error) {
       if (!ParseNumber("--dt", v, r.o.dt, error)) return false;
       // Longer frames change the run: a zombie's swing is posed once a frame, so in frames
       // above 0.2 s the hand never meets the player while the attack is switched on.
       if (!(r.o.dt > 0 && r.o.dt <= 0.2)) {
         error = "--dt: must be above 0 and at most 0.2 seconds (longer steps change how the run plays)";
         return false;
       }
       return true;
     }},
    {"--prefs", "PATH", "the preference store file (default $XDG_DATA_HOME/backline/prefs.db)",
     [](Reading& r, const std::string& v, std::string&) {
       r.o.prefsPath = v;
       return true;
     }},
    {"--log", "FILE", "also write the log to FILE",
     [](Reading& r, const std::string& v, std::string&) {
       r.o.logPath = v;
       return true;
     }},
    {"--set", "'Object/Path:Component.field=value'",
     "override a field before the scene's creation steps (repeatable);\n"
     "the value is JSON, or plain text for strings and value names",
     [](Reading& r, const std::string& v, std::string&) {
       r.o.sets.push_back(v);
       return true;
     }},
    {"--dump", "FILE", "write the state of the loaded scene as JSON at the end",
     [](Reading& r, const std::string& v, std::string&) {
       r.o.dumpPath = v;
       return true;
     }},
    {"--content", "DIR", "the content folder (default: the one in the source tree)",
     [](Reading& r, const std::string& v, std::string&) {
       r.o.contentDir = v;
       return true;
     }},
    {"--input", "FILE", "play an input script (timed touches, taps, swipes, presses of UI objects)",
     [](Reading& r, const std::string& v, std::string&) {
       r.o.inputPath = v;
       return true;
     }},
    {"--system-language", "TAG", "the device language the localization starts from (\"fr\", \"de_DE\")",
     [](Reading& r, const std::string& v, std::string& error) {
       engine::LocalizationConfig l10n;
       if (!engine::ParseSystemLanguage(v, l10n, error)) return false;
       r.o.host.systemLanguage = l10n.systemLanguage;
       r.o.host.readLanguageEnvironment = false;
       return true;
     }},
    {"--ads-config", "FILE", "the ad service's game ids and placements (default content/services/ads.json)",
     [](Reading& r, const std::string& v, std::string&) {
       r.o.host.adsConfigPath = v;
       return true;
     }},
    {"--ad-game-id", "PLATFORM=ID", "replace a platform's ad game id",
     [](Reading& r, const std::string& v, std::string& error) {
       if (v.find('=') == std::string::npos) {
         error = "--ad-game-id: expects PLATFORM=ID";
         return false;
       }
       r.o.adGameIds.push_back(v);
       return true;
     }},
    {"--ad-ready-delay", "S|never", "seconds until test videos are ready, or never",
     [](Reading& r, const std::string& v, std::string& error) {
       return engine::ParseAdReadyDelay(v, r.o.host.adScript, error);
     }},
    {"--ad-result", "finished|skipped|failed", "how shown test videos end",
     [](Reading& r, const std::string& v, std::string& error) {
       return engine::ParseAdResult(v, r.o.host.adScript, error);
     }},
    {"--ad-error", "MSG", "every video show fails at once with this message",
     [](Reading& r, const std::string& v, std::string& error) {
       return engine::ParseAdError(v, r.o.host.adScript, error);
     }},
    {"--games-config", "FILE", "the game service's identifiers (default content/services/games.json)",
     [](Reading& r, const std::string& v, std::string&) {
       r.o.host.gamesConfigPath = v;
       return true;
     }},
    {"--games-store", "FILE", "where scores and achievements are kept (default: beside the preferences)",
     [](Reading& r, const std::string& v, std::string&) {
       r.o.host.gamesStorePath = v;
       return true;
     }},
    {"--sign-in", "accept|decline|fail|wait", "how the sign-in prompt is answered",
     [](Reading& r, const std::string& v, std::string& error) {
       return engine::ParseSignInAnswer(v, r.o.host.signInAnswer, error);
     }},
    {"--quiet", "", "print the report only",
     [](Reading& r, const std::string&, std::string&) {
       r.o.quiet = true;
       return true;
     }},
    {"--help", "", "this text",
     [](Reading& r, const std::string&, std::string&) {
       r.o.help = true;
       return true;
     },
     "-h"},
};

}  // namespace

std::string Usage() {
  return "usage: backline [--headless] [options]\n\n" + engine::FlagHelp<Reading>(kRunnerFlags);
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  Reading reading{o};
  if (!engine::ReadFlags<Reading>(argc, argv, kRunnerFlags, reading, error)) return false;
  if (reading.sawFrames && reading.sawSeconds) {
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
    // The mixer's exposed parameters, in decibels (the sound switches write them).
    if (const auto* mixer = engine.Service<engine::AudioMixer>()) {
      engine::Value levels = engine::Value::MakeMap();
      for (const std::string& name : mixer->ParameterNames()) {
        float decibels = 0;
        if (mixer->GetFloat(name, decibels)) levels[name] = engine::Value(decibels);
      }
      dump["mixer"] = std::move(levels);
    }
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
