/*
 * Uses a slider as an on/off switch for one mixer level. OnSceneStart places the slider from the
 * store, applies it once through UpdateSound and then listens for changes. UpdateSound writes the
 * normal or the mute level to the mixer and the store, and ReadLevels copies the mixer's actual
 * levels back into the read-only fields.
 */
#include "game/settings/MusicSwitch.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Controls.h"
#include "game/settings/PrefKeys.h"

namespace game {

namespace {
constexpr const char* kGunsParameter = "GunsSFX";
}

BACKLINE_COMPONENT(MusicSwitch) {
  type.Field("mixer", &MusicSwitch::mixer);
  type.Field("soundType", &MusicSwitch::soundType);
  type.ReadOnly("musicKey", &MusicSwitch::musicKey);
  type.ReadOnly("level", &MusicSwitch::level);
  type.ReadOnly("gunsLevel", &MusicSwitch::gunsLevel);
}

void MusicSwitch::OnCreate() {
  m_slider = Object().FindComponent<engine::Slider>();
  prefs = GetEngine().Service<engine::PrefsStore>();
  musicKey = std::string(SettingKey(soundType));
  if (m_slider == nullptr)
    engine::Log::Main().Error(Object().Path() + ": MusicSwitch needs a Slider on its object");
  if (mixer == nullptr)
    engine::Log::Main().Error(Object().Path() + ": MusicSwitch.mixer is empty; it sets no level");
}

void MusicSwitch::OnSceneStart() {
  engine::Log& log = engine::Log::Main();
  log.Plain("start switch");
  if (m_slider == nullptr || musicKey.empty()) return;
  if (prefs != nullptr && prefs->HasKey(musicKey)) {
    // The store holds a level, not a flag: 0 puts the switch on, and anything else puts it off.
    if (prefs->GetFloat(musicKey) != 0.0f) {
      m_slider->SetValue(0);
      log.Plain(musicKey + " != normalValue");
    } else {
      m_slider->SetValue(1);
      log.Plain(musicKey + " == normalValue");
    }
  } else {
    if (prefs != nullptr) {
      prefs->SetFloat(musicKey, normalVolume);
      prefs->Save();
    }
    m_slider->SetValue(1);
  }
  // Called directly since the listener is not added yet; this is what brings the stored choice to
  // the mixer at scene start.
  UpdateSound();
  listener_ = m_slider->onValueChangedListeners.Add([this](float) { UpdateSound(); });
}

void MusicSwitch::OnFrame() {
  // Read every frame so that the fields also follow level changes made outside this switch.
  ReadLevels();
}

void MusicSwitch::OnDestroy() {
  // Every listener added in code goes, as the settings screens always did.
  if (m_slider != nullptr) m_slider->onValueChangedListeners.RemoveAll();
  listener_ = 0;
}

void MusicSwitch::UpdateSound() {
  if (m_slider == nullptr) return;
  const float p = m_slider->value;
  const bool sfx = soundType == SettingsType::SFX;
  // Left unset on purpose: both end branches assign it, and the middle one returns before it is
  // read.
  float stored;
  // Only the ends of the slider count: 0.95 is on, 0.05 is mute, and 0.5 leaves both mixer and
  // store as they were.
  if (p >= 0.9f) {
    if (mixer != nullptr) {
      mixer->Mixer().SetFloat(musicKey, normalVolume);
      // Guns have their own mixer parameter and normal level, so the SFX switch has to set them
      // along with its own.
      if (sfx) mixer->Mixer().SetFloat(kGunsParameter, gunsVolume);
    }
    stored = normalVolume;
  } else if (p <= 0.1f) {
    if (mixer != nullptr) {
      mixer->Mixer().SetFloat(musicKey, muteVolume);
      if (sfx) mixer->Mixer().SetFloat(kGunsParameter, muteVolume);
    }
    stored = muteVolume;
  } else {
    return;
  }
  // Runs without a mixer too, so the choice is kept even when no level could be set.
  if (prefs != nullptr) {
    prefs->SetFloat(musicKey, stored);
    prefs->Save();
  }
  ReadLevels();
}

void MusicSwitch::ReadLevels() {
  if (mixer == nullptr) return;
  mixer->Mixer().GetFloat(musicKey, level);
  if (soundType == SettingsType::SFX) mixer->Mixer().GetFloat(kGunsParameter, gunsLevel);
}

}  // namespace game
