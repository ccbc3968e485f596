// Crosshair steering: the joystick (or, in the window, the aim keys) moves the crosshair and
// its return point together, at moveSpeed a second at full deflection, and stops both at
// half the screen.

#include <gtest/gtest.h>

#include <string>

#include "engine/input/KeyActions.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "tests/game_player/PlayerWorld.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using player_test::kJoystick;
using player_test::PlayerWorld;

constexpr float kStep = PlayerWorld::kStep;
constexpr float kSpeed = 600;  // the range's moveSpeed

class CrosshairSteering : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.LoadRange());
    crosshair = world.Crosshair();
    rect = world.Get<engine::UiRect>("Canvas/Crosshair");
  }
  Vec2 At() const { return rect->anchoredPosition; }

  engine::KeyActions keys;  // outlives the world, which may be told of it
  PlayerWorld world;
  game::MoveCrosshair* crosshair = nullptr;
  engine::UiRect* rect = nullptr;
};

TEST_F(CrosshairSteering, AtRestNothingMovesAndAKickStaysWhereItPutTheCrosshair) {
  world.Frames(30);
  EXPECT_EQ(At(), Vec2(0, 0));
  EXPECT_EQ(crosshair->returnPoint, Vec3(0, 0, 0));

  rect->anchoredPosition = {4, 26};  // a gun kick pushes the crosshair away
  world.Frames(5);
  EXPECT_EQ(At(), Vec2(4, 26));
  EXPECT_EQ(crosshair->returnPoint, Vec3(0, 0, 0)) << "the return point moves only with the joystick";

  // Pushed half right, both move by the same amount.
  world.Down(0, kJoystick + Vec2(75, 0));
  world.Frames(9);
  EXPECT_NEAR(At().x, 4 + 10 * 0.5f * kSpeed * kStep, 1e-3f);
  EXPECT_NEAR(crosshair->returnPoint.x, 10 * 0.5f * kSpeed * kStep, 1e-3f);
  EXPECT_EQ(At().y, 26.0f);
  EXPECT_EQ(crosshair->returnPoint.y, 0.0f);
}

TEST_F(CrosshairSteering, PushedFullyTheCrosshairStopsAtHalfTheScreen) {
  struct Case {
    const char* what;
    Vec2 push;  // dragged from the joystick's centre, pixels (its radius is 150)
    Vec2 stop;
  };
  const Case cases[] = {
      {"right, dragged beyond the joystick", {400, 0}, {960, 0}},
      {"left", {-150, 0}, {-960, 0}},
      {"up", {0, 150}, {0, 540}},
      {"down and left", {-150, -150}, {-960, -540}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerWorld fresh;
    ASSERT_TRUE(fresh.LoadRange());
    fresh.Down(0, kJoystick);
    fresh.Move(0, kJoystick + c.push);
    fresh.Frames(300);
    const Vec2 at = fresh.Get<engine::UiRect>("Canvas/Crosshair")->anchoredPosition;
    const Vec3 back = fresh.Crosshair()->returnPoint;
    EXPECT_EQ(at, c.stop);
    EXPECT_EQ(Vec2(back.x, back.y), c.stop);
    fresh.Up(0, kJoystick + c.push);
    fresh.Frames(5);
    EXPECT_EQ(fresh.Get<engine::UiRect>("Canvas/Crosshair")->anchoredPosition, c.stop)
        << "it stays when let go";
  }
}

TEST_F(CrosshairSteering, TheLimitsFollowAResizedScreen) {
  world.engine().SetScreenSize(1280, 720);
  world.Down(0, kJoystick + Vec2(150, 0));
  world.Frames(300);
  EXPECT_EQ(crosshair->maxHorizontal, 640.0f);
  EXPECT_EQ(crosshair->maxVertical, 360.0f);
  EXPECT_EQ(At().x, 640.0f);
}

TEST_F(CrosshairSteering, TheAimKeysSteerWhileTheJoystickRests) {
  std::string error;
  ASSERT_TRUE(engine::LoadKeyBindings(BACKLINE_CONTENT_DIR "/input/bindings.json", keys, error)) << error;
  world.engine().SetService<engine::KeyActions>(&keys);
  keys.BeginFrame();
  keys.KeyDown("Right");
  keys.KeyDown("W");
  world.Frames(10);
  EXPECT_NEAR(At().x, 10 * kSpeed * kStep, 1e-3f);
  EXPECT_NEAR(At().y, 10 * kSpeed * kStep, 1e-3f);
  EXPECT_NEAR(crosshair->returnPoint.x, At().x, 1e-4f);

  // The joystick, once pushed, has the say.
  const Vec2 before = At();
  world.Down(0, kJoystick + Vec2(-150, 0));
  world.Frames(9);
  EXPECT_NEAR(At().x, before.x - 10 * kSpeed * kStep, 1e-3f);
  EXPECT_EQ(At().y, before.y);
  world.engine().SetService<engine::KeyActions>(nullptr);
}

}  // namespace
