// The walk out of spawn: a zombie turns to seek once it reaches its out-of-spawn point, and
// also when a crowd standing on that point keeps it from ever getting there.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/nav/NavAgent.h"
#include "game/arena/AIController.h"
#include "game/arena/SpawnManager.h"
#include "tests/game_arena/ArenaWorld.h"

namespace {

using arena_test::ArenaLayout;
using arena_test::ArenaWorld;
using game::AIController;

float FlatDistanceToPoint(const AIController& ai) {
  const engine::Vec3 at = ai.Model()->Position();
  const float dx = at.x - ai.goToX, dz = at.z - ai.goToZ;
  return std::sqrt(dx * dx + dz * dz);
}

// An arena of ArenaWorld's lawn with the given pools.
struct WalkOutArena {
  // Swings land on nobody (the player stands as after a continue), and no schedule ticks:
  // the zombies on stage are the ones the test lets in.
  bool Load(ArenaLayout layout) {
    layout.set.push_back("GameManager:SpawnManager.zombiesWaitTime=1000");
    layout.set.push_back("Player:PlayerHealthManager.currentAliveState=Dead");
    if (!world.LoadArena(layout)) return false;
    world.Frames(1);
    director = world.Get<game::SpawnManager>("GameManager");
    return director != nullptr;
  }
  std::vector<AIController*> ReleaseAll(int count) {
    std::vector<AIController*> released;
    for (int i = 0; i < count; ++i) {
      director->zombiesOnStage += 1;
      director->ReleaseZombie();
      released.push_back(director->zombieRelease->FindComponent<AIController>());
    }
    return released;
  }

  ArenaWorld world;
  game::SpawnManager* director = nullptr;
};

// The ordinary walk: alone on the lawn, each kind turns to seek at its point (within
// changePathDist of it, the agent's remaining path), not before and not elsewhere.
TEST(WalkOut, AZombieAloneTurnsToSeekAtItsPoint) {
  const struct {
    const char* kind;
    ArenaLayout layout;
  } cases[] = {{"Default", {1, 0, 0, {}}}, {"Runner", {0, 1, 0, {}}}, {"Crawler", {0, 0, 1, {}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    WalkOutArena arena;
    ASSERT_TRUE(arena.Load(c.layout));
    ArenaWorld& world = arena.world;
    AIController* ai = arena.ReleaseAll(1).front();
    float distanceAtTurn = -1;
    ASSERT_TRUE(world.RunUntil(
        [&] {
          if (ai->isOutOfSpawn) distanceAtTurn = FlatDistanceToPoint(*ai);
          return ai->isOutOfSpawn;
        },
        40.0f));
    EXPECT_LE(distanceAtTurn, ai->changePathDist + 0.1f);
    EXPECT_TRUE(ai->RetargetingRunning());
  }
}

// Sixteen walkers whose out-of-spawn points all lie under the player: the first ones stop
// round the player at their stopping distance and stand on everybody else's point. Those
// behind stand still with a complete path a few metres long, and never come within
// changePathDist; their stalled path ends the walk out, and every one seeks.
TEST(WalkOut, ACrowdStandingOnTheirPointsLetsEveryZombieTurnToSeek) {
  WalkOutArena arena;
  ASSERT_TRUE(arena.Load({16, 0, 0, {}}));
  ArenaWorld& world = arena.world;
  for (int i = 1; i <= 16; ++i) {
    auto* ai = world.Get<AIController>("Zombies/Default (" + std::to_string(i) + ")");
    ai->minHorizontal = ai->maxHorizontal = 0;
    ai->minVerticalZ = ai->maxVerticalZ = 1;
  }
  const std::vector<AIController*> crowd = arena.ReleaseAll(16);
  const auto allOut = [&] {
    for (const AIController* ai : crowd)
      if (!ai->isOutOfSpawn) return false;
    return true;
  };
  ASSERT_TRUE(world.RunUntil(allOut, 60.0f));
  world.Run(10.0f);
  int standingOff = 0;
  for (const AIController* ai : crowd) {
    EXPECT_TRUE(ai->RetargetingRunning());
    if (FlatDistanceToPoint(*ai) > ai->changePathDist + 0.5f) ++standingOff;
  }
  // The crowd really covers the point: some stand well beyond the old rule's reach of it.
  EXPECT_GT(standingOff, 0);
}

}  // namespace
