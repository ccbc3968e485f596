// The spawn director: the stage target curve, the type drift, the weighted draw, the
// release pass with its fallback, the dead counted on stage, KillAll and the power-up period.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "game/arena/AIController.h"
#include "game/arena/HealthManager.h"
#include "game/arena/SpawnManager.h"
#include "game/progression/ProgressionManager.h"
#include "game/progression/WealthManager.h"
#include "tests/game_arena/ArenaWorld.h"

namespace {

using arena_test::ArenaLayout;
using arena_test::ArenaWorld;
using game::AliveState;
using game::SpawnManager;

SpawnManager& Director(ArenaWorld& world) {
  return *world.Get<SpawnManager>("GameManager");
}

// Index 0 is Default and index 2 Crawler, the same order as the probabilities and the layout's
// counts. The sizes become ints so that they compare directly with the tables.
std::array<int, 3> Sizes(const std::array<SpawnManager::ObjectList*, 3>& lists) {
  return {static_cast<int>(lists[0]->size()), static_cast<int>(lists[1]->size()),
          static_cast<int>(lists[2]->size())};
}

int ActiveZombies(ArenaWorld& world) {
  int active = 0;
  engine::SceneObject* zombies = world.Find("Zombies");
  for (size_t i = 0; i < zombies->ChildCount(); ++i) active += zombies->Child(i)->ActiveSelf() ? 1 : 0;
  return active;
}

// --- the stage target ---------------------------------------------------------------------

TEST(StageTarget, FollowsTheWorkedTable) {
  ArenaWorld world;
  ASSERT_TRUE(world.LoadArena({}));
  SpawnManager& director = Director(world);
  // A total well above the table's largest target, 144, keeps the clamp to the existing zombies
  // out of this test.
  director.totalZombies = 1000;
  struct Row {
    float spawnRate;
    std::array<int, 6> expected;
  };
  const std::array<int, 6> ticks = {1, 10, 20, 50, 100, 200};
  // The rows fit 3 + tick^spawnRate / 20, rounded down. For rate 1.5 at tick 100: 100^1.5 = 1000,
  // 1000 / 20 = 50, and 3 more makes 53. At rate 1 and tick 50 it is 3 + 2.5, which gives 5.
  const Row rows[] = {
      {1.0f, {3, 3, 4, 5, 8, 13}},
      {1.2f, {3, 3, 4, 8, 15, 31}},
      {1.5f, {3, 4, 7, 20, 53, 144}},
  };
  for (const Row& row : rows) {
    for (size_t i = 0; i < ticks.size(); ++i) {
      director.spawnRate = row.spawnRate;
      director.callNumber = ticks[i];
      director.UpdateZombiesOnStage();
      EXPECT_EQ(director.zombiesOnStage, row.expected[i])
          << "spawnRate " << row.spawnRate << ", tick " << ticks[i];
    }
  }
}

TEST(StageTarget, IsClampedToTheZombiesThereAre) {
  ArenaWorld world;
  ASSERT_TRUE(world.LoadArena({1, 1, 0, {"GameManager:SpawnManager.spawnRate=1.5"}}));
  SpawnManager& director = Director(world);
  EXPECT_EQ(director.totalZombies, 2);
  // Rate 1.5 at tick 200 would ask for 144, as in the table above, but only two zombies exist.
  director.callNumber = 200;
  director.UpdateZombiesOnStage();
  EXPECT_EQ(director.zombiesOnStage, 2);
  // The stage then holds every zombie.
  director.ReleaseZombie();
  // The shares are still {1, 0, 0}, so the first draw takes the Default zombie; the second finds
  // that pool empty and falls back to the next type, which fills the stage.
  EXPECT_EQ(Sizes(director.onStageZombies), (std::array<int, 3>{1, 1, 0}));
  EXPECT_EQ(Sizes(director.backStageZombies), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(ActiveZombies(world), 2);
}

// --- the type drift -----------------------------------------------------------------------

TEST(TypeDrift, MovesFromDefaultTowardsTheOthersAndFreezesFromTick180) {
  ArenaWorld world;
  ASSERT_TRUE(world.LoadArena({}));
  SpawnManager& director = Director(world);
  ASSERT_EQ(director.zombieTypeSpawnProbs, (std::vector<float>{1, 0, 0}));
  struct Row {
    int tick;
    float defaultShare;
    float tolerance;
  };
  // The values fit a Default share that loses 0.04 / tick at each tick: 1 - 0.04 = 0.96, then 0.96
  // - 0.02 = 0.94. The loss is split evenly between the other two types, so the sum stays 1. The
  // later rows are rounded and get a wider tolerance.
  const Row rows[] = {{1, 0.96f, 1e-6f}, {2, 0.94f, 1e-6f}, {10, 0.883f, 5e-4f}, {179, 0.769f, 5e-4f}};
  std::vector<float> at179;
  size_t next = 0;
  // UpdateTypeProbs changes the shares in place, so the ticks have to run in order from 1 without
  // gaps. The index next walks through the rows, which must therefore be sorted by tick.
  for (int tick = 1; tick <= 260; ++tick) {
    director.callNumber = tick;
    director.UpdateTypeProbs();
    const auto& p = director.zombieTypeSpawnProbs;
    EXPECT_FLOAT_EQ(p[1], p[2]) << "tick " << tick;
    EXPECT_NEAR(p[0] + p[1] + p[2], 1.0f, 1e-5f) << "tick " << tick;
    if (next < std::size(rows) && rows[next].tick == tick) {
      EXPECT_NEAR(p[0], rows[next].defaultShare, rows[next].tolerance) << "tick " << tick;
      ++next;
    }
    if (tick == 179) at179 = p;
    if (tick >= 180) {
      EXPECT_EQ(p, at179) << "tick " << tick << " changed the frozen distribution";
    }
  }
}

TEST(TypeDrift, ALargeDecayStopsDefaultZombiesForGood) {
  ArenaWorld world;
  // Above about 0.173 the Default share falls below 0 before tick 180; with 0.2 near tick 83.
  ASSERT_TRUE(world.LoadArena({8, 8, 8, {"GameManager:SpawnManager.typeDecay=0.2"}}));
  SpawnManager& director = Director(world);
  int crossed = 0;
  // With decay 0.2 the share after tick n is 1 - 0.2 * (1 + 1/2 + ... + 1/n). It drops below 0
  // once the bracket passes 5, at n = 83, and the bounds of 70 and 100 leave room around that. The
  // loop ends at the crossing, so the draws below use the first negative share.
  for (int tick = 1; tick < 180 && crossed == 0; ++tick) {
    director.callNumber = tick;
    director.UpdateTypeProbs();
    if (director.zombieTypeSpawnProbs[0] < 0) crossed = tick;
  }
  EXPECT_GT(crossed, 70);
  EXPECT_LT(crossed, 100);
  // A draw is not below 0, so a negative first entry cannot reach it and index 0 is not answered.
  for (int i = 0; i < 2000; ++i) EXPECT_NE(director.ChooseRand(director.zombieTypeSpawnProbs), 0);
}

// --- the weighted draw --------------------------------------------------------------------

TEST(WeightedDraw, AnswersTheFirstIndexReachingTheDrawAndTheLastWhenNoneDoes) {
  ArenaWorld world;
  ASSERT_TRUE(world.LoadArena({}));
  SpawnManager& director = Director(world);
  struct Row {
    std::vector<float> probabilities;
    std::array<double, 3> shares;
  };
  // The entries are summed from the left until the sum reaches the draw. With three times 0.2, a
  // draw of 0.3 is reached at 0.4, which is index 1; a draw of 0.8 is above the full sum of 0.6
  // and goes to index 2, whose share becomes 0.2 + 0.4 = 0.6.
  const Row rows[] = {
      {{1, 0, 0}, {1, 0, 0}},
      {{0.5f, 0.25f, 0.25f}, {0.5, 0.25, 0.25}},
      // Entries that fall short of 1: every draw above their sum goes to the last index.
      {{0.2f, 0.2f, 0.2f}, {0.2, 0.2, 0.6}},
  };
  // With 20000 draws the standard deviation of a share is at most about 0.0035. The tolerance of
  // 0.015 is more than four times that, so a failure by chance is rare.
  constexpr int kDraws = 20000;
  for (const Row& row : rows) {
    std::array<int, 3> counts{};
    for (int i = 0; i < kDraws; ++i) ++counts[static_cast<size_t>(director.ChooseRand(row.probabilities))];
    for (size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(counts[k] / double(kDraws), row.shares[k], 0.015)
          << "index " << k << " of {" << row.probabilities[0] << ", " << row.probabilities[1] << ", "
          << row.probabilities[2] << "}";
    EXPECT_GE(director.randUnifCR, 0.0f);
    EXPECT_LE(director.randUnifCR, 1.0f);
  }
}

// --- the release pass ---------------------------------------------------------------------

TEST(ReleasePass, SceneStartReleasesNothingAndTheFirstTickThreeFromTheDriftedMix) {
  ArenaWorld world;
  ASSERT_TRUE(world.LoadArena({16, 8, 8, {}}));
  SpawnManager& director = Director(world);
  world.Frames(1);
  EXPECT_EQ(director.totalZombies, 32);
  EXPECT_EQ(director.zombiesOnStage, 0);
  EXPECT_EQ(ActiveZombies(world), 0);
  EXPECT_EQ(Sizes(director.backStageZombies), (std::array<int, 3>{16, 8, 8}));
  ASSERT_EQ(director.zombieHealths.size(), 32u);
  EXPECT_EQ(director.zombieHealths.front()->Object().Name(), "Default (1)");
  EXPECT_EQ(director.zombieHealths.back()->Object().Name(), "Crawler (8)");

  // Stops just short of the first tick; the frame run above counts towards the 3 seconds too.
  world.Run(2.9f);
  EXPECT_EQ(director.callNumber, 0);
  world.Run(0.2f);  // the first tick, 3 s in
  EXPECT_EQ(director.callNumber, 1);
  EXPECT_EQ(director.zombieTypeSpawnProbs, (std::vector<float>{0.96f, 0.02f, 0.02f}));
  EXPECT_EQ(director.zombiesOnStage, 3);
  const auto onStage = Sizes(director.onStageZombies);
  // Which types come out is random, so only the sum is fixed. Each pool holds more than three
  // zombies, so no draw can find one empty and end the pass early.
  EXPECT_EQ(onStage[0] + onStage[1] + onStage[2], 3);
  EXPECT_EQ(ActiveZombies(world), 3);
  const auto backStage = Sizes(director.backStageZombies);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(onStage[k] + backStage[k], (std::array<int, 3>{16, 8, 8})[k]);
  EXPECT_TRUE(director.zombieRelease.Get() != nullptr && director.zombieRelease->ActiveSelf());
}

TEST(ReleasePass, AnEmptyDrawnPoolLetsOneZombieOfTheFirstTypeThatHasAnyInAndEndsThePass) {
  struct Row {
    const char* what;
    std::array<int, 3> pools;
    std::vector<float> probabilities;
    std::array<int, 3> onStage;
  };
  // An empty drawn pool ends the pass, so the target of 3 is not met in any row. In the second row
  // the first draw takes the only Default; the next finds none, skips the empty middle pool and
  // lets one Crawler in, giving {1, 0, 1}. In the third row Crawler is empty, so one zombie comes
  // from Default, the first type that has any.
  const Row rows[] = {
      {"every draw is Default, whose pool is empty", {0, 2, 3}, {1, 0, 0}, {0, 1, 0}},
      {"the second draw finds Default empty", {1, 0, 3}, {1, 0, 0}, {1, 0, 1}},
      {"every draw is Crawler, whose pool is empty", {3, 3, 0}, {0, 0, 1}, {1, 0, 0}},
      {"no pool holds any zombie", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ArenaWorld world;
    ASSERT_TRUE(world.LoadArena({row.pools[0], row.pools[1], row.pools[2], {}}));
    world.Frames(1);
    SpawnManager& director = Director(world);
    director.zombieTypeSpawnProbs = row.probabilities;
    director.zombiesOnStage = 3;
    director.ReleaseZombie();
    EXPECT_EQ(Sizes(director.onStageZombies), row.onStage);
    for (size_t k = 0; k < 3; ++k)
      EXPECT_EQ(static_cast<int>(director.backStageZombies[k]->size()), row.pools[k] - row.onStage[k]);
    EXPECT_EQ(ActiveZombies(world), row.onStage[0] + row.onStage[1] + row.onStage[2]);
  }
}

TEST(ReleasePass, ADeadZombieCountsOnStageUntilItsReturn) {
  ArenaWorld world;
  ASSERT_TRUE(world.LoadArena({6, 0, 0, {}}));
  world.Frames(1);
  SpawnManager& director = Director(world);
  director.zombiesOnStage = 3;
  director.ReleaseZombie();
  ASSERT_EQ(Sizes(director.onStageZombies)[0], 3);
  engine::SceneObject* victim = (*director.onStageZombies[0])[1].Get();
  victim->FindComponent<game::HealthManager>()->DealDamage(100);

  // The whole test stays below 3 seconds, so no tick of the director's own adds a release between
  // the ones made by hand.
  world.Run(1.9f);
  director.ReleaseZombie();  // a tick within two seconds of the kill
  EXPECT_EQ(Sizes(director.onStageZombies)[0], 3);
  EXPECT_EQ(ActiveZombies(world), 3);
  EXPECT_TRUE(victim->ActiveSelf());

  world.Run(0.2f);  // the return
  EXPECT_FALSE(victim->ActiveSelf());
  EXPECT_EQ(Sizes(director.onStageZombies)[0], 2);
  EXPECT_EQ(Sizes(director.backStageZombies)[0], 4);
  director.ReleaseZombie();
  EXPECT_EQ(Sizes(director.onStageZombies)[0], 3);
}

// --- KillAll ------------------------------------------------------------------------------

TEST(KillAll, KillsOnlyLivingActiveZombiesOnStageAndPaysEachOnce) {
  ArenaWorld world;
  ASSERT_TRUE(world.LoadArena({5, 0, 0, {}}));
  world.Frames(1);
  SpawnManager& director = Director(world);
  auto& wealth = *world.Get<game::WealthManager>("GameManager");
  auto& progression = *world.Get<game::ProgressionManager>("GameManager");
  director.zombiesOnStage = 4;
  director.ReleaseZombie();
  ASSERT_EQ(Sizes(director.onStageZombies)[0], 4);
  auto health = [&](size_t i) {
    return (*director.onStageZombies[0])[i]->FindComponent<game::HealthManager>();
  };
  game::HealthManager* alive1 = health(0);
  game::HealthManager* dead = health(1);
  game::HealthManager* inactive = health(2);
  game::HealthManager* alive2 = health(3);
  game::HealthManager* pooled = (*director.backStageZombies[0])[0]->FindComponent<game::HealthManager>();
  dead->DealDamage(100);
  // Switched off but still in the stage list, so KillAll has to look at the active flag as well as
  // the list.
  inactive->Object().SetActive(false);
  ASSERT_EQ(wealth.PlayerPoints(), 10);

  director.KillAll();
  EXPECT_EQ(alive1->currentAliveState, AliveState::Dead);
  EXPECT_EQ(alive2->currentAliveState, AliveState::Dead);
  EXPECT_EQ(dead->currentHP, 0) << "a dead zombie is not hit again";
  EXPECT_EQ(inactive->currentAliveState, AliveState::Alive);
  EXPECT_EQ(inactive->currentHP, 100);
  EXPECT_EQ(pooled->currentAliveState, AliveState::Alive);
  EXPECT_EQ(pooled->currentHP, 100);
  // 10 for the zombie killed beforehand plus 10 for each of the two living ones; the inactive and
  // the pooled zombie pay nothing.
  EXPECT_EQ(wealth.PlayerPoints(), 30);
  EXPECT_EQ(progression.totalKillCount, 3);
  // The ordinary death: each returns to its pool two seconds later.
  world.Run(2.1f);
  EXPECT_FALSE(alive1->Object().ActiveSelf());
  EXPECT_EQ(alive1->currentAliveState, AliveState::Alive);
}

// --- the power-up schedule ----------------------------------------------------------------

TEST(PowerUpSchedule, TriesOnePeriodApartAndSkipsWhenEveryBoxIsOut) {
  ArenaWorld world;
  // A box of the pool: here a bare object, inactive from the start.
  ArenaLayout layout{
      1,
      0,
      0,
      {"GameManager:SpawnManager.powerUpMinWaitTime=4", "GameManager:SpawnManager.powerUpMaxWaitTime=4",
       "GameManager:SpawnManager.backStagePowerUpList=[\"Box\"]"}};
  std::string text = ArenaWorld::ArenaText(layout);
  // The box is written in before the last ']', so it becomes one more object of the scene's list,
  // and the pool entry above can refer to it by name.
  text.insert(text.rfind(']'), R"(, {"name": "Box", "active": false})");
  world.library.AddSceneText("BoxArena", text);
  ASSERT_TRUE(world.Load("BoxArena", layout.set));
  SpawnManager& director = Director(world);
  engine::SceneObject* box = world.Find("Box");
  // Equal shortest and longest waits fix the period at 4 seconds: nothing is out at 3.9, the box
  // is out at 4.1, and the later run to 8.1 covers the second attempt at 8.
  world.Run(3.9f);
  EXPECT_FALSE(box->ActiveSelf());
  world.Run(0.2f);
  EXPECT_TRUE(box->ActiveSelf());
  EXPECT_TRUE(director.backStagePowerUpList.empty());
  ASSERT_EQ(director.onStagePowerUpList.size(), 1u);
  EXPECT_EQ(director.powerUpRelease.Get(), box);
  // The next attempt finds the pool empty and releases nothing.
  world.Run(4.0f);
  EXPECT_EQ(director.onStagePowerUpList.size(), 1u);
}

}  // namespace
