#pragma once
// The shared test world (the engine host over a recording sound backend) and a small test
// range built from the game's own templates: the player with the weapon holder (the
// seven guns and the two special weapons) below the main camera and the WeaponManager, the
// game manager, the arena interface, and targets with a head and a body zone standing in
// front of the player, with helpers for the guns.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/host/EngineHost.h"
#include "game/arena/HealthManager.h"
#include "game/arsenal/Ammo.h"
#include "game/arsenal/FireButton.h"
#include "game/arsenal/GunAudio.h"
#include "game/arsenal/Weapon.h"
#include "game/arsenal/WeaponManager.h"
#include "tests/support/ArmedPlayer.h"
#include "tests/support/TestWorld.h"

namespace arsenal_test {

// The guns as the holder lists them.
using test_support::kGuns;
using test_support::kHolder;
using test_support::kSpecials;

struct Target {
  std::string name;
  float x = 0, z = 8;
};

struct RangeLayout {
  std::vector<Target> targets{{"Target", 0, 8}};
  bool backWall = true;  // a wall far behind the targets; without it a level shot meets nothing
  // 'Path:Component.field=value' assignments applied before the creation steps, as --set does.
  std::vector<std::string> set;
};

class ArsenalWorld : public test_support::TestWorld {
 public:
  explicit ArsenalWorld(std::uint64_t seed = 1);

  static std::string RangeText(const RangeLayout& layout);
  bool LoadRange(const RangeLayout& layout = {});

  // A tap on the interface holds the finger down for two frames.
  void Tap(const std::string& path, int frames = 2) { TestWorld::Tap(path, frames); }

  game::WeaponManager* Manager() const;
  game::FireButton* Button() const;
  game::Weapon* Gun(const std::string& name) const { return Get<game::Weapon>(kHolder + name); }
  game::Ammo* AmmoOf(const std::string& name) const { return Get<game::Ammo>(kHolder + name); }
  game::GunAudio* AudioOf(const std::string& name) const { return Get<game::GunAudio>(kHolder + name); }
  game::HealthManager* Health(const std::string& target = "Target") const;

  // Unlocks guns until `count` are, as the unlock button does (the newest goes in hand), and
  // waits until it is in hand and may fire.
  void UnlockUpTo(int count);
  // Waits for the change of gun in progress to end (its equip animation).
  bool WaitUntilReady(float maxSeconds = 2);
  // The sound events of a kind and clip since the last ClearSounds.
  size_t Sounds(engine::AudioEventKind kind, const std::string& clip = {}) const;
  void ClearSounds() { audio.ClearEvents(); }
  double Time() const { return engine().GameTime(); }

  engine::Engine& engine() const { return GetEngine(); }

  engine::HeadlessAudioBackend& audio;
};

}  // namespace arsenal_test
