// A held full-automatic gun firing every frame allocates nothing once it is firing: the aim,
// the fire checks, the shot's ray and damage, the kick, the flashes, the counters, the loop.

#include <gtest/gtest.h>


#include "game/progression/StatTracker.h"
#include "tests/game_arsenal/ArsenalWorld.h"
#include "tests/support/AllocationCounter.h"


namespace {

using arsenal_test::ArsenalWorld;
using arsenal_test::kHolder;

TEST(SteadyFire, AFullAutomaticGunFiringEveryFrameAllocatesNothing) {
  ArsenalWorld world;
  ASSERT_TRUE(world.LoadRange(
      {.targets = {{"Target", 0, 8}},
       .set = {kHolder + "P90_:Weapon.fireRateMinute=4000", kHolder + "P90_:Ammo.ammoInMag=100000000",
               kHolder + "P90_:Ammo.maxAmmoInMag=100000000"}}));
  world.UnlockUpTo(3);
  auto* stats = world.Get<game::StatTracker>("GameManager");
  world.Press("Canvas/FireButton");
  world.Run(1);  // the loop started, the flashes' storage made, the target dead and still hit
  const int shots = stats->totalShotsFired;
  if (!testing_support::CountsAllocations()) GTEST_SKIP() << "allocations are not counted in this build";
  const long before = testing_support::AllocationCount();
  world.Frames(120);
  const long allocations = testing_support::AllocationCount() - before;
  EXPECT_EQ(stats->totalShotsFired - shots, 120) << "a shot every frame";
  EXPECT_EQ(allocations, 0);
}

}  // namespace
