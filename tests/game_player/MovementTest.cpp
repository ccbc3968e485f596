// Player movement: vertical swipes outside the interface move the player along z, by
// moveSpeed × pixels × the frame step, within [-2, 20]; PlayerMoveJoyStick's rectangle
// holds whatever happens.

#include <gtest/gtest.h>

#include <string>

#include "tests/game_player/PlayerWorld.h"

namespace {

using engine::Vec2;
using player_test::kButton;
using player_test::kFireButton;
using player_test::kJoystick;
using player_test::PlayerWorld;

constexpr float kFrame = 0.02f;

class SwipeMovement : public ::testing::Test {
 protected:
  bool Load(PlayerWorld& w) { return w.LoadRange(); }
  static void PlaceAtZ(PlayerWorld& w, float z) {
    engine::SceneObject* player = w.Find("Player");
    const engine::Vec3 p = player->Position();
    player->SetPosition({p.x, p.y, z});
  }
  static float Z(PlayerWorld& w) { return w.Find("Player")->Position().z; }
  // A finger put down at `from` in one frame and moved by `dy` pixels in the next, frames of 0.02 s.
  static void Swipe(PlayerWorld& w, Vec2 from, float dy) {
    w.host.Touch().PushDown(0, from);
    w.Frames(1, kFrame);
    w.host.Touch().PushMove(0, from + Vec2(0, dy));
    w.Frames(1, kFrame);
  }
};

TEST_F(SwipeMovement, ASwipeMovesByMoveSpeedPixelsAndStepWithinTheLimits) {
  struct Case {
    const char* what;
    float fromZ;
    float dy;
    float toZ;
  };
  // moveSpeed 0.5: 100 pixels in a frame of 0.02 s are one unit.
  const Case cases[] = {
      {"up, one unit", 0, 100, 1},
      {"down, one unit", 0, -100, -1},
      {"up against the front limit", 19.5f, 100, 20},
      {"down against the back limit", 0, -300, -2},
      {"pushed behind the back limit, up", -3, 50, -2.5f},
      {"pushed behind the back limit, down", -3, -50, -3},
      {"beyond the front limit, down", 21, -25, 20.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerWorld w;
    ASSERT_TRUE(Load(w));
    PlaceAtZ(w, c.fromZ);
    Swipe(w, {960, 300}, c.dy);
    EXPECT_NEAR(Z(w), c.toZ, 1e-5f);
    EXPECT_NEAR(w.Mover()->verticalTouchDelta, c.dy, 1e-5f);
  }
}

TEST_F(SwipeMovement, ASwipeBegunOnTheInterfaceNeverMovesThePlayer) {
  struct Case {
    const char* what;
    Vec2 start;
  };
  for (const Case& c :
       {Case{"the joystick", kJoystick}, Case{"a button", kButton}, Case{"the fire button", kFireButton}}) {
    SCOPED_TRACE(c.what);
    PlayerWorld w;
    ASSERT_TRUE(Load(w));
    w.Down(0, c.start);
    w.Move(0, {960, 500});  // off the interface
    w.Move(0, {960, 900});
    EXPECT_EQ(Z(w), 0.0f);
    EXPECT_EQ(w.Mover()->ignoreTouchIDs, (std::vector<int>{0}));
    w.Up(0, {960, 900});
    EXPECT_TRUE(w.Mover()->ignoreTouchIDs.empty());
  }
}

TEST_F(SwipeMovement, OnlyTheLastFingerBegunInTheWorldMovesThePlayer) {
  PlayerWorld w;
  ASSERT_TRUE(Load(w));
  w.host.Touch().PushDown(0, {600, 300});
  w.Frames(1, kFrame);
  w.host.Touch().PushDown(1, {1200, 300});
  w.Frames(1, kFrame);
  w.host.Touch().PushMove(0, {600, 400});
  w.Frames(1, kFrame);
  EXPECT_EQ(Z(w), 0.0f);
  w.host.Touch().PushMove(1, {1200, 400});
  w.Frames(1, kFrame);
  EXPECT_NEAR(Z(w), 1.0f, 1e-5f);
}

TEST_F(SwipeMovement, WhilePausedSwipesDoNotMoveButTheRectangleStillHolds) {
  PlayerWorld w;
  ASSERT_TRUE(Load(w));
  w.engine().SetTimeScale(0);
  Swipe(w, {960, 300}, 200);
  EXPECT_EQ(Z(w), 0.0f);
  PlaceAtZ(w, 35);  // beyond the rectangle's front edge, 30
  w.Frames(1, kFrame);
  EXPECT_EQ(Z(w), 30.0f);
}

}  // namespace
