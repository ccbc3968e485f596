// The player's per-frame path allocates nothing once its lists have grown: fingers swiping
// and holding the joystick, the aim assist pulling the view and logging its angles.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Log.h"
#include "tests/game_player/PlayerWorld.h"

// Counts the allocations of this test program while asked to (not under the address
// sanitizer, which keeps the allocation functions to itself).
#if defined(__SANITIZE_ADDRESS__)
#define BACKLINE_COUNTS_ALLOCATIONS 0
#else
#define BACKLINE_COUNTS_ALLOCATIONS 1
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

#if BACKLINE_COUNTS_ALLOCATIONS
void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
// GCC takes the free of a replaced operator new's memory for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop
#endif

namespace {

using engine::Vec2;
using player_test::kJoystick;
using player_test::PlayerWorld;
using player_test::RangeLayout;

TEST(SteadyFrames, ThePlayersControlsAllocateNothing) {
  if (!BACKLINE_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under the address sanitizer";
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
  allocations = 0;
  counting = true;
  for (int i = 30; i < 90; ++i) {
    swipe(i);
    world.Frames(1);
  }
  counting = false;
  engine::Log::Main().SetStderr(true);
  EXPECT_EQ(allocations.load(), 0);
  // And every part of the path was at work.
  EXPECT_NE(look->swipeMovement, Vec2(0, 0));
  EXPECT_NE(mover->verticalTouchDelta, 0.0f);
  EXPECT_NE(crosshair->move, engine::Vec3(0, 0, 0));
  EXPECT_NE(assist->activeTarget.Get(), nullptr);
}

}  // namespace
