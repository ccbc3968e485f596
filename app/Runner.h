#pragma once
// The command line of `backline` and the headless runner.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/host/EngineHost.h"
#include "engine/render/WindowOptions.h"

namespace app {

// A preference stored by --pref before the scene loads.
struct StoredPref {
  std::string key;
  bool isFloat = false;
  std::int32_t intValue = 0;
  float floatValue = 0;
};

// A --set-in assignment: applied to `scene` each time it loads.
struct SceneSet {
  std::string scene;
  std::string assignment;
};

struct Options {
  bool headless = false;
  bool help = false;
  std::string scene;
  std::uint64_t seed = 1;
  long long frames = -1;  // -1: by --seconds, or the default length
  double seconds = -1;
  double dt = 1.0 / 60.0;
  std::string prefsPath;  // empty: the default location
  std::string logPath;
  std::string dumpPath;
  std::string contentDir;
  std::vector<std::string> sets;
  std::vector<StoredPref> prefs;    // --pref, in the order given
  std::vector<SceneSet> sceneSets;  // --set-in
  std::string inputPath;
  std::vector<std::string> adGameIds;  // PLATFORM=ID, applied over the ads configuration
  bool quiet = false;
  engine::HostConfig host;  // the services' own options (language, ads, sign-in)
};

// Parses argv; false with a message naming the flag when something is wrong.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
std::string Usage();
// Runs a scene headless (by default the loading scene) and prints the report; the process exit code.
int RunHeadless(const Options& options);
// Plays a scene in a window (by default the loading scene, which opens the menu); the process exit code.
int RunWindow(const Options& options, engine::WindowOptions window);

}  // namespace app
