/*
 * Builds the recorded-sound test world and steps it through gun unlocks and weapon changes.
 */
#include "tests/game_powerups/World.h"

namespace powerup_test {

World::World(std::uint64_t seed)
    : TestWorld({.seed = seed, .recordSound = true, .recordSocial = false, .systemLanguage = "en"}),
      audio(Sound()) {}

bool World::WaitUntilReady(float maxSeconds) {
  return RunUntil([&] { return !Manager()->isChangingWeapon; }, maxSeconds);
}

void World::UnlockUpTo(int count) {
  game::WeaponManager* manager = Manager();
  // The newest gun has index count - 1, so a third unlock puts index 2 in hand.
  while (manager->UnlockedCount() < count) {
    manager->UnlockNextWeapon();
    manager->ChangeWeaponInHands(manager->UnlockedCount() - 1);
  }
  EXPECT_TRUE(WaitUntilReady());
}

}  // namespace powerup_test
