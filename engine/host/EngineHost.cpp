/*
 * Builds one engine together with the services its components use, and owns them all. Open does
 * the work in order: it creates the Services block, reads each configuration from the content
 * folder or from a path in the config, builds the services that depend on it, then makes the
 * engine and registers them with it as plain pointers. A configuration file that is absent gives a
 * warning and the service goes without it, while one that fails to load stops Open. The accessors,
 * LoadScene and Step then reach through the same block.
 */
#include "engine/host/EngineHost.h"

#include <filesystem>

#include "engine/anim/AnimationService.h"
#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/MaterialLibrary.h"
#include "engine/input/TouchInput.h"
#include "engine/nav/NavigationService.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/services/games/SocialPlatform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"

namespace engine {

namespace {
// The error_code overload reports a file system error as false instead of throwing.
bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}
}  // namespace

// Declared in the order they are made; the engine comes last, so it goes first.
struct EngineHost::Services {
  // Localization gets its folder and language settings at construction, so contentDir must be
  // settled before Services is made.
  explicit Services(const HostConfig& config, const std::string& contentDir)
      : localization(LocalizationConfig{contentDir + "/l10n", config.systemLanguage, config.readLanguageEnvironment}) {}

  // The pointers here are services that Open builds once their configuration is read; the plain
  // members exist from the start.
  std::unique_ptr<PrefsStore> prefs;
  ContentLibrary content;
  Localization localization;
  std::unique_ptr<LocalAdService> ads;
  Social social;
  std::unique_ptr<LocalGameService> games;
  SilentAudioBackend silentAudio;  // when no backend is given: nothing hears the sound
  AudioLibrary clips;
  AudioMixer mixer;
  std::unique_ptr<AudioSystem> audio;
  MaterialLibrary materials;
  PhysicsWorld physics;
  NavigationService navigation;
  AnimationService animation;
  CameraSystem cameras;
  TouchInput touch;
  // Holds the address of `touch`, which therefore has to be declared above it.
  EventSystem events{&touch};
  std::unique_ptr<Engine> engine;
};

EngineHost::EngineHost(HostConfig config) : config_(std::move(config)) {
  contentDir_ = config_.contentDir.empty() ? std::string(BACKLINE_CONTENT_DIR) : config_.contentDir;
}

EngineHost::~EngineHost() {
  // The engine (and every component) goes before the services it talks to.
  if (services_) services_->engine.reset();
}

// On false the block stays in place but may lack its engine and some services, so GetEngine,
// LoadScene and Step need an Open that returned true.
bool EngineHost::Open(std::string& error) {
  services_ = std::make_unique<Services>(config_, contentDir_);
  Services& s = *services_;
  // Comes before the other loads, so a bad content folder is reported ahead of any problem with a
  // file inside it.
  if (!s.content.Open(contentDir_, error)) return false;

  s.prefs = config_.prefsPath.empty() ? PrefsStore::InMemory() : PrefsStore::Open(config_.prefsPath);

  AdsConfig ads;
  std::string adsPath = config_.adsConfigPath.empty() ? contentDir_ + "/services/ads.json" : config_.adsConfigPath;
  if (!Exists(adsPath))
    Log::Main().Warning(adsPath + " is missing: no ad placements");
  else if (!AdsConfig::Load(adsPath, ads, error))
    return false;
  // Applied after the file is loaded, so that an id given in the host's config comes on top of the
  // file's.
  for (const auto& id : config_.adGameIds)
    if (!ParseAdGameId(id, ads, error)) return false;
  s.ads = std::make_unique<LocalAdService>(std::move(ads), config_.adScript);

  LocalGameServiceConfig games;
  std::string gamesPath =
      config_.gamesConfigPath.empty() ? contentDir_ + "/services/games.json" : config_.gamesConfigPath;
  if (!Exists(gamesPath))
    Log::Main().Warning(gamesPath + " is missing: no leaderboards or achievements");
  else if (!GamesConfig::Load(gamesPath, games.games, error))
    return false;
  // An explicit path wins. Otherwise preferences kept in memory give an empty path, and
  // preferences in a file put the game store beside that file.
  games.storePath = !config_.gamesStorePath.empty() ? config_.gamesStorePath
                    : config_.prefsPath.empty()     ? std::string()
                                                    : GamesStorePathBeside(config_.prefsPath);
  games.promptAnswer = config_.signInAnswer.value_or(SignInAnswer::Accept);
  games.clock = config_.gamesClock;
  games.utcOffsetMinutes = config_.gamesUtcOffsetMinutes;
  // The game service is handed s.social, which is declared before it and so outlives it.
  s.games = std::make_unique<LocalGameService>(std::move(games), s.social);

  std::string mixerPath = contentDir_ + "/audio/mixer.json";
  if (!Exists(mixerPath))
    Log::Main().Warning(mixerPath + " is missing: no mixer groups");
  else if (!s.mixer.Load(mixerPath, error))
    return false;
  // The backend is taken by reference: one passed in the config stays the caller's and must live
  // as long as this host.
  s.audio = std::make_unique<AudioSystem>(config_.audioBackend != nullptr ? *config_.audioBackend : s.silentAudio,
                                          &s.mixer);
  // No Exists check is needed here, since LoadFolder accepts a missing folder.
  if (!s.materials.LoadFolder(contentDir_ + "/materials", error)) return false;
  std::string animationDir = contentDir_ + "/animation";
  if (!Exists(animationDir))
    Log::Main().Warning(animationDir + " is missing: no animation controllers");
  else if (!s.animation.Open(animationDir, error))
    return false;

  EngineConfig engineConfig;
  engineConfig.seed = config_.seed;
  engineConfig.screenWidth = config_.screenWidth;
  engineConfig.screenHeight = config_.screenHeight;
  // Made after the last step that can fail, so a failed Open leaves no half-equipped engine
  // behind.
  s.engine = std::make_unique<Engine>(engineConfig);
  Engine& e = *s.engine;
  e.SetSceneSource(&s.content);
  e.SetService<ContentLibrary>(&s.content);
  // The engine gets the bare pointer; ownership stays with Services. Services that are also passed
  // to AddSystem take part in the engine's steps, while this one is just looked up.
  e.SetService<PrefsStore>(s.prefs.get());
  e.SetService<Localization>(&s.localization);
  e.AddSystem(&s.localization);
  e.SetService<AdService>(s.ads.get());
  e.AddSystem(s.ads.get());
  e.SetService<Social>(&s.social);
  e.SetService<GameService>(s.games.get());
  e.AddSystem(s.games.get());
  e.SetService<AudioLibrary>(&s.clips);
  e.SetService<AudioMixer>(&s.mixer);
  e.SetService<AudioSystem>(s.audio.get());
  e.AddSystem(s.audio.get());
  e.SetService<MaterialLibrary>(&s.materials);
  e.SetService<PhysicsWorld>(&s.physics);
  e.AddSystem(&s.physics);
  e.SetService<NavigationService>(&s.navigation);
  e.AddSystem(&s.navigation);
  e.SetService<AnimationService>(&s.animation);
  e.AddSystem(&s.animation);
  e.SetService<CameraSystem>(&s.cameras);
  e.AddSystem(&s.cameras);
  InstallUi(e, s.touch, s.events);
  // Localized texts write into the interface's text elements.
  s.localization.SetTextWriter([](SceneObject& o, const std::string& text) {
    auto* t = o.FindComponent<Text>();
    if (t != nullptr) t->SetText(text);
    return t != nullptr;
  });
  // Runs once the text writer is set and the engine has all its services.
  s.localization.Initialize();
  return true;
}

Engine& EngineHost::GetEngine() { return *services_->engine; }
ContentLibrary& EngineHost::Content() { return services_->content; }
PrefsStore& EngineHost::Prefs() { return *services_->prefs; }
TouchInput& EngineHost::Touch() { return services_->touch; }

bool EngineHost::LoadScene(const std::string& name, std::string* error,
                           std::function<bool(Scene&, std::string&)> beforeCreate) {
  return services_->engine->LoadScene(name, error, std::move(beforeCreate));
}

void EngineHost::Step(int frames, float dt) {
  // Each frame gets the same dt, so 60 frames at the default step make one second; zero or a
  // negative count runs none.
  for (int i = 0; i < frames; ++i) services_->engine->Frame(dt);
}

}  // namespace engine
