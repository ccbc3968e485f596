#pragma once
// One engine with every service installed: what the runner, the window and scene-level
// tests start from. The services are declared before the engine inside the host, so they
// outlive every component that talks to them from its destruction step.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/l10n/Localization.h"
#include "engine/services/ads/LocalAdService.h"
#include "engine/services/games/LocalGameService.h"

namespace engine {

class AudioBackend;
class ContentLibrary;
class Engine;
class PrefsStore;
class Scene;
class TouchInput;

struct HostConfig {
  std::uint64_t seed = 1;
  std::string contentDir;  // empty: the source tree's content folder
  // The preference store's file; empty: a store in memory only (tests). The game services
  // keep their file beside it unless gamesStorePath says otherwise.
  std::string prefsPath;
  std::string gamesStorePath;
  int screenWidth = 1920;
  int screenHeight = 1080;
  std::string systemLanguage;       // empty: the environment's
  bool readLanguageEnvironment = true;
  std::string adsConfigPath;        // empty: content/services/ads.json
  std::string gamesConfigPath;      // empty: content/services/games.json
  AdScript adScript;
  std::vector<std::string> adGameIds;  // PLATFORM=ID over the ads configuration
  // How the game service's sign-in prompt is answered (--sign-in); empty: accepted, except in
  // the window, where the runner leaves it to the player's tap on the prompt (Wait).
  std::optional<SignInAnswer> signInAnswer;
  // When the game service dates a score, and the offset its screens show dates in (tests fix
  // both); empty: the system clock and this machine's local time.
  std::function<std::int64_t()> gamesClock;
  std::optional<int> gamesUtcOffsetMinutes;
  AudioBackend* audioBackend = nullptr;  // empty: a silent one (tests pass their recorder)
};

class EngineHost {
 public:
  explicit EngineHost(HostConfig config = {});
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  // Opens the content folder and the services' configuration; false with a message.
  bool Open(std::string& error);
  Engine& GetEngine();
  ContentLibrary& Content();
  PrefsStore& Prefs();
  TouchInput& Touch();
  const HostConfig& Config() const { return config_; }
  const std::string& ContentDir() const { return contentDir_; }

  bool LoadScene(const std::string& name, std::string* error = nullptr,
                 std::function<bool(Scene&, std::string&)> beforeCreate = {});
  // Runs frames at a fixed step.
  void Step(int frames, float dt = 1.0f / 60.0f);

 private:
  struct Services;
  HostConfig config_;
  std::string contentDir_;
  std::unique_ptr<Services> services_;
};

}  // namespace engine
