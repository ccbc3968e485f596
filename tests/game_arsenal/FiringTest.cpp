// The fire decision and the shot: the fire interval, semi-automatic presses used up by a
// refusal, the empty click once per press, the reload on the last round, and what a shot
// does whether it hits a head, a body, the ground or nothing at all.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/effects/ParticleSystem.h"
#include "game/arena/HealthManager.h"
#include "game/progression/StatTracker.h"
#include "tests/game_arsenal/ArsenalWorld.h"

namespace {

using arsenal_test::ArsenalWorld;
using arsenal_test::kHolder;

std::string Set(const std::string& gun, const std::string& componentField, const std::string& value) {
  return kHolder + gun + ":" + componentField + "=" + value;
}

// The game times of the shots the gun fires while `frames` frames of `dt` run.
std::vector<double> ShotTimes(ArsenalWorld& world, const std::string& gun, int frames, float dt) {
  std::vector<double> times;
  game::Ammo* ammo = world.AmmoOf(gun);
  int before = ammo->ammoInMag;
  for (int i = 0; i < frames; ++i) {
    world.host.Step(1, dt);
    if (ammo->ammoInMag != before) times.push_back(world.Time());
    before = ammo->ammoInMag;
  }
  return times;
}

TEST(FireInterval, AtSixHundredRoundsAMinuteAHeldGunFiresEveryTenthOfASecondAtMost) {
  struct Case {
    float dt;
    double longest;  // the longest wait between two shots
  };
  // One frame fires one shot at most: with long frames the gun fires once a frame.
  for (const Case& c : {Case{1.0f / 60.0f, 0.1 + 1.0 / 60.0}, Case{0.15f, 0.15}}) {
    SCOPED_TRACE("frames of " + std::to_string(c.dt) + " s");
    ArsenalWorld world;
    ASSERT_TRUE(world.LoadRange(
        {.set = {Set("P90_", "Ammo.ammoInMag", "500"), Set("P90_", "Ammo.maxAmmoInMag", "500")}}));
    world.UnlockUpTo(3);
    ASSERT_EQ(world.Gun("P90_")->fireRateMinute, 600.0f);
    world.Press("Canvas/FireButton");
    const std::vector<double> times = ShotTimes(world, "P90_", static_cast<int>(3.0f / c.dt), c.dt);
    ASSERT_GE(times.size(), 10u);
    for (size_t i = 1; i < times.size(); ++i) {
      EXPECT_GE(times[i] - times[i - 1], 0.1 - 1e-4) << "shot " << i;
      EXPECT_LE(times[i] - times[i - 1], c.longest + 1e-4) << "shot " << i;
    }
  }
}

TEST(SemiAuto, APressRefusedIsUsedUpUntilTheButtonIsReleased) {
  struct Case {
    const char* refusal;
    std::function<void(ArsenalWorld&)> cause;
  };
  const Case cases[] = {
      {"within the fire interval", [](ArsenalWorld& w) { w.Tap("Canvas/FireButton"); }},
      {"during a reload", [](ArsenalWorld& w) { w.AmmoOf("Revolver_")->Interact(); }},
      {"while the gun is being changed", [](ArsenalWorld& w) { w.Manager()->ChangeWeaponInHands(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    ArsenalWorld world;
    ASSERT_TRUE(world.LoadRange({.set = {Set("Revolver_", "Ammo.ammoInMag", "4")}}));
    ASSERT_TRUE(world.WaitUntilReady());
    auto* stats = world.Get<game::StatTracker>("GameManager");
    c.cause(world);
    const int shots = stats->totalShotsFired;
    world.Press("Canvas/FireButton");
    world.Frames(1);
    EXPECT_FALSE(world.Button()->fireButtonReleasedSinceLastCall) << "the press was taken";
    // Held on until long after the refusal has passed: still nothing.
    world.Run(3);
    EXPECT_EQ(stats->totalShotsFired, shots) << "no shot while the same press is held";
    world.Lift();
    world.Frames(1);
    world.Tap("Canvas/FireButton");
    EXPECT_EQ(stats->totalShotsFired, shots + 1) << "a new press fires";
  }
}

TEST(EmptyGun, EachPressClicksOnceAndStopsTheFullAutomaticSound) {
  for (const char* gun : {"Revolver_", "P90_"}) {
    SCOPED_TRACE(gun);
    ArsenalWorld world;
    ASSERT_TRUE(
        world.LoadRange({.set = {Set(gun, "Ammo.ammoInMag", "1"), Set(gun, "Ammo.ammoInGear", "0")}}));
    world.UnlockUpTo(std::string(gun) == "P90_" ? 3 : 1);
    world.Press("Canvas/FireButton");
    world.Run(1);  // the last round, then the hold is let go
    world.Lift();
    world.Frames(1);
    world.ClearSounds();
    for (int press = 1; press <= 2; ++press) {
      world.Press("Canvas/FireButton");
      world.Run(1);  // held for a second: one click
      EXPECT_EQ(world.Sounds(engine::AudioEventKind::OneShot, "Gun_Empty"), static_cast<size_t>(press));
      EXPECT_FALSE(world.Button()->isHoldingDownFireButton);
      world.Lift();
      world.Frames(1);
    }
  }
}

TEST(LastRound, StartsTheReloadAtOnceAndLetsGoOfTheHold) {
  for (const char* gun : {"Revolver_", "P90_"}) {
    SCOPED_TRACE(gun);
    ArsenalWorld world;
    ASSERT_TRUE(world.LoadRange({.set = {Set(gun, "Ammo.ammoInMag", "3")}}));
    world.UnlockUpTo(std::string(gun) == "P90_" ? 3 : 1);
    game::Ammo* ammo = world.AmmoOf(gun);
    world.Press("Canvas/FireButton");
    // The revolver needs a press per shot; the P90 empties itself while held.
    for (int i = 0; i < 3 && ammo->ammoInMag > 0; ++i) {
      world.RunUntil([&] { return ammo->ammoInMag < 3 - i; }, 1);
      if (std::string(gun) == "Revolver_" && ammo->ammoInMag > 0) {
        world.Lift();
        world.Frames(1);
        world.Run(0.5f);
        world.Press("Canvas/FireButton");
      }
    }
    world.Frames(1);
    EXPECT_EQ(ammo->ammoInMag, 0);
    EXPECT_TRUE(ammo->isReloading) << "the reload started with the last shot";
    EXPECT_FALSE(world.Button()->isHoldingDownFireButton);
    // The finger stays down through the reload: the gun does not resume by itself.
    ASSERT_TRUE(world.RunUntil([&] { return !ammo->isReloading; }, 4));
    const int loaded = ammo->ammoInMag;
    world.Run(1);
    EXPECT_EQ(ammo->ammoInMag, loaded);
  }
}

TEST(Shot, DealsTheDamageOfWhatTheCrosshairRayMeets) {
  struct Case {
    const char* aim;
    const char* crosshair;  // the crosshair's anchored position
    int expectHP;
  };
  const Case cases[] = {
      {"the head takes 100, whatever the gun", "[0, 0]", 0},
      {"the body takes the gun's damage", "[0, -60]", 50},
      {"the ground absorbs the shot", "[0, -400]", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aim);
    ArsenalWorld world;
    ASSERT_TRUE(
        world.LoadRange({.set = {std::string("Canvas/Crosshair:UiRect.anchoredPosition=") + c.crosshair}}));
    ASSERT_TRUE(world.WaitUntilReady());
    world.Tap("Canvas/FireButton");
    EXPECT_EQ(world.Health()->currentHP, c.expectHP);
  }
}

TEST(Shot, AMissStillSpendsKicksSoundsFlashesAndCounts) {
  ArsenalWorld world;
  ASSERT_TRUE(world.LoadRange(
      {.targets = {}, .backWall = false, .set = {"Canvas/Crosshair:UiRect.anchoredPosition=[0, 0]"}}));
  ASSERT_TRUE(world.WaitUntilReady());
  world.ClearSounds();
  world.Tap("Canvas/FireButton");
  game::Weapon* revolver = world.Gun("Revolver_");
  EXPECT_EQ(revolver->weaponFireHit.HitObject(), nullptr) << "the ray met nothing";
  EXPECT_EQ(world.AmmoOf("Revolver_")->ammoInMag, 5);
  EXPECT_GT(revolver->lastGunKickRecoverTime, 0);
  EXPECT_EQ(world.Sounds(engine::AudioEventKind::OneShot), 1u);
  ASSERT_FALSE(revolver->MuzzleFlashes().empty());
  EXPECT_EQ(revolver->MuzzleFlashes()[0]->ParticleCount(), 1);
  EXPECT_EQ(world.Get<game::StatTracker>("GameManager")->totalShotsFired, 1);
}

}  // namespace
