// The weapon manager: unlocking in order, cycling among the unlocked guns with the two
// buttons, the special weapon's timeline (also when a second arrives), the launcher's
// loaded rocket, refills, and indices no caller may pass.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/ui/Graphics.h"
#include "game/progression/ProgressionManager.h"
#include "tests/game_arsenal/ArsenalWorld.h"

namespace {

using arsenal_test::ArsenalWorld;
using arsenal_test::kGuns;
using arsenal_test::kHolder;
using arsenal_test::kSpecials;

// Which guns of the holder are active, as "Revolver_ P90_".
std::string Active(ArsenalWorld& world) {
  // Names come out in the order of kGuns and then kSpecials, not in the order the guns were taken
  // up, so tests can compare the whole string.
  std::string active;
  for (const char* gun : kGuns)
    if (world.Find(kHolder + gun)->ActiveSelf()) active += std::string(active.empty() ? "" : " ") + gun;
  for (const char* special : kSpecials)
    if (world.Find(kHolder + special)->ActiveSelf())
      active += std::string(active.empty() ? "" : " ") + special;
  return active;
}

std::string Icon(ArsenalWorld& world) {
  return world.Get<engine::Image>("Canvas/GunIcon")->sprite;
}

TEST(Unlocks, GoInListOrderAndStopAtTheLastGun) {
  ArsenalWorld world;
  ASSERT_TRUE(world.LoadRange());
  game::WeaponManager* manager = world.Manager();
  EXPECT_EQ(manager->UnlockedCount(), 1) << "a run starts with one gun";
  EXPECT_EQ(Active(world), "Revolver_");
  EXPECT_EQ(world.Button()->gunAudio.Get(), world.AudioOf("Revolver_"))
      << "the fire button stops this gun's sound";
  // The unlock button's use: the next gun, straight into the hands.
  world.UnlockUpTo(4);
  EXPECT_EQ(manager->weaponInHandsIdx, 3);
  EXPECT_EQ(Active(world), "MachineGun2_");
  EXPECT_EQ(manager->weaponInHands.Get(), world.Find(kHolder + "MachineGun2_"));
  EXPECT_EQ(Icon(world), "icons/MachineGun2_");
  // Four guns are unlocked by now: three of the ten calls unlock the rest, and the other seven
  // must leave the count at 7.
  for (int i = 0; i < 10; ++i) manager->UnlockNextWeapon();
  EXPECT_EQ(manager->UnlockedCount(), 7);
}

TEST(Cycling, MovesAmongTheUnlockedGunsAndWrapsRound) {
  struct Case {
    int unlocked, from;
    const char* button;
    int expect;
  };
  // The wrap is at the unlocked count, not at the end of the list: with three unlocked, right from
  // 2 gives 0 and left from 0 gives 2, though the list holds seven guns.
  const Case cases[] = {
      {1, 0, "CycleRightButton", 0}, {1, 0, "CycleLeftButton", 0},  // one gun: nothing happens
      {3, 2, "CycleRightButton", 0}, {3, 0, "CycleLeftButton", 2},  // wrapping round
      {3, 1, "CycleRightButton", 2}, {3, 1, "CycleLeftButton", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.unlocked) + " unlocked, gun " + std::to_string(c.from) + ", " + c.button);
    ArsenalWorld world;
    ASSERT_TRUE(world.LoadRange());
    world.UnlockUpTo(c.unlocked);
    world.Manager()->ChangeWeaponInHands(c.from);
    // The change to the starting gun has its own equip, which must be over before the tap;
    // otherwise isChangingWeapon below could still be set by it, and the one-gun rows expect it to
    // be false.
    ASSERT_TRUE(world.WaitUntilReady());
    world.Tap(std::string("Canvas/") + c.button);
    EXPECT_EQ(world.Manager()->weaponInHandsIdx, c.expect);
    EXPECT_EQ(Active(world), kGuns[c.expect]);
    EXPECT_EQ(world.Button()->gunAudio.Get(), world.AudioOf(kGuns[c.expect]));
    EXPECT_EQ(world.Get<engine::Text>("Canvas/AmmoInMagText")->text,
              std::to_string(world.AmmoOf(kGuns[c.expect])->ammoInMag));
    EXPECT_EQ(world.Manager()->isChangingWeapon, c.unlocked > 1) << "the gun taken up is being equipped";
  }
}

TEST(SpecialWeapon, BlocksCyclingAndUnlockingForItsTimeAndFiringForItsLastTenthOfASecond) {
  ArsenalWorld world;
  // With the Minigun as the only special weapon the draw has one possible result, and the icon
  // list is cut to match, so that index 0 means the Minigun in both.
  ASSERT_TRUE(
      world.LoadRange({.set = {"Player:WeaponManager.specialWeaponsInGame=[\"" + kHolder + "Minigun\"]",
                               "Canvas/GunIcon:GunIcons.specialGunIcons=[\"icons/Minigun\"]"}}));
  // This leaves the M1911 in hand, at index 1, so that its return at the end can be told from a
  // fall back to gun 0.
  world.UnlockUpTo(2);
  game::WeaponManager* manager = world.Manager();
  auto* progression = world.Get<game::ProgressionManager>("GameManager");
  const double start = world.Time();
  manager->EquipSpecialWeapon(10);
  EXPECT_EQ(Active(world), "Minigun");
  EXPECT_EQ(Icon(world), "icons/Minigun");
  EXPECT_EQ(manager->weaponInHandsIdx, 1) << "the regular gun is remembered";
  EXPECT_TRUE(progression->btnBlocked);
  ASSERT_TRUE(world.WaitUntilReady());
  world.Tap("Canvas/CycleLeftButton");
  EXPECT_EQ(Active(world), "Minigun") << "cycling is blocked";

  game::Ammo* minigun = world.AmmoOf("Minigun");
  const int rounds = minigun->ammoInMag;
  world.Press("Canvas/FireButton");
  // The sample times lie on both sides of the steps at 9.9 s and 10 s. A run can overshoot by up
  // to a frame, about 0.017 s, so 9.85 ends by 9.87, still before the block, and 9.97 by 9.99,
  // still before the weapon goes.
  world.RunUntil([&] { return world.Time() - start >= 9.85; }, 11);
  EXPECT_LT(minigun->ammoInMag, rounds) << "it fires";
  EXPECT_FALSE(manager->isChangingWeapon);
  world.RunUntil([&] { return world.Time() - start >= 9.92; }, 1);
  EXPECT_TRUE(manager->isChangingWeapon) << "firing is blocked from 9.9 s";
  // The fire button is still pressed, so a count that stays the same up to 9.97 s is the block's
  // doing.
  const int left = minigun->ammoInMag;
  world.RunUntil([&] { return world.Time() - start >= 9.97; }, 1);
  EXPECT_EQ(minigun->ammoInMag, left);
  EXPECT_TRUE(manager->cycleBlocked);
  EXPECT_TRUE(progression->btnBlocked);

  world.RunUntil([&] { return world.Time() - start >= 10.0; }, 1);
  EXPECT_EQ(Active(world), "M1911_") << "the regular gun held before is back";
  EXPECT_EQ(Icon(world), "icons/M1911_");
  EXPECT_FALSE(manager->cycleBlocked);
  EXPECT_FALSE(progression->btnBlocked);
  EXPECT_TRUE(manager->isChangingWeapon) << "with its equip animation";
  EXPECT_TRUE(world.WaitUntilReady());
  EXPECT_EQ(minigun->ammoInMag, left) << "a special weapon keeps what it has left";
}

TEST(SpecialWeapon, ASecondOneArrivesWithoutPuttingTheFirstAwayAndBothEndAtTheFirstsTime) {
  ArsenalWorld world;
  ASSERT_TRUE(world.LoadRange());
  game::WeaponManager* manager = world.Manager();
  const double start = world.Time();
  manager->EquipSpecialWeapon(10);
  const int first = manager->specialWeaponInHandsIdx;
  world.Run(4);
  // Another draw until it gives the other weapon, so that both can be seen at once.
  int second = first;
  // A draw can repeat the first weapon, so the tries are bounded: 32 of them, with a frame after
  // each repeat, take about half a second, which ends well before the first weapon's time at 10 s.
  for (int tries = 0; tries < 32 && second == first; ++tries) {
    manager->EquipSpecialWeapon(10);
    second = manager->specialWeaponInHandsIdx;
    if (second == first) world.Frames(1);
  }
  ASSERT_NE(second, first) << "the draw never gave the other special weapon";
  EXPECT_EQ(Active(world), "RPG Minigun");
  world.RunUntil([&] { return world.Time() - start >= 10.0; }, 7);
  EXPECT_EQ(Active(world), "Revolver_") << "the first one's time ends both";
  // The revolver's return starts an equip that sets isChangingWeapon too. It has to finish here,
  // or the wait for the second call's block below would end at once, near 10 s.
  EXPECT_TRUE(world.WaitUntilReady());
  EXPECT_FALSE(manager->cycleBlocked) << "the first call's unblock";
  // The second call's delayed steps still come: fire blocked at its end, the gun equipped again.
  world.RunUntil([&] { return manager->isChangingWeapon; }, 5);
  // The second call came no earlier than 4 s, so its fire block is due from 4 + 9.9 = 13.9 s and
  // its re-equip from 4 + 10 = 14 s; the small allowance is for rounding in the summed time.
  EXPECT_GE(world.Time() - start, 13.9 - 1e-3);
  world.RunUntil([&] { return world.Time() - start >= 14.0; }, 1);
  EXPECT_EQ(Active(world), "Revolver_");
  EXPECT_TRUE(world.WaitUntilReady()) << "the re-equip ends the block";
}

TEST(Launcher, ALauncherAmongTheRegularGunsHidesItsLoadedRocketWhenTakenUpEmpty) {
  for (int rounds : {0, 1}) {
    SCOPED_TRACE(std::to_string(rounds) + " in the magazine");
    ArsenalWorld world;
    // The reserve is 0 so that the empty launcher has nothing to reload, since a reload would put
    // a rocket back in the tube. The Minigun takes the special list, which keeps the launcher in
    // the regular one only.
    ASSERT_TRUE(world.LoadRange(
        {.set = {"Player:WeaponManager.weaponsInGame=[\"" + kHolder + "Revolver_\", \"" + kHolder + "RPG\"]",
                 "Player:WeaponManager.specialWeaponsInGame=[\"" + kHolder + "Minigun\"]",
                 kHolder + "RPG:Ammo.ammoInMag=" + std::to_string(rounds),
                 kHolder + "RPG:Ammo.ammoInGear=0"}}));
    world.UnlockUpTo(2);
    ASSERT_TRUE(world.Find(kHolder + "RPG")->HasTag("rpg"));
    // The pass with one round guards the other side: a rocket hidden whatever the magazine holds
    // would fail it.
    EXPECT_EQ(world.Find(kHolder + "RPG/Model/Rocket")->ActiveSelf(), rounds > 0);
  }
}

TEST(MaxAmmo, FillsTheReservesOfTheUnlockedGunsAndReloadsAnEmptyGunInHand) {
  ArsenalWorld world;
  std::vector<std::string> set;
  // Reserves start at 1, so that a refilled gun can be told from one left alone.
  for (const char* gun : kGuns) set.push_back(kHolder + gun + ":Ammo.ammoInGear=1");
  set.push_back(kHolder + "RPG:Ammo.ammoInGear=1");
  set.push_back(kHolder + "P90_:Ammo.ammoInMag=0");
  ASSERT_TRUE(world.LoadRange({.set = set}));
  world.UnlockUpTo(3);
  game::Ammo* p90 = world.AmmoOf("P90_");
  ASSERT_TRUE(world.RunUntil([&] { return !p90->isReloading; }, 4)) << "it reloads its one round";
  // The P90's only spare round is now in its magazine. Waiting for that reload and then emptying
  // the magazine by hand makes the next reload MaxAmmo's own.
  p90->ammoInMag = 0;
  world.Manager()->MaxAmmo();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(world.AmmoOf(kGuns[i])->ammoInGear, world.AmmoOf(kGuns[i])->maxAmmoInGear);
  for (int i = 3; i < 7; ++i) EXPECT_EQ(world.AmmoOf(kGuns[i])->ammoInGear, 1) << kGuns[i] << " is locked";
  EXPECT_EQ(world.AmmoOf("RPG")->ammoInGear, 1) << "special weapons are not refilled";
  // Read before the reload ends, the reserve is still the full 200; the 50 rounds then move to the
  // magazine and leave 150.
  EXPECT_EQ(world.Get<engine::Text>("Canvas/AmmoInGearText")->text, "200");
  EXPECT_TRUE(p90->isReloading);
  ASSERT_TRUE(world.RunUntil([&] { return !p90->isReloading; }, 4));
  EXPECT_EQ(p90->ammoInMag, 50);
  EXPECT_EQ(p90->ammoInGear, 150);
}

TEST(WeaponManagerInput, AGunThatIsNotUnlockedIsRefusedWithAClearError) {
  ArsenalWorld world;
  ASSERT_TRUE(world.LoadRange());
  engine::LogCapture log;
  // Guns 1 and 6 are in the list but locked, while -1 and 40 lie outside it. All four must be
  // refused alike, with one error each and the revolver kept in hand.
  for (int index : {1, 6, -1, 40}) world.Manager()->ChangeWeaponInHands(index);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "only guns 0 to 0 are unlocked"), 4);
  EXPECT_EQ(Active(world), "Revolver_");
  EXPECT_EQ(world.Manager()->weaponInHandsIdx, 0);
}

}  // namespace
