// The rocket launcher: the rocket's flight to the point the crosshair ray meets (or far into
// the sky), the blast that hits every hit zone inside once, the five-second limit, the
// launcher's own shot rules (reload at once, hold kept, not counted) and its muzzle flashes.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "game/arsenal/RPGWeapon.h"
#include "game/arsenal/Rocket.h"
#include "game/progression/StatTracker.h"
#include "tests/game_arsenal/ArsenalWorld.h"

namespace {

using arsenal_test::ArsenalWorld;
using arsenal_test::kHolder;
using arsenal_test::RangeLayout;

// The launcher in hand, ready to fire.
bool TakeUpLauncher(ArsenalWorld& world, RangeLayout layout, float duration = 60) {
  layout.set.push_back("Player:WeaponManager.specialWeaponsInGame=[\"" + kHolder + "RPG\"]");
  if (!world.LoadRange(layout)) return false;
  world.Run(1);  // the launcher's fire interval counts from the last shot, at time 0
  world.Manager()->EquipSpecialWeapon(duration);
  return world.WaitUntilReady();
}

game::RPGWeapon* Launcher(ArsenalWorld& world) {
  return world.Get<game::RPGWeapon>(kHolder + "RPG");
}

TEST(Rocket, AShotAtTheSkyFliesFarAlongTheHolderAndIsGoneAfterFiveSeconds) {
  ArsenalWorld world;
  engine::LogCapture log;
  ASSERT_TRUE(TakeUpLauncher(
      world, {.targets = {}, .backWall = false, .set = {"Canvas/Crosshair:UiRect.anchoredPosition=[0, 0]"}}));
  world.Tap("Canvas/FireButton", 1);
  game::RPGWeapon* launcher = Launcher(world);
  engine::SceneObject* rocket = launcher->rocket.Get();
  ASSERT_NE(rocket, nullptr);
  EXPECT_EQ(rocket->Parent(), nullptr) << "let go of the launcher";
  // 1000 units from the world origin along the holder's forward direction (level, +z).
  EXPECT_FALSE(launcher->AimHit().collider);
  const engine::Vec3 sky = launcher->rocketExplode->hitPosition;
  EXPECT_NEAR(glm::length(sky), 1000.0f, 0.01f);
  EXPECT_GT(sky.z, 999.0f);
  const double fired = world.Time();
  const engine::Vec3 start = rocket->Position();
  world.Run(1);
  EXPECT_NEAR(glm::distance(rocket->Position(), start), 40.0f, 1.0f) << "at the rocket's speed";
  world.RunUntil([&] { return !launcher->rocket; }, 6);
  EXPECT_NEAR(world.Time() - fired, 5.0, 1.5 / 60.0);
  EXPECT_FALSE(log.Contains("exploded"));
}

TEST(Rocket, ATargetCloserThanTheExplodeDistanceBlowsUpOnTheFirstFrameOfFlight) {
  ArsenalWorld world;
  engine::LogCapture log;
  // The target's head right at the launcher's muzzle.
  ASSERT_TRUE(TakeUpLauncher(world, {.targets = {{"Target", 0, 1.5f}}, .set = {}}));
  world.Press("Canvas/FireButton");
  world.Frames(1);
  ASSERT_TRUE(Launcher(world)->rocket) << "fired";
  EXPECT_FALSE(log.Contains("exploded")) << "the rocket flies from the next frame";
  world.Frames(1);
  EXPECT_EQ(log.Count(engine::LogLevel::Plain, "exploded"), 1);
  EXPECT_FALSE(Launcher(world)->rocket) << "the rocket is gone";
  EXPECT_NE(world.Find("Explosion"), nullptr);
}

TEST(Rocket, TheBlastHitsEveryZoneInsideOnceAndLeavesOthersAlone) {
  ArsenalWorld world;
  // Near: head and body inside the blast. Far: outside it.
  ASSERT_TRUE(TakeUpLauncher(world, {.targets = {{"Near", 0, 8}, {"Far", 4.5f, 8}}, .set = {}}));
  world.Tap("Canvas/FireButton", 1);
  engine::LogCapture log;
  ASSERT_TRUE(world.RunUntil([&] { return log.Contains("exploded"); }, 2));
  EXPECT_EQ(world.Health("Near")->currentHP, 100 - 100 - 150)
      << "the head's 100 and the body's 150, once each";
  EXPECT_EQ(world.Health("Far")->currentHP, 100);
  EXPECT_EQ(world.Get<game::StatTracker>("GameManager")->totalShotsFired, 0) << "a launch is not a gun shot";
  // The explosion effect goes two seconds later.
  ASSERT_NE(world.Find("Explosion"), nullptr);
  world.Run(1.9f);
  EXPECT_NE(world.Find("Explosion"), nullptr);
  world.Run(0.15f);
  EXPECT_EQ(world.Find("Explosion"), nullptr);
}

TEST(Rocket, TheLastRocketReloadsAtOnceAndKeepsTheHoldAndAnEmptyLauncherClicks) {
  ArsenalWorld world;
  ASSERT_TRUE(TakeUpLauncher(world, {.set = {kHolder + "RPG:Ammo.ammoInGear=1"}}));
  game::Ammo* ammo = world.AmmoOf("RPG");
  world.Press("Canvas/FireButton");
  world.Frames(1);
  EXPECT_EQ(ammo->ammoInMag, 0);
  EXPECT_TRUE(ammo->isReloading);
  EXPECT_TRUE(world.Button()->isHoldingDownFireButton) << "unlike a gun's last round";
  EXPECT_FALSE(world.Find(kHolder + "RPG/Model/Rocket")->ActiveSelf()) << "the loaded rocket left the tube";
  ASSERT_TRUE(world.RunUntil([&] { return !ammo->isReloading; }, 4));
  EXPECT_TRUE(world.Find(kHolder + "RPG/Model/Rocket")->ActiveSelf()) << "the new one went in";
  world.Lift();
  world.Frames(1);
  world.Tap("Canvas/FireButton");
  ASSERT_EQ(ammo->ammoInMag + ammo->ammoInGear, 0);
  world.ClearSounds();
  world.Run(1.1f);
  world.Tap("Canvas/FireButton");
  EXPECT_EQ(world.Sounds(engine::AudioEventKind::OneShot, "Gun_Empty"), 1u);
}

TEST(Rocket, MuzzleFlashesStayWhereTheLauncherFiredUntilItsAnimationTakesThemBack) {
  ArsenalWorld world;
  ASSERT_TRUE(TakeUpLauncher(world, {}));
  game::RPGWeapon* launcher = Launcher(world);
  ASSERT_EQ(launcher->MuzzleFlashes().size(), 2u);
  world.Tap("Canvas/FireButton", 1);
  for (engine::ParticleSystem* flash : launcher->MuzzleFlashes()) {
    EXPECT_EQ(flash->Object().Parent(), nullptr) << flash->Object().Name() << " left in the world";
    EXPECT_EQ(flash->ParticleCount(), 1);
  }
  // The launcher's reload (its last rocket) takes them back early in its clip.
  world.Run(0.5f);
  for (engine::ParticleSystem* flash : launcher->MuzzleFlashes()) {
    EXPECT_EQ(flash->Object().Parent(), &launcher->Object());
    EXPECT_EQ(flash->Object().LocalPosition(), launcher->relativeMFPosition);
  }
}

}  // namespace
