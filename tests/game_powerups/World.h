#pragma once
// The shared test world (tests/support: the engine host over a recording sound backend, the
// player's language English) with the helpers the power-up and zombie-voice tests drive it
// with: the guns and their ammunition, unlocking, and the sounds heard.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/audio/HeadlessAudioBackend.h"
#include "game/arsenal/Ammo.h"
#include "game/arsenal/WeaponManager.h"
#include "tests/support/ArmedPlayer.h"
#include "tests/support/TestWorld.h"

namespace powerup_test {

// The guns as the weapon holder template lists them.
using test_support::kGuns;
using test_support::kHolder;
using test_support::kSpecials;

class World : public test_support::TestWorld {
 public:
  explicit World(std::uint64_t seed = 1);

  // A tap on the interface holds the finger down for two frames.
  void Tap(const std::string& path, int frames = 2) { TestWorld::Tap(path, frames); }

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
  engine::Engine& engine() const { return GetEngine(); }

  engine::HeadlessAudioBackend& audio;
};

}  // namespace powerup_test
