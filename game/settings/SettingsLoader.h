#pragma once
// Applies the stored settings each time a scene that carries it loads (on the game manager of
// every arena). When it is created it writes the missing defaults of "Sensitivity" (3.25) and
// "Acceleration" (1), each followed by a save, and sets the application's target frame rate
// (Time::targetFrameRate, which the window holds when vsync does not pace it) to the screen's
// refresh rate. When its scene starts a routine waits for the localization service to be ready,
// then selects the stored "Language" and sets the mixer's "Music" and "SFX" levels from their
// keys (0 on: 0 dB, with "GunsSFX" at +6 dB; anything else off: -80 dB, "GunsSFX" too).
//
//   {"type": "SettingsLoader", "fields": {"musicGroup": "Music", "sfxGroup": "SFX"}}
//
// A refresh rate that is no frame rate (not a number, below 1 Hz or above 1000, the most the
// window holds) leaves the target at -1, the platform's default, with the warning
// `Couldn't set the target frame rate to 0`. A stored "Language" outside the list of locales
// is clamped with a warning (ClampStoredIndex), and the volume steps still run.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioMixerGroup;
class Localization;
class PrefsStore;
}  // namespace engine

namespace game {

class SettingsLoader : public engine::Component {
 public:
  static constexpr float normalVolume = 0.0f;
  static constexpr float muteVolume = -80.0f;
  static constexpr float gunsVolume = 6.0f;
  // The highest target frame rate (the window's --fps range ends there too).
  static constexpr int kMaxFrameRate = 1000;

  int languageLocaleIdx = 0;                      // the index of the stored "Language" last used
  engine::AudioMixerGroup* musicGroup = nullptr;  // its mixer carries the "Music" parameter
  engine::AudioMixerGroup* sfxGroup = nullptr;    // its mixer carries "SFX" and "GunsSFX"
  std::string musicKey;                           // "Music", set at creation
  std::string sfxKey;                             // "SFX", set at creation

  void OnCreate() override;
  void OnSceneStart() override;

  // The screen's refresh rate as whole hertz: rounded, 0 for a value that is not a number.
  static int RefreshHertz(float refreshRate);

 private:
  engine::Routine ApplyStoredSettings();
  void LoadLanguage();
  void InitializeSensitivity();
  void InitializeAcceleration();
  void SetFrameRate();
  void SetSoundVolume(const std::string& key, engine::AudioMixerGroup* group);

  engine::PrefsStore* prefs = nullptr;
  engine::Localization* localization = nullptr;
};

}  // namespace game
