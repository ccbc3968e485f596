/*
 * Turns the command line into options and plays a scene, either in a window or as a fixed run of
 * frames that ends in a printed report. ParseOptions fills Options through a table of flag
 * handlers, and HostConfigFor turns those into the host's configuration. Both run functions then
 * go through Prepare, which must register its systems and store the preferences before the scene
 * loads. The systems are handed to the engine as plain pointers, so each run function declares
 * them before the host, which is then destroyed first. Exit code 2 marks most mistakes in what was
 * asked for, 1 a failure to open, load or write the dump.
 */
#include "app/Runner.h"

#include <chrono>
#include <cmath>
#include <cstdint>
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
#include "engine/services/games/LocalGameService.h"

namespace app {

namespace {

// Used by RunHeadless when neither --frames nor --seconds is given; at the default step of 1/60 s
// it makes 600 frames.
constexpr double kDefaultSeconds = 10;
// A launch starts where a player's does: the loading scene, which opens the main menu.
constexpr const char* kDefaultScene = "LoadingScene";
constexpr const char* kMainMenuScene = "MainMenuScene";

// Taken while the program's statics are made, before main: the start of the cold start.
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();

// Notes when the main menu first takes input: the end of the first frame that began with
// it as the active scene (its input step ran in that frame), as milliseconds since the
// process started and the frame's number.
class ColdStartClock final : public engine::System {
 public:
  int Order() const override { return 1000000; }  // after every other frame-begin hook
  // Samples the scene before the frame's work, so a frame in which the menu becomes active partway
  // through does not count; the next one does.
  void OnFrameBegin(engine::Engine& engine) override {
    if (done_ || engine.ActiveScene() == nullptr) return;
    inMenu_ = engine.ActiveScene()->Name() == kMainMenuScene;
  }
  // Closes the measurement at the end of a frame that OnFrameBegin marked. Once done_ is set both
  // hooks return at once, so coming back to the menu later leaves the first time in place.
  void OnFrameLate(engine::Engine& engine) override {
    if (done_ || !inMenu_) return;
    done_ = true;
    milliseconds_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart).count();
    frame_ = engine.GetTime().frameCount;
  }
  // The line of the report, or an empty text when the menu was never reached.
  std::string Line() const {
    if (!done_) return {};
    char line[160];
    std::snprintf(
        line, sizeof line,
        "cold start to the main menu: %.1f ms (process start to the end of frame %lld, \"%s\"'s first)",
        milliseconds_, static_cast<long long>(frame_), kMainMenuScene);
    return line;
  }

 private:
  bool inMenu_ = false;
  bool done_ = false;
  double milliseconds_ = 0;
  std::int64_t frame_ = 0;
};

// The --set-in assignments, applied to their scene each time it is built, before its creation
// steps. A scene reached in play cannot stop the run, so an assignment that fails is an error
// line naming the flag and the scene, and the scene goes on without it.
class SceneSets final : public engine::System {
 public:
  // Keeps references only: the list of sets and the content library must stay alive for as long as
  // the engine can build scenes.
  SceneSets(const std::vector<SceneSet>& sets, engine::ContentLibrary& content)
      : sets_(sets), content_(content) {}
  // Runs for every scene built and picks out the sets whose scene name matches exactly. Several
  // sets for one scene are applied in list order, and one that fails does not keep the later ones
  // from being tried.
  void OnSceneBuilt(engine::Engine& engine, engine::Scene& scene) override {
    for (const SceneSet& set : sets_) {
      if (set.scene != scene.Name()) continue;
      std::string error;
      if (!engine::ApplyFieldOverride(engine, scene, content_, set.assignment, error))
        engine::Log::Main().Error("--set-in " + set.scene + ": " + error);
    }
  }

 private:
  const std::vector<SceneSet>& sets_;
  engine::ContentLibrary& content_;
};

// Accepts the text only if strtod reads it to the very end, so "1.5x" is refused. Empty text needs
// its own test, because there the end pointer already rests on the terminator. The finite test
// turns away "nan", "inf" and overflowing values such as 1e999. `out` is written even on failure,
// so callers must look at the result first.
bool ParseNumber(const std::string& flag, const std::string& text, double& out, std::string& error) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  if (text.empty() || end == nullptr || *end != '\0' || !std::isfinite(out)) {
    error = flag + ": \"" + text + "\" is not a number";
    return false;
  }
  return true;
}

// The whole-number counterpart of ParseNumber: "5.0" fails here because reading stops at the
// point, which --pref relies on to tell integers from floats.
bool ParseWhole(const std::string& flag, const std::string& text, long long& out, std::string& error) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left by an
  // earlier call would make a good number look out of range.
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
  // Refers to the caller's Options, so handlers write straight into it; after a failed parse it
  // may hold the flags read before the bad one.
  Options& o;
  // Kept apart from the values so that ParseOptions can refuse the pair whichever came first.
  bool sawFrames = false;
  bool sawSeconds = false;
};

using Row = engine::Flag<Reading>;

// Each row holds the flag, the form of its value, its help text and a handler; the last row also
// has a short alias. Rows with an empty value form ignore the text passed to them. A handler
// returns false after putting a message into `error`. The same table feeds ReadFlags and FlagHelp,
// so a row added here is both parsed and listed in the help.
const Row kRunnerFlags[] = {
    {"--headless", "", "run without a window, at a fixed time step, and print a report",
     [](Reading& r, const std::string&, std::string&) {
       r.o.headless = true;
       return true;
     }},
    {"--scene", "NAME",
     "the scene to load (see content/scenes/scenes.json; default LoadingScene, which opens the menu)",
     [](Reading& r, const std::string& v, std::string&) {
       r.o.scene = v;
       return true;
     }},
    {"--seed", "N", "seed of the engine's random generator (default 1)",
     [](Reading& r, const std::string& v, std::string& error) {
       long long seed = 0;
       if (!ParseWhole("--seed", v, seed, error)) return false;
       // Checked before the cast to unsigned, which would turn -1 into 18446744073709551615.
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
       // Negative values are taken: Options uses -1 for "not given", and RunHeadless tests for
       // below zero. Zero is valid and runs no frames.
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
       // As with --frames, a negative value means "not given" in Options, while 0 is a real
       // length.
       if (r.o.seconds < 0) {
         error = "--seconds: must not be negative";
         return false;
       }
       r.sawSeconds = true;
       return true;
     }},
    {"--dt", "S", "the fixed frame step in seconds (default 1/60, at most 0.2)",
     [](Reading& r, const std::string& v, std::string& error) {
       // The step must be above zero because RunHeadless divides the seconds by it to get the
       // frame count.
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
    {"--pref", "KEY=VALUE",
     "store a preference before the scene loads (repeatable): a whole number is stored\n"
     "as an integer, a number with a point as a float (\"Points=30000\", \"Sensitivity=5.0\")",
     [](Reading& r, const std::string& v, std::string& error) {
       // Splits at the first equals sign, so a key cannot contain one; an empty key is refused.
       const auto equals = v.find('=');
       if (equals == std::string::npos || equals == 0) {
         error = "--pref: expects KEY=VALUE, not \"" + v + "\"";
         return false;
       }
       StoredPref pref{v.substr(0, equals), false, 0, 0};
       const std::string text = v.substr(equals + 1);
       long long whole = 0;
       double number = 0;
       // Takes the messages of the two trial parses, which would not name the key; the branches
       // below write their own.
       std::string ignored;
       // The whole-number reading must come first, since ParseNumber would accept "30000" as well
       // and store it as a float. "5.0" fails here and goes on to the float branch.
       if (ParseWhole("--pref", text, whole, ignored)) {
         // The parse is 64 bits wide but the stored integer 32, so 2147483648 is refused here
         // instead of changing its value in the cast.
         if (whole < INT32_MIN || whole > INT32_MAX) {
           error = "--pref " + pref.key + ": " + text + " is beyond a stored integer (" +
                   std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX) + ")";
           return false;
         }
         pref.intValue = static_cast<std::int32_t>(whole);
       } else if (ParseNumber("--pref", text, number, ignored)) {
         // Tested while still a double, because the largest float is about 3.4028e38 and a greater
         // value would not survive the cast below.
         if (std::fabs(number) > 3.4e38) {
           error = "--pref " + pref.key + ": " + text + " is beyond a stored float (about 3.4e38 either way)";
           return false;
         }
         pref.isFloat = true;
         pref.floatValue = static_cast<float>(number);
       } else {
         // Reached when neither reading fits, which includes an empty value such as "Points=".
         error = "--pref " + pref.key + ": \"" + text + "\" is not a number";
         return false;
       }
       r.o.prefs.push_back(std::move(pref));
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
       // Kept as raw text; Prepare hands the whole list to the scene load, so a malformed
       // assignment is reported there and not during parsing.
       r.o.sets.push_back(v);
       return true;
     }},
    {"--set-in", "SCENE:'Object/Path:Component.field=value'",
     "override a field each time SCENE loads, before its creation steps (repeatable):\n"
     "for a scene reached in play, such as the arena the menu opens",
     [](Reading& r, const std::string& v, std::string& error) {
       // Splits at the first colon only, because the assignment has a colon of its own:
       // "A:B/C:D.e=1" gives the scene "A" and the assignment "B/C:D.e=1". Neither side may be
       // empty. Prepare checks the scene's name later, once the content is open.
       const auto colon = v.find(':');
       if (colon == std::string::npos || colon == 0 || colon + 1 == v.size()) {
         error = "--set-in: expects SCENE:'Object/Path:Component.field=value', not \"" + v + "\"";
         return false;
       }
       r.o.sceneSets.push_back({v.substr(0, colon), v.substr(colon + 1)});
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
       // Parsed into a scratch configuration so that only the language is carried over, and
       // nothing changes in the host's options when the tag is refused. The flag also switches off
       // reading the language from the environment.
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
       // Only the presence of the equals sign is checked; the pair is passed on whole to the
       // host's configuration.
       if (v.find('=') == std::string::npos) {
         error = "--ad-game-id: expects PLATFORM=ID";
         return false;
       }
       r.o.adGameIds.push_back(v);
       return true;
     }},
    {"--ad-ready-delay", "S|never", "seconds until test videos are ready, or never",
     [](Reading& r, const std::string& v, std::string& error) {
       // This flag and the two after it write into the same adScript, so they can be combined.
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
    {"--sign-in", "accept|decline|fail|wait",
     "how the game service's sign-in prompt is answered (default: accept headless, a tap in the window)",
     [](Reading& r, const std::string& v, std::string& error) {
       // The host's answer is assigned only after a good parse. Left unset, it lets RunWindow tell
       // that the flag was not given and put in its own default.
       engine::SignInAnswer answer{};
       if (!engine::ParseSignInAnswer(v, answer, error)) return false;
       r.o.host.signInAnswer = answer;
       return true;
     }},
    {"--quiet", "", "print the report only",
     [](Reading& r, const std::string&, std::string&) {
       r.o.quiet = true;
       return true;
     }},
    {"--help", "", "this text",
     [](Reading& r, const std::string&, std::string&) {
       // Only noted here: main prints the help after the whole command line has parsed, so a
       // mistake in another flag is reported instead.
       r.o.help = true;
       return true;
     },
     "-h"},
};

}  // namespace

// Covers the runner's flags only; main prints the window's flags after it.
std::string Usage() {
  return "usage: backline [--headless] [options]\n\n" + engine::FlagHelp<Reading>(kRunnerFlags);
}

// Expects the window's flags to have been taken out of argv already, as main does. The check on
// the two lengths comes after all flags are read, so their order does not matter.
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
  // Starts from the service options that the flags wrote directly into `host`, then lays the
  // runner's own fields over them. An empty preference path is replaced here by the store's
  // default.
  engine::HostConfig config = options.host;
  config.seed = options.seed;
  config.contentDir = options.contentDir;
  config.prefsPath = options.prefsPath.empty() ? engine::PrefsStore::DefaultPath() : options.prefsPath;
  config.adGameIds = options.adGameIds;
  return config;
}

// Opens the host, adds the cold-start clock, loads the scene with the --set overrides and
// the input script: 0, or the exit code after the message has been printed.
int Prepare(const Options& options, engine::EngineHost& host, ColdStartClock& clock,
            std::unique_ptr<SceneSets>& sceneSets) {
  std::string error;
  // Comes first because the engine, content and preferences used below all belong to the host.
  if (!host.Open(error)) {
    std::fprintf(stderr, "backline: %s\n", error.c_str());
    return 1;
  }
  engine::Engine& engine = host.GetEngine();
  engine.AddSystem(&clock);
  // OnSceneBuilt simply skips names that do not match, so a misspelled scene would go unnoticed
  // for the whole run; checking here ends it at the start with code 2.
  for (const SceneSet& set : options.sceneSets) {
    if (!host.Content().HasScene(set.scene)) {
      std::fprintf(stderr, "backline: --set-in: unknown scene \"%s\" (see content/scenes/scenes.json)\n",
                   set.scene.c_str());
      return 2;
    }
  }
  // Must be registered before LoadScene, or the first scene would be built without its --set-in
  // assignments. The object is handed back through the caller's pointer because the engine goes on
  // calling it after this function returns.
  if (!options.sceneSets.empty()) {
    sceneSets = std::make_unique<SceneSets>(options.sceneSets, host.Content());
    engine.AddSystem(sceneSets.get());
  }
  // Stored before the scene loads so that its creation steps already find these values. Save
  // follows once, after the last of them.
  if (!options.prefs.empty()) {
    for (const StoredPref& pref : options.prefs) {
      if (pref.isFloat)
        host.Prefs().SetFloat(pref.key, pref.floatValue);
      else
        host.Prefs().SetInt(pref.key, pref.intValue);
    }
    host.Prefs().Save();
  }
  // Unlike a --set-in failure, an error here is passed back to LoadScene.
  auto applySets = [&](engine::Scene& scene, std::string& err) {
    return engine::ApplyFieldOverrides(engine, scene, host.Content(), options.sets, err);
  };
  if (!host.LoadScene(options.scene, &error, applySets)) {
    std::fprintf(stderr, "backline: %s\n", error.c_str());
    // rfind with position 0 tests only the start of the message: one that begins with "--set" is a
    // mistake on the command line and gives 2, other load failures give 1.
    return error.rfind("--set", 0) == 0 ? 2 : 1;
  }
  // Read after the scene has loaded, into the host's touch input; without --input the step is
  // skipped.
  if (!options.inputPath.empty() && !engine::LoadInputScript(options.inputPath, host.Touch(), error)) {
    std::fprintf(stderr, "backline: %s\n", error.c_str());
    return 2;
  }
  return 0;
}

// Builds the "games" part of the dump. RunHeadless calls it only when the engine's game service
// really is the local one, so with another kind the key is absent.
engine::Value GamesDump(const engine::LocalGameService& games) {
  using Screen = engine::LocalGameService::Screen;
  engine::Value out = engine::Value::MakeMap();
  out["signedIn"] = engine::Value(games.LocalUserAuthenticated());
  out["promptOpen"] = engine::Value(games.PromptOpen());
  out["promptsShown"] = engine::Value(games.PromptsShown());
  const Screen screen = games.OpenScreen();
  out["screen"] = engine::Value(std::string(screen == Screen::Achievements   ? "Achievements"
                                            : screen == Screen::Leaderboards ? "Leaderboards"
                                                                             : "None"));
  // A list, so that repeated reports of one id all stay, in the order the service returns them.
  // The boards and achievements below are maps keyed by name.
  engine::Value reports = engine::Value::MakeList();
  for (const engine::ReportRecord& r : games.Reports()) {
    engine::Value report = engine::Value::MakeMap();
    report["kind"] =
        engine::Value(std::string(r.kind == engine::ReportRecord::Kind::Score ? "score" : "progress"));
    report["id"] = engine::Value(r.id);
    report["value"] = engine::Value(r.value);
    report["accepted"] = engine::Value(r.accepted);
    reports.Push(std::move(report));
  }
  out["reports"] = std::move(reports);
  engine::Value boards = engine::Value::MakeMap();
  for (const engine::LeaderboardRow& row : games.LeaderboardRows()) {
    engine::Value scores = engine::Value::MakeList();
    // Only the score of each entry is written, in the row's own order.
    for (const engine::ScoreEntry& e : row.top) scores.Push(engine::Value(e.score));
    boards[row.name] = std::move(scores);
  }
  out["leaderboards"] = std::move(boards);
  engine::Value achievements = engine::Value::MakeMap();
  for (const engine::AchievementRow& row : games.AchievementRows())
    achievements[row.name] = engine::Value(row.progress);
  out["achievements"] = std::move(achievements);
  return out;
}

}  // namespace

int RunWindow(const Options& options, engine::WindowOptions window) {
  engine::Log& log = engine::Log::Main();
  // Opened before the host is made, so that what is logged while it starts can reach the file too.
  if (!options.logPath.empty() && !log.OpenFile(options.logPath)) return 2;
  // A copy, so that the default scene can be filled in. SceneSets keeps a reference into it, so it
  // must outlive the host's run.
  Options o = options;
  if (o.scene.empty()) o.scene = kDefaultScene;
  engine::SoundDevice sound;  // outlives the host, whose audio plays through it
  engine::HostConfig config = HostConfigFor(o);
  config.audioBackend = &sound;
  // Without --sign-in the player answers the game service's prompt with a tap.
  if (!config.signInAnswer) config.signInAnswer = engine::SignInAnswer::Wait;
  ColdStartClock clock;  // outlives the host, whose engine calls it (so do the scene sets)
  std::unique_ptr<SceneSets> sceneSets;
  engine::EngineHost host(config);
  if (int code = Prepare(o, host, clock, sceneSets); code != 0) return code;
  // Without --frames this passes on -1. The --seconds and --dt options are not read here; they act
  // in RunHeadless.
  window.frames = static_cast<int>(o.frames);
  const int code = engine::RunWindowed(window, host.GetEngine(), &sound);
  // The text is empty if the run ended before the menu had a full frame, and then nothing is
  // printed.
  if (const std::string line = clock.Line(); !line.empty()) std::printf("%s\n", line.c_str());
  return code;
}

int RunHeadless(const Options& options) {
  engine::Log& log = engine::Log::Main();
  if (!options.logPath.empty() && !log.OpenFile(options.logPath)) return 2;
  // Raises the threshold for stderr only; the report goes to stdout through printf and is not
  // affected.
  if (options.quiet) log.SetStderrMinimum(engine::LogLevel::Warning);
  Options o = options;
  if (o.scene.empty()) o.scene = kDefaultScene;
  ColdStartClock clock;  // outlives the host, whose engine calls it (so do the scene sets)
  std::unique_ptr<SceneSets> sceneSets;
  engine::EngineHost host(HostConfigFor(o));
  if (int code = Prepare(o, host, clock, sceneSets); code != 0) return code;
  engine::Engine& engine = host.GetEngine();
  engine::PrefsStore* prefs = &host.Prefs();

  long long frames = options.frames;
  // A given --frames wins, including 0. Otherwise the length is divided by the step and rounded to
  // the nearest frame: 1 s at a step of 0.15 s is 6.67, so 7 frames run, or 1.05 s. Rounding also
  // keeps a quotient just under a whole number from losing a frame.
  if (frames < 0) {
    double seconds = options.seconds >= 0 ? options.seconds : kDefaultSeconds;
    frames = static_cast<long long>(std::llround(seconds / options.dt));
  }
  // The engine steps in float, while the frame count and the report use the double.
  const float dt = static_cast<float>(options.dt);
  double worstMs = 0, totalMs = 0;
  for (long long i = 0; i < frames; ++i) {
    // Only the call to Frame lies between the two clock readings, so the report's mean and worst
    // leave out the loop's own work.
    auto start = std::chrono::steady_clock::now();
    engine.Frame(dt);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    totalMs += ms;
    if (ms > worstMs) worstMs = ms;
  }

  // Taken after the last frame, so it shows the final state. The preferences, mixer and game
  // service are added as extra keys beside what DumpState gives.
  if (!options.dumpPath.empty()) {
    std::ofstream out(options.dumpPath, std::ios::binary | std::ios::trunc);
    engine::Value dump = engine::DumpState(engine);
    engine::Value stored = engine::Value::MakeMap();
    // The callback gets both an integer and a float for each key; isFloat says which one holds the
    // value.
    prefs->ForEach([&](std::string_view key, bool isFloat, std::int32_t i, float f) {
      stored[key] = isFloat ? engine::Value(f) : engine::Value(i);
    });
    dump["prefs"] = std::move(stored);
    // The mixer's exposed parameters, in decibels (the sound switches write them).
    if (const auto* mixer = engine.Service<engine::AudioMixer>()) {
      engine::Value levels = engine::Value::MakeMap();
      for (const std::string& name : mixer->ParameterNames()) {
        float decibels = 0;
        // Names the mixer gives no value for are left out instead of being written as 0 dB.
        if (mixer->GetFloat(name, decibels)) levels[name] = engine::Value(decibels);
      }
      dump["mixer"] = std::move(levels);
    }
    // The game service: the sign-in, what shows, this run's reports and what the store keeps.
    if (const auto* games =
            dynamic_cast<const engine::LocalGameService*>(engine.Service<engine::GameService>()))
      dump["games"] = GamesDump(*games);
    out << engine::ToJson(dump) << "\n";
    // Also catches a file that could not be opened, since writing to such a stream fails. The run
    // then ends with 1 before the report is printed.
    if (!out) {
      std::fprintf(stderr, "backline: cannot write the dump to %s\n", options.dumpPath.c_str());
      return 1;
    }
  }

  // Counted after the run, so objects made or removed in play are reflected. An object counts as
  // active only if the whole hierarchy above it is active too.
  int objects = 0, active = 0, components = 0;
  engine.ForEachObject([&](engine::SceneObject& object) {
    ++objects;
    if (object.ActiveInHierarchy()) ++active;
    components += static_cast<int>(object.Components().size());
  });
  // The engine's list can still hold routines that have finished, so these are skipped.
  int routines = 0;
  for (const auto& r : engine.Routines())
    if (!r.finished) ++routines;
  std::printf("scene %s: %lld frames, %.3f s of game time (seed %llu, step %.6f s)\n",
              engine.ActiveScene()->Name().c_str(), frames, engine.GameTime(),
              static_cast<unsigned long long>(options.seed), options.dt);
  std::printf("objects %d (%d active), components %d, delayed calls %zu, routines %d\n", objects, active,
              components, engine.PendingCalls().size(), routines);
  // With no frames run the mean is given as 0, which avoids dividing by zero.
  std::printf("frame time: mean %.4f ms, worst %.4f ms\n",
              frames > 0 ? totalMs / static_cast<double>(frames) : 0.0, worstMs);
  if (const std::string line = clock.Line(); !line.empty()) std::printf("%s\n", line.c_str());
  log.CloseFile();
  return 0;
}

}  // namespace app
