// A held full-automatic gun firing every frame allocates nothing once it is firing: the aim,
// the fire checks, the shot's ray and damage, the kick, the flashes, the counters, the loop.
// Heap allocations are counted by replacing the global operator new in this test program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "game/progression/StatTracker.h"
#include "tests/game_arsenal/ArsenalWorld.h"

namespace {
std::size_t g_allocations = 0;
[[gnu::noinline]] void RawFree(void* p) noexcept {
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++g_allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
void operator delete(void* p) noexcept {
  RawFree(p);
}
void operator delete[](void* p) noexcept {
  RawFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
  RawFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  RawFree(p);
}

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
  const std::size_t before = g_allocations;
  world.Frames(120);
  const std::size_t allocations = g_allocations - before;
  EXPECT_EQ(stats->totalShotsFired - shots, 120) << "a shot every frame";
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
