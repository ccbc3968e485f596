#pragma once
// An engine with every service (the engine host) over a recording sound backend, and a small
// test range built from the game's own templates: the player with the weapon holder (the
// seven guns and the two special weapons) below the main camera and the WeaponManager, the
// game manager, the arena interface, and targets with a head and a body zone standing in
// front of the player. Helpers press the interface's buttons with a finger, run frames and
// look things up.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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

namespace arsenal_test {

// The guns as the holder lists them.
inline const char* const kGuns[] = {"Revolver_", "M1911_", "P90_", "MachineGun2_", "Deagle_", "Uzi_", "RPK_"};
inline const char* const kSpecials[] = {"RPG", "Minigun"};
inline const std::string kHolder = "Player/Main Camera/WeaponHolder/";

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

class ArsenalWorld {
 public:
  static constexpr float kStep = 1.0f / 60.0f;

  explicit ArsenalWorld(std::uint64_t seed = 1);

  static std::string RangeText(const RangeLayout& layout);
  bool LoadRange(const RangeLayout& layout = {});
  bool Load(const std::string& scene, const std::vector<std::string>& set = {});

  void Frames(int count);
  void Run(float seconds);
  bool RunUntil(const std::function<bool()>& condition, float maxSeconds);

  // A finger on an interface object (by path): down, up, or a tap of a few frames.
  void Press(const std::string& path, int finger = 0);
  void Lift(int finger = 0);
  void Tap(const std::string& path, int frames = 2);

  engine::SceneObject* Find(const std::string& path) const { return engine().FindByPath(path); }
  template <typename T>
  T* Get(const std::string& path) const {
    engine::SceneObject* o = Find(path);
    EXPECT_NE(o, nullptr) << "no object at " << path;
    T* c = o != nullptr ? o->FindComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << "no component of the asked type on " << path;
    return c;
  }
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

  engine::Engine& engine() const { return host.GetEngine(); }

  engine::HeadlessAudioBackend audio;  // outlives the host
  mutable engine::EngineHost host;
};

}  // namespace arsenal_test
