/*
 * Brings stored settings into effect in two stages. OnCreate fetches the services, builds the two
 * sound keys, fills in missing defaults and sets the target frame rate. OnSceneStart then starts a
 * routine that waits for localization before LoadLanguage and SetSoundVolume read the store. That
 * routine relies on the keys and pointers OnCreate left in the members, so OnCreate has to run
 * first. A missing store or mixer group is logged in OnCreate, and the later steps check for it
 * again.
 */
#include "game/settings/SettingsLoader.h"

#include <cmath>
#include <string_view>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/l10n/Localization.h"
#include "engine/prefs/PrefsStore.h"
#include "game/settings/PrefKeys.h"

namespace game {

namespace {
constexpr std::string_view kGunsParameter = "GunsSFX";
constexpr float kDefaultSensitivity = 3.25f;
constexpr int kDefaultAcceleration = 1;
}  // namespace

BACKLINE_COMPONENT(SettingsLoader) {
  type.ReadOnly("languageLocaleIdx", &SettingsLoader::languageLocaleIdx);
  type.Field("musicGroup", &SettingsLoader::musicGroup);
  type.Field("sfxGroup", &SettingsLoader::sfxGroup);
  type.ReadOnly("musicKey", &SettingsLoader::musicKey);
  type.ReadOnly("sfxKey", &SettingsLoader::sfxKey);
}

int SettingsLoader::RefreshHertz(float refreshRate) {
  // lround gives no dependable result for NaN, an infinity or a value beyond its range, so those
  // are dealt with first. An ordinary rate is simply rounded: 59.94 gives 60.
  if (!std::isfinite(refreshRate)) return 0;
  // Far beyond any display; keeps the rounding inside an int.
  if (refreshRate > 1e6f) return 1000000;
  if (refreshRate < -1e6f) return -1000000;
  return static_cast<int>(std::lround(refreshRate));
}

void SettingsLoader::OnCreate() {
  // SetSoundVolume skips an empty key and recognises the effects by comparing with sfxKey, so both
  // names must be set before the routine runs.
  musicKey = std::string(SettingKey(SettingsType::Music));
  sfxKey = std::string(SettingKey(SettingsType::SFX));
  prefs = GetEngine().Service<engine::PrefsStore>();
  localization = GetEngine().Service<engine::Localization>();
  engine::Log& log = engine::Log::Main();
  const std::string where = Object().Path() + ": SettingsLoader";
  if (prefs == nullptr)
    log.Error(where + ": the engine has no preference store; no setting is read or written");
  if (musicGroup == nullptr) log.Error(where + ".musicGroup is empty; the music level is not set");
  if (sfxGroup == nullptr) log.Error(where + ".sfxGroup is empty; the effects levels are not set");

  // Defaults are written only where the key is absent, so a value the player has stored survives
  // each scene load.
  if (prefs != nullptr && !prefs->HasKey(SettingKey(SettingsType::Sensitivity))) InitializeSensitivity();
  if (prefs != nullptr && !prefs->HasKey(SettingKey(SettingsType::Acceleration))) InitializeAcceleration();
  SetFrameRate();
}

void SettingsLoader::OnSceneStart() {
  StartRoutine("ApplyStoredSettings", ApplyStoredSettings());
}

engine::Routine SettingsLoader::ApplyStoredSettings() {
  // LoadLanguage counts the available locales, so it runs after this wait. Without the service the
  // routine goes on, and the volumes are still applied.
  if (localization != nullptr)
    co_await engine::WaitFor(localization->InitializationOperation());
  else
    engine::Log::Main().Error(
        Object().Path() +
        ": SettingsLoader: the engine has no localization service; the stored language is not applied");
  LoadLanguage();
  SetSoundVolume(musicKey, musicGroup);
  SetSoundVolume(sfxKey, sfxGroup);
}

void SettingsLoader::LoadLanguage() {
  const std::string_view key = SettingKey(SettingsType::Language);
  if (localization == nullptr || prefs == nullptr || !prefs->HasKey(key)) return;
  const int count = static_cast<int>(localization->AvailableLocales().size());
  languageLocaleIdx = ClampStoredIndex(key, prefs->GetInt(key), count);
  // For an empty list ClampStoredIndex answers 0, which is no valid locale either, so nothing is
  // selected.
  if (count > 0) localization->SetSelectedIndex(languageLocaleIdx);
}

// Uses prefs unchecked, as InitializeAcceleration does; OnCreate calls both only after testing for
// a store.
void SettingsLoader::InitializeSensitivity() {
  prefs->SetFloat(SettingKey(SettingsType::Sensitivity), kDefaultSensitivity);
  prefs->Save();
}

void SettingsLoader::InitializeAcceleration() {
  prefs->SetInt(SettingKey(SettingsType::Acceleration), kDefaultAcceleration);
  prefs->Save();
}

void SettingsLoader::SetFrameRate() {
  engine::Engine& engine = GetEngine();
  const int hertz = RefreshHertz(engine.RefreshRate());
  // A rate of 60 is accepted, while 0 (which RefreshHertz gives for NaN) and 1001 fall through to
  // -1 and the warning.
  if (hertz >= 1 && hertz <= kMaxFrameRate) {
    engine.GetTime().targetFrameRate = hertz;
    return;
  }
  engine.GetTime().targetFrameRate = -1;
  engine::Log::Main().Warning("Couldn't set the target frame rate to " +
                              std::to_string(RefreshHertz(engine.RefreshRate())));
}

void SettingsLoader::SetSoundVolume(const std::string& key, engine::AudioMixerGroup* group) {
  if (prefs == nullptr || key.empty()) return;
  engine::AudioMixer* mixer = group != nullptr ? &group->Mixer() : nullptr;
  const bool effects = key == sfxKey;
  if (prefs->HasKey(key)) {
    // Only a stored value equal to 0 counts as on: -80 mutes, and so would -10.
    const bool on = prefs->GetFloat(key) == normalVolume;
    if (mixer == nullptr) return;
    mixer->SetFloat(key, on ? normalVolume : muteVolume);
    if (effects) mixer->SetFloat(kGunsParameter, on ? gunsVolume : muteVolume);
    return;
  }
  // With no stored state the sound counts as on, and that is saved even when there is no mixer to
  // set.
  prefs->SetFloat(key, normalVolume);
  prefs->Save();
  if (mixer != nullptr) mixer->SetFloat(key, normalVolume);
}

}  // namespace game
