// Rounds and reloads: the reload arithmetic through the gun's own reload animation, the
// requests a gun refuses, the counters, refills, and the reload of a gun taken up empty.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/ui/Graphics.h"
#include "tests/game_arsenal/ArsenalWorld.h"

namespace {

using arsenal_test::ArsenalWorld;
using arsenal_test::kHolder;

// Builds one assignment for RangeLayout::set. Nothing is put between kHolder and the gun, so
// kHolder has to end in its own path separator: Set("Revolver_", "ammoInMag", 5) gives kHolder
// followed by "Revolver_:Ammo.ammoInMag=5".
std::string Set(const std::string& gun, const std::string& field, int value) {
  return kHolder + gun + ":Ammo." + field + "=" + std::to_string(value);
}

// A range with the revolver's magazine made 12 rounds and filled as asked.
bool LoadRevolver(ArsenalWorld& world, int mag, int gear, int maxMag = 12, int maxGear = 200) {
  // The wait is reached only when the load succeeded, since it looks up the WeaponManager of the
  // loaded scene. It lets a gun change in progress end, so a test does not start in the middle of
  // an equip animation.
  return world.LoadRange(
             {.set = {Set("Revolver_", "maxAmmoInMag", maxMag), Set("Revolver_", "maxAmmoInGear", maxGear),
                      Set("Revolver_", "ammoInMag", mag), Set("Revolver_", "ammoInGear", gear)}}) &&
         world.WaitUntilReady();
}

TEST(Reload, MovesWhatFitsWhenTheReloadAnimationEnds) {
  struct Case {
    int mag, gear;
    int expectMag, expectGear;
  };
  // Each row moves the smaller of the gap and the reserve: 12 - 5 leaves a gap of 7, so a reserve
  // of 30 gives 7 and keeps 23, while a reserve of 3 gives all it has and the magazine stops at 8.
  const Case cases[] = {
      {5, 30, 12, 23},  // the reserve fills the magazine
      {5, 3, 8, 0},     // the reserve runs out first
      {5, 7, 12, 0},    // exactly the missing rounds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("magazine " + std::to_string(c.mag) + " of 12, reserve " + std::to_string(c.gear));
    ArsenalWorld world;
    ASSERT_TRUE(LoadRevolver(world, c.mag, c.gear));
    game::Ammo* ammo = world.AmmoOf("Revolver_");
    ammo->Interact();
    EXPECT_TRUE(ammo->isReloading);
    world.Frames(3);
    EXPECT_EQ(ammo->ammoInMag, c.mag) << "the rounds move only when the reload state is left";
    ASSERT_TRUE(world.RunUntil([&] { return !ammo->isReloading; }, 4));
    EXPECT_EQ(ammo->ammoInMag, c.expectMag);
    EXPECT_EQ(ammo->ammoInGear, c.expectGear);
    EXPECT_EQ(world.Get<engine::Text>("Canvas/AmmoInMagText")->text, std::to_string(c.expectMag));
    EXPECT_EQ(world.Get<engine::Text>("Canvas/AmmoInGearText")->text, std::to_string(c.expectGear));
  }
}

TEST(Reload, CountsBeyondTheIntRangeStopAtItsEnds) {
  // Written in code after the load, as any value an int holds can come from a scene.
  const int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* what;
    int mag, gear, maxMag;
    int expectMag, expectGear;
  };
  // The expected values fit a gap that is held at the int maximum. In the last row the true gap is
  // kMax + 5; held at kMax, the reserve meets it exactly, so the magazine is set to its top and
  // the reserve falls to 0, where plain sums would give kMax - 5. In the first row the gap is also
  // past the int, but 30 rounds cannot fill it and are just added.
  const Case cases[] = {
      {"the lowest magazine takes the whole reserve", kMin, 30, 12, kMin + 30, 0},
      {"a gap beyond the int is filled from a full reserve", kMin, kMax, kMax, kMax, 0},
      {"a negative magazine below the top", -5, kMax, kMax, kMax, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArsenalWorld world;
    ASSERT_TRUE(LoadRevolver(world, 5, 30));
    game::Ammo* ammo = world.AmmoOf("Revolver_");
    ammo->ammoInMag = c.mag;
    ammo->ammoInGear = c.gear;
    ammo->maxAmmoInMag = c.maxMag;
    ammo->Interact();
    EXPECT_TRUE(ammo->isReloading);
    ASSERT_TRUE(world.RunUntil([&] { return !ammo->isReloading; }, 4));
    EXPECT_EQ(ammo->ammoInMag, c.expectMag);
    EXPECT_EQ(ammo->ammoInGear, c.expectGear);
  }
}

TEST(Reload, RefusedRequestsChangeNothing) {
  struct Case {
    const char* what;
    int mag, gear;
  };
  const Case cases[] = {{"a full magazine", 12, 30}, {"an empty reserve", 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArsenalWorld world;
    ASSERT_TRUE(LoadRevolver(world, c.mag, c.gear));
    game::Ammo* ammo = world.AmmoOf("Revolver_");
    auto* anim = world.Get<engine::Animator>(kHolder + "Revolver_");
    world.ClearSounds();
    ammo->Interact();
    EXPECT_FALSE(ammo->isReloading);
    // A trigger left set would start the animation on a later frame, so the flag alone does not
    // prove a refusal. The three seconds that follow give a late reload time to show itself.
    EXPECT_FALSE(anim->IsTriggerSet("Reload"));
    world.Run(3);
    EXPECT_EQ(ammo->ammoInMag, c.mag);
    EXPECT_EQ(ammo->ammoInGear, c.gear);
    EXPECT_EQ(world.Sounds(engine::AudioEventKind::Stop), 0u) << "no sound is touched";
    EXPECT_EQ(world.Sounds(engine::AudioEventKind::OneShot, "Gun_Reload1"), 0u);
  }
}

TEST(Reload, ARequestWhileReloadingIsIgnoredAndTheReloadCompletesOnce) {
  ArsenalWorld world;
  ASSERT_TRUE(LoadRevolver(world, 5, 30));
  game::Ammo* ammo = world.AmmoOf("Revolver_");
  ammo->Interact();
  world.Run(0.5f);
  ammo->Interact();
  ammo->Interact();
  ASSERT_TRUE(world.RunUntil([&] { return !ammo->isReloading; }, 4));
  // The extra seconds let a queued second reload play out. The round counts would not reveal it,
  // because a full magazine takes no more; the clip count would.
  world.Run(3);
  EXPECT_EQ(ammo->ammoInMag, 12);
  EXPECT_EQ(ammo->ammoInGear, 23) << "the rounds moved once";
  EXPECT_EQ(world.Sounds(engine::AudioEventKind::OneShot, "Gun_Reload1"), 1u)
      << "the reload clip played once";
}

TEST(Reload, TheReloadButtonAsksTheGunInHand) {
  ArsenalWorld world;
  ASSERT_TRUE(LoadRevolver(world, 2, 30));
  world.Tap("Canvas/ReloadButton");
  EXPECT_TRUE(world.AmmoOf("Revolver_")->isReloading);
  ASSERT_TRUE(world.RunUntil([&] { return !world.AmmoOf("Revolver_")->isReloading; }, 4));
  EXPECT_EQ(world.AmmoOf("Revolver_")->ammoInMag, 12);
}

TEST(AmmoCounters, ShowTheNumberBelowAThousandAndADashFromIt) {
  struct Case {
    int rounds;
    const char* shown;
  };
  const Case cases[] = {{0, "0"}, {7, "7"}, {999, "999"}, {1000, "-"}, {25000, "-"}};
  ArsenalWorld world;
  ASSERT_TRUE(world.LoadRange());
  game::Ammo* ammo = world.AmmoOf("Revolver_");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rounds);
    ammo->ammoInMag = c.rounds;
    ammo->ammoInGear = c.rounds;
    // Writing the fields does not redraw the counters, so the refresh is asked for by hand. One
    // world serves all rows because each row overwrites both counts.
    ammo->UpdateAmmoUI();
    EXPECT_EQ(world.Get<engine::Text>("Canvas/AmmoInMagText")->text, c.shown);
    EXPECT_EQ(world.Get<engine::Text>("Canvas/AmmoInGearText")->text, c.shown);
  }
}

TEST(AmmoRefill, StaysWithinTheReserveAndLeavesTheCountersAlone) {
  struct Case {
    int gear, add, expect;
  };
  // The cap of 36 is the revolver's own maxAmmoInGear, which this range leaves alone. 10 - 50
  // stops at 0, and 10 + 2147483647 does not fit in an int, so the sum has to be limited before it
  // can wrap to a negative reserve.
  const Case cases[] = {{10, 5, 15}, {10, 500, 36}, {36, 1, 36}, {10, -50, 0}, {10, 2147483647, 36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gear) + " + " + std::to_string(c.add));
    ArsenalWorld world;
    ASSERT_TRUE(world.LoadRange({.set = {Set("Revolver_", "ammoInGear", c.gear)}}));
    game::Ammo* ammo = world.AmmoOf("Revolver_");
    const std::string before = world.Get<engine::Text>("Canvas/AmmoInGearText")->text;
    ammo->ReplenishAmmo(c.add);
    EXPECT_EQ(ammo->ammoInGear, c.expect);
    // The refill changes the count without touching the text; a caller that wants it shown has to
    // call UpdateAmmoUI.
    EXPECT_EQ(world.Get<engine::Text>("Canvas/AmmoInGearText")->text, before);
  }
}

TEST(EquipEmpty, AGunTakenUpEmptyReloadsWhenItIsInHandOrClicksWithNothingLeft) {
  struct Case {
    int gear;
    int expectMag;
  };
  for (const Case& c : {Case{60, 10}, Case{0, 0}}) {
    SCOPED_TRACE("reserve " + std::to_string(c.gear));
    ArsenalWorld world;
    ASSERT_TRUE(
        world.LoadRange({.set = {Set("M1911_", "ammoInMag", 0), Set("M1911_", "ammoInGear", c.gear)}}));
    world.Frames(1);
    world.UnlockUpTo(2);
    game::Ammo* ammo = world.AmmoOf("M1911_");
    // UnlockUpTo returns as soon as the change of gun is over, so the reload must already be
    // running at this point, with no press to ask for it.
    EXPECT_EQ(ammo->isReloading, c.gear > 0) << "the reload starts as the equip animation ends";
    world.RunUntil([&] { return !ammo->isReloading; }, 4);
    EXPECT_EQ(ammo->ammoInMag, c.expectMag);
    if (c.gear == 0) {
      world.ClearSounds();
      world.Tap("Canvas/FireButton");
      EXPECT_EQ(world.Sounds(engine::AudioEventKind::OneShot, "Gun_Empty"), 1u);
    }
  }
}

}  // namespace
