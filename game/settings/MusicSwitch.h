#pragma once
// The music or sound-effects switch: a Slider on its object used as a two-position switch
// (1 on, 0 off). At 0.9 and above it sets the mixer parameter named after its sound type
// ("Music" or "SFX") to 0 dB and stores 0; at 0.1 and below it sets -80 dB and stores -80;
// between them nothing changes. The effects switch also sets "GunsSFX" (+6 dB on, -80 off).
// When its scene starts it stands on the stored state (a missing key is stored as 0: on).
//
//   {"type": "Slider", "fields": {"value": 1}},
//   {"type": "MusicSwitch", "fields": {"mixer": "SFX", "soundType": "SFX"}}
//
// `level` and `gunsLevel` (read only) show the mixer's parameters as this switch last set or
// read them, so the state dump shows the mixer.

#include <string>

#include "engine/core/Component.h"
#include "game/shared/Enums.h"

namespace engine {
class AudioMixerGroup;
class PrefsStore;
class Slider;
}  // namespace engine

namespace game {

class MusicSwitch : public engine::Component {
 public:
  static constexpr float normalVolume = 0.0f;
  static constexpr float muteVolume = -80.0f;
  static constexpr float gunsVolume = 6.0f;

  engine::AudioMixerGroup* mixer = nullptr;  // a group of the mixer whose parameters it sets
  SettingsType soundType = SettingsType::Music;
  std::string musicKey;  // the name of soundType, set at creation
  float level = 0;       // the mixer's musicKey parameter, dB
  float gunsLevel = 0;   // the mixer's "GunsSFX" (the effects switch only), dB

  void OnCreate() override;
  void OnSceneStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void UpdateSound();
  void ReadLevels();
  engine::Slider* m_slider = nullptr;
  engine::PrefsStore* prefs = nullptr;
  int listener_ = 0;
};

}  // namespace game
