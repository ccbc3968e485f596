#pragma once
// Two worlds for the settings and difficulty loaders.
//
// LoaderWorld is the shared test world (the engine host, preferences in memory, a recording
// sound backend, the shipped locales with English as the system language) with the small
// scenes of these tests: a game manager with a SettingsLoader alone, or with a SpawnManager
// and a GameDifficultyLoader, and the Garden itself. Preferences can be stored before a load.
//
// BareRig is an engine of its own with only what the settings loader talks to (preferences in
// memory, a localization over a folder of the test's choice, the game's mixer), built with a
// refresh rate of the test's choice: the host always gives the engine 60 Hz.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/l10n/Localization.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/ContentLibrary.h"
#include "tests/support/TestWorld.h"

namespace settings_test {

// A game manager with a SettingsLoader on the mixer's "Music" and "SFX" groups.
std::string SettingsSceneText();
// A game manager with a SpawnManager (spawnRate 9, no pools) and a GameDifficultyLoader whose
// rates are 0.5, 1.5 and 2.5, distinct from the scene's value and from one another.
std::string DifficultySceneText();

class LoaderWorld : public test_support::TestWorld {
 public:
  LoaderWorld();

  engine::PrefsStore& Prefs() const { return host.Prefs(); }
  engine::AudioMixer& Mixer() const;
  engine::Localization& L10n() const;
  // The mixer's level of a parameter, in dB (NaN for an unknown one).
  float Level(const std::string& parameter) const;
  // How often a parameter was set through the mixer since the world was made.
  int Sets(const std::string& parameter) const;

  bool LoadSettingsScene() { return LoadText("SettingsOnly", SettingsSceneText()); }
  bool LoadDifficultyScene() { return LoadText("DifficultyOnly", DifficultySceneText()); }
};

class BareRig {
 public:
  // `l10nFolder` empty: the shipped locales.
  explicit BareRig(float refreshRate, const std::string& l10nFolder = "");
  ~BareRig();

  bool Load(const std::string& text);
  void Frames(int count);
  float Level(const std::string& parameter) const;

  // Declared before the engine: they outlive it.
  std::unique_ptr<engine::PrefsStore> prefs = engine::PrefsStore::InMemory();
  engine::Localization l10n;
  engine::AudioMixer mixer;
  engine::ContentLibrary content;
  std::unique_ptr<engine::Engine> engine;
};

}  // namespace settings_test
