/*
 * Builds the scene texts and the two test worlds that the loader tests run in. LoaderWorld takes
 * its services from the shared test world and counts mixer changes from the recorded sound events.
 * BareRig owns its services, hands them to an engine of its own, and starts the localization last.
 * In both, a scene is loaded from text, and mixer levels are then read through one shared helper.
 */
#include "tests/game_settings/LoaderWorld.h"

#include <limits>

#include "engine/audio/HeadlessAudioBackend.h"

namespace settings_test {

std::string SettingsSceneText() {
  return R"({"objects": [{"name": "GameManager", "tag": "GameController", "components": [
      {"type": "SettingsLoader", "fields": {"musicGroup": "Music", "sfxGroup": "SFX"}}]}]})";
}

// The loader's spawnManager field names the very object that holds it, since both components sit
// on GameManager.
std::string DifficultySceneText() {
  return R"({"objects": [{"name": "GameManager", "tag": "GameController", "components": [
      {"type": "SpawnManager", "fields": {"spawnPoints": [[0, 0, 20]], "spawnRate": 9}},
      {"type": "GameDifficultyLoader", "fields": {"spawnManager": "GameManager",
        "normalSpawnRate": 0.5, "hardSpawnRate": 1.5, "impossibleSpawnRate": 2.5}}]}]})";
}

namespace {

test_support::WorldConfig LoaderConfig() {
  test_support::WorldConfig config;
  config.recordSound = true;
  config.systemLanguage = "en";
  return config;
}

float LevelOf(const engine::AudioMixer& mixer, const std::string& parameter) {
  // NaN compares unequal to every number, itself included, so a level that was never filled in
  // cannot pass an equality check by chance.
  float db = std::numeric_limits<float>::quiet_NaN();
  mixer.GetFloat(parameter, db);
  return db;
}

}  // namespace

LoaderWorld::LoaderWorld() : TestWorld(LoaderConfig()) {}

engine::AudioMixer& LoaderWorld::Mixer() const {
  return *GetEngine().Service<engine::AudioMixer>();
}

engine::Localization& LoaderWorld::L10n() const {
  return *GetEngine().Service<engine::Localization>();
}

float LoaderWorld::Level(const std::string& parameter) const {
  return LevelOf(Mixer(), parameter);
}

// Counts events rather than comparing levels, so setting a parameter to the value it already has
// can still be told from not setting it. This depends on recordSound in LoaderConfig.
int LoaderWorld::Sets(const std::string& parameter) const {
  int count = 0;
  for (const engine::AudioEvent& e : Sound().Events())
    if (e.kind == engine::AudioEventKind::Mixer && e.parameter == parameter) ++count;
  return count;
}

BareRig::BareRig(float refreshRate, const std::string& l10nFolder)
    : l10n(engine::LocalizationConfig{
          l10nFolder.empty() ? std::string(BACKLINE_CONTENT_DIR) + "/l10n" : l10nFolder, "en", false}) {
  std::string error;
  // EXPECT rather than ASSERT, because a constructor cannot hold a fatal assertion: a failed load
  // marks the test as failed and construction goes on.
  EXPECT_TRUE(mixer.Load(std::string(BACKLINE_CONTENT_DIR) + "/audio/mixer.json", error)) << error;
  engine::EngineConfig config;
  config.refreshRate = refreshRate;
  engine = std::make_unique<engine::Engine>(config);
  engine->SetSceneSource(&content);
  engine->SetService<engine::ContentLibrary>(&content);
  engine->SetService<engine::PrefsStore>(prefs.get());
  engine->SetService<engine::Localization>(&l10n);
  engine->AddSystem(&l10n);
  engine->SetService<engine::AudioMixer>(&mixer);
  l10n.Initialize();
}

BareRig::~BareRig() {
  engine.reset();  // every component goes before the services it talks to
}

bool BareRig::Load(const std::string& text) {
  content.AddSceneText("Bare", text);
  std::string error;
  const bool loaded = engine->LoadScene("Bare", &error);
  EXPECT_TRUE(loaded) << error;
  return loaded;
}

void BareRig::Frames(int count) {
  // The step is 1/60 s whatever refresh rate the rig was built with, so 30 frames are half a
  // second of game time.
  for (int i = 0; i < count; ++i) engine->Frame(1.0f / 60.0f);
}

float BareRig::Level(const std::string& parameter) const {
  return LevelOf(mixer, parameter);
}

}  // namespace settings_test
