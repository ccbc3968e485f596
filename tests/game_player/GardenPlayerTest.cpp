// The player's controls in the Garden arena as the game ships it, driven by the input
// scripts of content/scripts that show them.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Joystick.h"
#include "game/arsenal/Ammo.h"
#include "tests/game_player/PlayerWorld.h"

namespace {

using player_test::PlayerWorld;

const std::string kGarden = "TheGardenSceneV2";

// A failed load is reported here with the loader's error text and also returned, because gtest's
// ASSERT macros cannot be used in a function that returns a value; callers wrap the call in
// ASSERT_TRUE to stop the test.
bool PlayScript(PlayerWorld& world, const std::string& name) {
  std::string error;
  const bool loaded =
      engine::LoadInputScript(BACKLINE_CONTENT_DIR "/scripts/" + name, world.host.Touch(), error);
  EXPECT_TRUE(loaded) << error;
  return loaded;
}

float Z(PlayerWorld& world) {
  return world.Find("Player")->Position().z;
}

TEST(GardenPlayer, IsLaidOutAsThePlayersControlsNeedIt) {
  // Declared before the world, so that it already listens while the scene loads.
  engine::LogCapture log;
  PlayerWorld world;
  ASSERT_TRUE(world.Load(kGarden));
  EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0) << "the scene loads without errors";
  game::PlayerLook* look = world.Look();
  EXPECT_EQ(look->pov.Get(), world.Aim());
  EXPECT_NE(look->m_Raycaster.Get(), nullptr);
  EXPECT_EQ(world.Crosshair()->joystick.Get(), world.Get<engine::Joystick>("Canvas/CrosshairJoystick"));
  game::AimAssist* assist = world.Assist();
  EXPECT_EQ(assist->zombieHeads.size(), assist->zombies.size()) << "one head per zombie";
  // The count is fixed on purpose: adding zombies to a pool or taking them away means changing it
  // here.
  EXPECT_EQ(assist->zombies.size(), 32u) << "every zombie of the pools";
  EXPECT_NE(world.Mover(), nullptr);
  for (const char* gun :
       {"Revolver_", "M1911_", "P90_", "MachineGun2_", "Deagle_", "Uzi_", "RPK_", "RPG", "Minigun"})
    EXPECT_EQ(world.Find(std::string("Player/Main Camera/WeaponHolder/") + gun)->Layer(),
              engine::kLayerInteractable)
        << gun;
}

// Each block loads a world of its own, so no touch, turn or spent round carries over to the next.
// Within a block the Frames calls add up: the reload block checks after 175, 185 and 400 frames,
// so changing one count shifts every later check.
TEST(GardenPlayer, TheScriptsShowEachControl) {
  {
    SCOPED_TRACE("look_swipe.json: 300 pixels at 3.25 (the settings loader's default) and 1/60 s");
    PlayerWorld world;
    ASSERT_TRUE(world.Load(kGarden));
    ASSERT_TRUE(PlayScript(world, "look_swipe.json"));
    world.Frames(40);
    // 300 × 3.25 / 60 = 16.25 degrees; the test range, with nothing stored, uses 3.5 instead.
    EXPECT_NEAR(world.Aim()->horizontalAxis.value, 16.25f, 1e-4f);
  }
  {
    SCOPED_TRACE("crosshair_joystick.json: held right for three seconds");
    PlayerWorld world;
    ASSERT_TRUE(world.Load(kGarden));
    ASSERT_TRUE(PlayScript(world, "crosshair_joystick.json"));
    world.Frames(240);
    // 960 is half of a screen 1920 wide, the limit at which the steering stops, so the comparison
    // can be exact.
    EXPECT_EQ(world.Get<engine::UiRect>("Canvas/Crosshair")->anchoredPosition, engine::Vec2(960, -60));
    EXPECT_EQ(world.Crosshair()->returnPoint, engine::Vec3(960, -60, 0));
  }
  {
    SCOPED_TRACE("tap_gun_reload.json: three shots, then a tap on the gun");
    PlayerWorld world;
    ASSERT_TRUE(world.Load(kGarden));
    ASSERT_TRUE(PlayScript(world, "tap_gun_reload.json"));
    auto* ammo = world.Get<game::Ammo>("Player/Main Camera/WeaponHolder/Revolver_");
    world.Frames(175);
    EXPECT_EQ(ammo->ammoInMag, 3);
    EXPECT_FALSE(ammo->isReloading);
    world.Frames(10);
    EXPECT_TRUE(ammo->isReloading) << "the tap on the gun asked for the reload";
    world.Frames(215);
    EXPECT_EQ(ammo->ammoInMag, 6);
    EXPECT_EQ(ammo->ammoInGear, 33);
  }
  {
    SCOPED_TRACE("move_swipe.json: up, from the joystick, down twice");
    PlayerWorld world;
    ASSERT_TRUE(world.Load(kGarden));
    ASSERT_TRUE(PlayScript(world, "move_swipe.json"));
    world.Frames(30);
    EXPECT_NEAR(Z(world), 2.0f, 1e-5f) << "held by the arena's rectangle";
    world.Frames(35);
    EXPECT_NEAR(Z(world), 2.0f, 1e-5f) << "the swipe from the joystick moved nothing";
    world.Frames(30);
    // From 2 the first swipe down covers 3.75 units and stays short of the back limit, hence the
    // sum is checked with a wider tolerance than the clamped values.
    EXPECT_NEAR(Z(world), -1.75f, 1e-4f);
    world.Frames(35);
    EXPECT_NEAR(Z(world), -2.0f, 1e-5f);
  }
  {
    SCOPED_TRACE("move_forward.json with the rectangle opened");
    PlayerWorld world;
    // With the rectangle's front edge out at 30, the limit of the swipe movement itself, 20, is
    // what stops the player.
    ASSERT_TRUE(world.Load(kGarden, {"Player:PlayerMoveJoyStick.maxHorizontalZ=30"}));
    ASSERT_TRUE(PlayScript(world, "move_forward.json"));
    world.Frames(190);
    EXPECT_NEAR(Z(world), 20.0f, 1e-5f);
  }
}

TEST(GardenPlayer, TheAimAssistFollowsAWalkersHeadWithoutATouch) {
  PlayerWorld world;
  ASSERT_TRUE(world.Load(kGarden));
  ASSERT_TRUE(PlayScript(world, "aim_assist.json"));  // no touches
  engine::Log::Main().SetStderr(false);               // the angle lines of every pull
  world.Frames(8 * 60);
  // Switched back on before the first assertion, since a failing ASSERT leaves the test at once
  // and would keep the log silent for the tests after it.
  engine::Log::Main().SetStderr(true);
  game::AimAssist* assist = world.Assist();
  ASSERT_NE(assist->activeTarget.Get(), nullptr);
  EXPECT_EQ(assist->activeTarget.Get()->Name(), "Head");
  EXPECT_LE(assist->closestDistance, assist->aimTrackRadius);
  // The view has turned towards the head: its pan has the sign of the head's side.
  const engine::Vec3 head = assist->activeTarget.Get()->Position();
  // The product is positive only when both have the same sign and neither is zero, so a view that
  // never turned fails too.
  EXPECT_GT(world.Aim()->horizontalAxis.value * head.x, 0.0f);
}

}  // namespace
