// The player's per-frame path allocates nothing once its lists have grown: fingers swiping
// and holding the joystick, the aim assist pulling the view and logging its angles.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Log.h"
#include "tests/game_player/PlayerWorld.h"
#include "tests/support/AllocationCounter.h"


namespace {

using engine::Vec2;
using player_test::kJoystick;
using player_test::PlayerWorld;
using player_test::RangeLayout;

TEST(SteadyFrames, ThePlayersControlsAllocateNothing) {
  if (!testing_support::CountsAllocations()) GTEST_SKIP() << "allocations are not counted under the address sanitizer";
  PlayerWorld world;
  ASSERT_TRUE(world.LoadRange(RangeLayout{{{"Z0", {0.5f, 0.75f, 10}}, {"Z1", {-3, 0, 12}}}, false, {}}));
  game::PlayerLook* look = world.Look();
  game::AimAssist* assist = world.Assist();
  game::PlayerMove* mover = world.Mover();
  game::MoveCrosshair* crosshair = world.Crosshair();

  world.Down(1, kJoystick);
  world.Move(1, kJoystick + Vec2(60, 30));  // held pushed: the crosshair moves every frame
  world.Down(0, {900, 400});
  world.Down(7, {1200, 600});
  auto swipe = [&](int frame) {
    const float x = static_cast<float>(frame % 40) * 3.0f;
    world.host.Touch().PushMove(0, Vec2(900 + x, 400 + x));
    world.host.Touch().PushMove(7, Vec2(1200 - x, 600 + x));
  };
  for (int i = 0; i < 30; ++i) {
    swipe(i);
    world.Frames(1);
  }
  ASSERT_NE(assist->activeTarget.Get(), nullptr) << "the assist pulls in the measured frames";

  engine::Log::Main().SetStderr(false);  // its angle lines, each frame
  const long before = testing_support::AllocationCount();
  for (int i = 30; i < 90; ++i) {
    swipe(i);
    world.Frames(1);
  }
  const long allocations = testing_support::AllocationCount() - before;
  engine::Log::Main().SetStderr(true);
  EXPECT_EQ(allocations, 0);
  // And every part of the path was at work.
  EXPECT_NE(look->swipeMovement, Vec2(0, 0));
  EXPECT_NE(mover->verticalTouchDelta, 0.0f);
  EXPECT_NE(crosshair->move, engine::Vec3(0, 0, 0));
  EXPECT_NE(assist->activeTarget.Get(), nullptr);
}

}  // namespace
