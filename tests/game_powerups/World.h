#pragma once
// The engine host (every service, the content folder as scene source, preferences in
// memory) over a recording sound backend, with the helpers the power-up and zombie-voice
// tests drive it with: load a scene from text, run frames, tap the interface, look things up.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/host/EngineHost.h"
#include "game/arsenal/Ammo.h"
#include "game/arsenal/WeaponManager.h"

namespace powerup_test {

// The guns as the weapon holder template lists them.
inline const char* const kGuns[] = {"Revolver_", "M1911_", "P90_", "MachineGun2_", "Deagle_", "Uzi_", "RPK_"};
inline const char* const kSpecials[] = {"RPG", "Minigun"};
inline const std::string kHolder = "Player/Main Camera/WeaponHolder/";

class World {
 public:
  static constexpr float kStep = 1.0f / 60.0f;

  explicit World(std::uint64_t seed = 1);

  // Adds a scene as text under `name` and loads it with the assignments applied, as --set does.
  bool LoadText(const std::string& name, const std::string& text, const std::vector<std::string>& set = {});
  // Loads a scene of the content folder.
  bool Load(const std::string& scene, const std::vector<std::string>& set = {});

  void Frames(int count);
  void Run(float seconds);
  bool RunUntil(const std::function<bool()>& condition, float maxSeconds);

  // A tap of a few frames at the centre of an interface object.
  void Tap(const std::string& path, int frames = 2);

  engine::SceneObject* Find(const std::string& path) const { return engine().FindByPath(path); }
  // The first component of the type on the object at `path` or below it.
  template <typename T>
  T* Get(const std::string& path) const {
    engine::SceneObject* o = Find(path);
    EXPECT_NE(o, nullptr) << "no object at " << path;
    T* c = o != nullptr ? o->FindComponentDownward<T>(true) : nullptr;
    EXPECT_NE(c, nullptr) << "no component of the asked type at or below " << path;
    return c;
  }
  game::WeaponManager* Manager() const { return Get<game::WeaponManager>("Player"); }
  game::Ammo* AmmoOf(const std::string& gun) const { return Get<game::Ammo>(kHolder + gun); }
  // Unlocks guns until `count` are (the newest in hand) and waits until it may fire.
  void UnlockUpTo(int count);
  bool WaitUntilReady(float maxSeconds = 2);

  size_t Sounds(engine::AudioEventKind kind, const std::string& clip = {}) const {
    return audio.Count(kind, clip);
  }
  void ClearSounds() { audio.ClearEvents(); }
  double Time() const { return engine().GameTime(); }
  engine::Engine& engine() const { return host.GetEngine(); }

  engine::HeadlessAudioBackend audio;  // outlives the host
  mutable engine::EngineHost host;
};

}  // namespace powerup_test
