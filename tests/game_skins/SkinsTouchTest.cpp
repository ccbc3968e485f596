// The showcase's touch controls and the camera's centring, on the small skins scene of
// SkinsWorld (the showcase's touch area covers x 0 to 1000, y 200 to 1080; the skin buttons lie
// to its right).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "game/skins/CamAdaptivePosition.h"
#include "tests/game_skins/SkinsWorld.h"

namespace {

using game::SkinType;
using game::WeaponName;
using skins_test::SkinsWorld;

constexpr float kStep = test_support::TestWorld::kStep;

// The showcase's turn about its up axis, in degrees, from its rotation.
float Yaw(const SkinsWorld& world) {
  return world.Find(skins_test::kShowcase)->EulerAngles().y;
}

float Scale(const SkinsWorld& world) {
  return world.Find(skins_test::kShowcase)->LocalScale().x;
}

// The same angle (degrees), whatever turn it is written with.
void ExpectAngle(float actual, float expected) {
  const float d = std::remainder(actual - expected, 360.0f);
  EXPECT_NEAR(d, 0.0f, 0.01f) << actual << " vs " << expected;
}

TEST(SkinsTouch, AOneFingerSwipeOverTheShowcaseTurnsItByTheSensitivity) {
  struct Case {
    const char* name;
    float sensitivity;  // < 0: no key stored
    engine::Vec2 step;  // pixels a frame
    int finger;
  };
  const std::vector<Case> cases = {
      {"right", 3.25f, {12, 0}, 0},
      {"left, finger 7", 3.25f, {-9, 0}, 7},
      {"diagonal: only the sideways part turns", 5.0f, {6, 10}, 1},
      {"vertical", 3.25f, {0, 15}, 0},
      {"no sensitivity stored", -1, {12, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkinsWorld world;
    if (c.sensitivity >= 0) world.Prefs().SetFloat("Sensitivity", c.sensitivity);
    ASSERT_TRUE(world.LoadText("SkinsTest", skins_test::SceneText()));
    world.Frames(1);
    const int moves = 10;
    world.Swipe({400, 600}, c.step, moves, c.finger);
    const float sens = c.sensitivity < 0 ? 0 : c.sensitivity;
    EXPECT_EQ(world.Touch().lookSens, sens);
    ExpectAngle(Yaw(world), -sens * kStep * skins_test::kRotateSpeed * c.step.x * moves);
    EXPECT_EQ(Scale(world), 1.0f);
    EXPECT_TRUE(world.Touch().activeTouchIDs.empty());
    EXPECT_TRUE(world.Touch().ignoreTouchIDs.empty());
  }
}

TEST(SkinsTouch, ATouchBegunOffTheShowcaseNeverTurnsOrScalesIt) {
  SkinsWorld world;
  ASSERT_TRUE(world.LoadSkins());
  world.Frames(1);
  // Begun below the touch area, moved onto it; begun on a skin button, moved onto it.
  world.Swipe({400, 100}, {0, 40}, 12, 0);
  world.Swipe({1200, 300}, {-60, 10}, 12, 3);
  ExpectAngle(Yaw(world), 0);
  EXPECT_EQ(Scale(world), 1.0f);
  EXPECT_TRUE(world.Touch().ignoreTouchIDs.empty()) << "forgotten when they ended";
  // One held off the showcase does not keep another from turning it.
  world.host.Touch().PushDown(2, {1300, 500});
  world.Frames(1);
  world.Swipe({400, 600}, {10, 0}, 5, 0);
  ExpectAngle(Yaw(world), -3.25f * kStep * skins_test::kRotateSpeed * 10 * 5);
}

// Two fingers (and more) on the showcase: moving the last one to come down scales it by the
// change of its distance to the first; moving the first only records where it is. For any
// finger ids, also 5 and above.
TEST(SkinsTouch, APinchScalesTheShowcaseWithinItsBounds) {
  struct Case {
    const char* name;
    std::vector<int> fingers;
  };
  const std::vector<Case> cases = {
      {"fingers 0 and 1", {0, 1}},     {"fingers 5 and 6", {5, 6}},  {"fingers 2 and 9", {2, 9}},
      {"fingers 3 and 200", {3, 200}}, {"three fingers", {0, 6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkinsWorld world;
    ASSERT_TRUE(world.LoadSkins());
    world.Frames(1);
    auto& touch = world.host.Touch();
    for (size_t i = 0; i < c.fingers.size(); ++i) touch.PushDown(c.fingers[i], {300.0f + 50 * i, 600});
    world.Frames(1);
    const int first = c.fingers.front(), last = c.fingers.back();
    engine::Vec2 lastAt{300.0f + 50 * (c.fingers.size() - 1), 600};
    // The first finger moves: only its position is kept.
    touch.PushMove(first, {250, 600});
    world.Frames(1);
    EXPECT_EQ(Scale(world), 1.0f);
    ExpectAngle(Yaw(world), 0);
    // The last one moves 20 px away from the first, one frame: the distance has grown by those
    // 20 px and the first finger's 50.
    lastAt.x += 20;
    touch.PushMove(last, lastAt);
    world.Frames(1);
    EXPECT_NEAR(Scale(world), 1 + kStep * 70 * skins_test::kZoomSlowDown, 1e-4f);
    ExpectAngle(Yaw(world), 0);
    // Far apart: the scale stops at maxZoom; close together: at minZoom.
    for (int i = 0; i < 40; ++i) {
      lastAt.x += 20;
      touch.PushMove(last, lastAt);
      world.Frames(1);
    }
    EXPECT_FLOAT_EQ(Scale(world), skins_test::kMaxZoom);
    for (int i = 0; i < 60; ++i) {
      lastAt.x -= 14;
      touch.PushMove(last, lastAt);
      world.Frames(1);
    }
    EXPECT_FLOAT_EQ(Scale(world), skins_test::kMinZoom);
    ExpectAngle(Yaw(world), 0);
    // Lifting all but the first: it turns the showcase again, without a jump.
    for (size_t i = 1; i < c.fingers.size(); ++i) touch.PushUp(c.fingers[i], {0, 0});
    world.Frames(1);
    touch.PushMove(first, {260, 600});
    world.Frames(1);
    ExpectAngle(Yaw(world), -3.25f * kStep * skins_test::kRotateSpeed * 10);
    EXPECT_FLOAT_EQ(Scale(world), skins_test::kMinZoom);
  }
}

// Lifting one of three fingers leaves the other two pinching from where they are: no jump.
TEST(SkinsTouch, LiftingOneOfThreeFingersDoesNotMakeTheScaleJump) {
  SkinsWorld world;
  ASSERT_TRUE(world.LoadSkins());
  world.Frames(1);
  auto& touch = world.host.Touch();
  touch.PushDown(0, {200, 600});
  touch.PushDown(1, {300, 600});
  touch.PushDown(2, {700, 600});
  world.Frames(1);
  touch.PushUp(2, {700, 600});
  world.Frames(1);
  touch.PushMove(1, {310, 600});
  world.Frames(1);
  EXPECT_NEAR(Scale(world), 1 + kStep * 10 * skins_test::kZoomSlowDown, 1e-4f);
}

TEST(SkinsTouch, ALockedSkinStopsTouchesAlsoThoseBegunBefore) {
  SkinsWorld world;
  ASSERT_TRUE(world.LoadSkins());
  world.Frames(1);
  auto& touch = world.host.Touch();
  touch.PushDown(0, {400, 600});
  world.Frames(1);
  touch.PushMove(0, {410, 600});
  world.Frames(1);
  const float turned = Yaw(world);
  ExpectAngle(turned, -3.25f * kStep * skins_test::kRotateSpeed * 10);
  // A locked skin comes on display (through a second finger on its button).
  world.Press(skins_test::ButtonPath(WeaponName::Deagle_, SkinType::Skin1_), 1);
  world.Frames(1);
  world.Lift(1);
  world.Frames(1);
  ASSERT_TRUE(world.LockedLook());
  ExpectAngle(Yaw(world), 0);  // the display was reset
  touch.PushMove(0, {500, 600});
  world.Frames(1);
  touch.PushUp(0, {500, 600});
  world.Frames(1);
  world.Swipe({400, 600}, {10, 0}, 5, 1);
  world.host.Touch().PushDown(2, {300, 600});
  world.host.Touch().PushDown(3, {400, 600});
  world.Frames(1);
  world.host.Touch().PushMove(3, {600, 600});
  world.Frames(1);
  ExpectAngle(Yaw(world), 0);
  EXPECT_EQ(Scale(world), 1.0f);
  EXPECT_TRUE(world.Touch().activeTouchIDs.empty());
}

// A touch the platform cancels (the app sent to the background) is over: the next one-finger
// swipe turns the showcase rather than pinching it with a finger that is gone.
TEST(SkinsTouch, ACancelledTouchLeavesNoFingerBehind) {
  SkinsWorld world;
  ASSERT_TRUE(world.LoadSkins());
  world.Frames(1);
  auto& touch = world.host.Touch();
  touch.PushDown(0, {400, 600});
  world.Frames(1);
  touch.PushCancel(0);
  world.Frames(1);
  EXPECT_TRUE(world.Touch().activeTouchIDs.empty());
  world.Swipe({400, 600}, {10, 0}, 5, 1);
  ExpectAngle(Yaw(world), -3.25f * kStep * skins_test::kRotateSpeed * 10 * 5);
  EXPECT_EQ(Scale(world), 1.0f);
}

TEST(SkinsTouch, ASensitivityThatIsNoNumberLeavesTheShowcaseStill) {
  SkinsWorld world;
  engine::LogCapture log;
  world.Prefs().SetFloat("Sensitivity", INFINITY);
  ASSERT_TRUE(world.LoadText("SkinsTest", skins_test::SceneText()));
  world.Frames(1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"Sensitivity\" holds inf"));
  world.Swipe({400, 600}, {10, 0}, 5);
  ExpectAngle(Yaw(world), 0);
}

// The camera's x for the canvas height: the canvas follows the screen's width (1920), so a
// 16:9, a 4:3 and a square screen make it 1080, 1440 and 1920 high.
TEST(SkinsCamera, TheCameraCentresTheShowcaseForTheCanvasHeight) {
  struct Case {
    int screenHeight;
    float x;
  };
  for (const Case& c : {Case{1080, -0.08924f}, Case{1440, 0.4f}, Case{1920, 1.32196f}}) {
    SCOPED_TRACE(c.screenHeight);
    SkinsWorld world;
    world.GetEngine().SetScreenSize(1920, c.screenHeight);
    ASSERT_TRUE(world.LoadSkins({}, {"Canvas:Canvas.scaleMode=FitScreen", "Canvas:Canvas.heightWeight=0"}));
    auto* centring = world.Find("Main Camera")->AddComponent<game::CamAdaptivePosition>();
    centring->mainCanvas = world.Get<engine::Canvas>("Canvas");
    world.Frames(1);  // its scene-start step, at the start of the next frame
    const engine::Vec3 at = world.Find("Main Camera")->Position();
    EXPECT_NEAR(at.x, c.x, 1e-4f);
    EXPECT_NEAR(centring->newCenter, c.x, 1e-4f);
    EXPECT_FLOAT_EQ(at.y, 0.2f) << "height and distance stay";
    EXPECT_FLOAT_EQ(at.z, -2.0f);
  }
}

}  // namespace
