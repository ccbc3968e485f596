// A zombie's navigation and attack: out of its spawn area, seeking the player, the swing and
// its harmful window, the return to a spawn point and its pool, the speed-up, and the waits
// that stand still while the game is paused.

#include <gtest/gtest.h>

#include <set>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "game/arena/AIController.h"
#include "game/arena/HealthManager.h"
#include "game/arena/PlayerHealthManager.h"
#include "game/arena/SpawnManager.h"
#include "game/arena/ZombieAttack.h"
#include "tests/game_arena/ArenaWorld.h"

namespace {

using arena_test::ArenaLayout;
using arena_test::ArenaWorld;
using game::AIController;
using game::AliveState;

// An arena with a few Default zombies; Release() lets the first one in.
class Zombie : public ::testing::Test {
 protected:
  // The layout is taken by value because the schedule override is appended to whatever settings
  // the test passed. Call this before Release(), which goes through director.
  void Load(ArenaLayout layout = {3, 0, 0, {}}) {
    // No schedule ticks during these tests: zombies enter when the test lets them.
    layout.set.push_back("GameManager:SpawnManager.zombiesWaitTime=1000");
    ASSERT_TRUE(world.LoadArena(layout));
    world.Frames(1);
    director = world.Get<game::SpawnManager>("GameManager");
  }
  // Raises the number wanted on stage by one before asking, so a second call can let in another
  // zombie while the first is still out. The result is null when the director's release handle is
  // empty.
  AIController* Release() {
    director->zombiesOnStage += 1;
    director->ReleaseZombie();
    engine::SceneObject* zombie = director->zombieRelease.Get();
    return zombie != nullptr ? zombie->FindComponent<AIController>() : nullptr;
  }
  // 100 is the full health a reset zombie is given back, so one call is enough to kill it.
  void Kill(AIController* ai) { ai->Health()->DealDamage(100); }
  // Looks through the engine's whole routine list and counts the unfinished ones owned by this
  // AIController, which is how a re-targeting routine started twice would show up.
  int Routines(const AIController* ai) const {
    int count = 0;
    for (const auto& r : world.engine.Routines())
      if (r.owner.Get() == ai && !r.finished) ++count;
    return count;
  }
  // The lists hold handles to scene objects while the tests hold the component, so the match is
  // made on the address of the object that carries it.
  bool InList(const game::SpawnManager::ObjectList& list, const AIController* ai) const {
    for (const auto& h : list)
      if (h.Get() == &ai->Object()) return true;
    return false;
  }

  // The director belongs to this world and is only borrowed by the pointer below. GoogleTest
  // builds a new fixture for each test, so no zombie carries over.
  ArenaWorld world;
  game::SpawnManager* director = nullptr;
};

TEST_F(Zombie, WalksOutOfItsSpawnAreaSeeksThePlayerAndPushesThemBack) {
  Load();
  engine::LogCapture log;
  AIController* ai = Release();
  ASSERT_NE(ai, nullptr);
  EXPECT_EQ(ai->Model()->Position(), ai->Object().Position())
      << "a first release starts where the scene placed it";
  // The out-of-spawn point is already drawn when the release returns, inside the zombie's own
  // bounds.
  EXPECT_GE(ai->goToX, ai->minHorizontal);
  EXPECT_LE(ai->goToX, ai->maxHorizontal);
  EXPECT_GE(ai->goToZ, ai->minVerticalZ);
  EXPECT_LE(ai->goToZ, ai->maxVerticalZ);
  EXPECT_FALSE(ai->Agent()->autoBraking);

  // Leaving spawn: it walks to the out-of-spawn point, then turns to the player.
  ASSERT_TRUE(world.RunUntil([&] { return ai->isOutOfSpawn; }, 20));
  const engine::Vec3 turned = ai->Model()->Position();
  // The goal has only x and z, so height is dropped on both sides. The half unit is slack on top
  // of changePathDist.
  EXPECT_LT(glm::distance(engine::Vec3(turned.x, 0, turned.z), engine::Vec3(ai->goToX, 0, ai->goToZ)),
            ai->changePathDist + 0.5f);
  EXPECT_TRUE(ai->Agent()->autoBraking);
  EXPECT_TRUE(ai->RetargetingRunning());
  EXPECT_NEAR(ai->Agent()->Destination().z, ai->AimPoint().z, 0.2f);

  // Seeking: in reach it stops and swings until the clip's event opens the window.
  ASSERT_TRUE(world.RunUntil([&] { return !ai->Agent()->updatePosition; }, 30));
  // An agent with updatePosition off marks a zombie standing for its swing, so this distance is
  // the one at which it chose to stop.
  EXPECT_LE(glm::distance(ai->Model()->Position(), ai->AimPoint()), ai->attackRange);
  ASSERT_TRUE(world.RunUntil([&] { return ai->isAttacking; }, 3));
  ASSERT_TRUE(world.RunUntil([&] { return log.Contains(engine::LogLevel::Plain, "Applied force"); }, 3));
  // Read as soon as the force is logged and before the rest of the swing runs, so the later drop
  // in z measures the push.
  const float before = world.Find("Player")->Position().z;
  // The end of the attack state sends it seeking again.
  ASSERT_TRUE(world.RunUntil([&] { return ai->Agent()->updatePosition; }, 3));
  EXPECT_FALSE(ai->isAttacking);
  EXPECT_LT(world.Find("Player")->Position().z, before - 0.1f) << "the push moved the player back";
  // The capture began before the release, so this count covers the whole walk and swing.
  EXPECT_EQ(log.Count(engine::LogLevel::Plain, "Applied force"), 1)
      << "one landed swing per entry of the hand";
  // Standing within changePathDist of the aim point refreshes the destination at every
  // physics step, but starts no second routine.
  EXPECT_EQ(Routines(ai), 1);
}

TEST_F(Zombie, TheHandHarmsOnlyALivePlayerDuringTheWindow) {
  Load();
  AIController* ai = Release();
  // The hand is looked up under this zombie's own path, because its attack depends on this
  // AIController's isAttacking flag.
  auto* hand = world.Get<game::MeleeAttack>(ai->Object().Path() + "/Model/Hand");
  engine::SceneObject* player = world.Find("Player");
  auto* playerCollider = player->FindComponent<engine::Collider>();
  auto* health = player->FindComponent<game::PlayerHealthManager>();
  engine::SceneObject* other = world.engine.CreateObject("Fence Post");
  auto* otherCollider = other->AddComponent<engine::BoxCollider>();
  struct Row {
    const char* what;
    bool attacking;
    engine::Collider* touched;
    AliveState playerState;
    bool lands;
  };
  // Each failing row changes one condition of the landing row, so a wrong result points to the
  // check responsible.
  const Row rows[] = {
      {"the window is open", true, playerCollider, AliveState::Alive, true},
      {"outside the window", false, playerCollider, AliveState::Alive, false},
      {"a collider not tagged Player", true, otherCollider, AliveState::Alive, false},
      {"a dead player", true, playerCollider, AliveState::Dead, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    engine::LogCapture log;
    ai->isAttacking = row.attacking;
    health->currentAliveState = row.playerState;
    // Cleared for each row, or the flag raised by the landing row would make the later ones look
    // like hits.
    health->shouldApplyForceBackwards = false;
    // The trigger is called directly, without a physics step, so the outcome depends only on the
    // state set above.
    hand->OnTriggerEnter(*row.touched);
    EXPECT_EQ(health->shouldApplyForceBackwards, row.lands);
    EXPECT_EQ(log.Contains("Applied force"), row.lands);
    if (row.lands) {
      EXPECT_EQ(hand->LastPlayer(), health);
    }
  }
}

TEST_F(Zombie, ReturnsToARandomSpawnPointAndItsPoolTwoSecondsAfterItsDeath) {
  // With a single zombie in the pool, each later release has to bring back this same one.
  Load({1, 0, 0, {}});
  AIController* ai = Release();
  world.Run(3);
  std::set<int> used;
  for (int death = 0; death < 8; ++death) {
    SCOPED_TRACE("death " + std::to_string(death + 1));
    Kill(ai);
    EXPECT_TRUE(InList(*director->onStageZombies[0], ai)) << "dead, it still counts on stage";
    // The two runs bracket the two-second wait: at 1.95 s it is still active, at 2.05 s it is
    // gone.
    world.Run(1.95f);
    EXPECT_TRUE(ai->Object().ActiveSelf());
    world.Run(0.1f);
    EXPECT_FALSE(ai->Object().ActiveSelf());
    EXPECT_TRUE(InList(*director->backStageZombies[0], ai));
    EXPECT_FALSE(InList(*director->onStageZombies[0], ai));
    // Asserted rather than expected, because the index is used on spawnPoints just below.
    ASSERT_GE(ai->spawnIdx, 0);
    ASSERT_LT(ai->spawnIdx, static_cast<int>(director->spawnPoints.size()));
    EXPECT_EQ(ai->Object().Position(), director->spawnPoints[static_cast<size_t>(ai->spawnIdx)]);
    // Walking moves the model and not its root object, so the reset has to bring the two together
    // again.
    EXPECT_EQ(ai->Model()->Position(), ai->Object().Position()) << "the model rejoins its root";
    EXPECT_EQ(ai->Health()->currentAliveState, AliveState::Alive);
    EXPECT_EQ(ai->Health()->currentHP, 100);
    EXPECT_FALSE(ai->isOutOfSpawn);
    EXPECT_FALSE(ai->isSeeking);
    EXPECT_TRUE(ai->Agent()->Enabled());
    EXPECT_TRUE(ai->Agent()->updatePosition);
    EXPECT_FALSE(ai->Anim()->GetBool(engine::Animator::ParameterId("isDead")));
    EXPECT_FALSE(ai->RetargetingRunning()) << "deactivation ends the re-targeting routine";
    used.insert(ai->spawnIdx);
    // Its next appearance starts at the spawn point with a new out-of-spawn point.
    const float oldX = ai->goToX, oldZ = ai->goToZ;
    ASSERT_EQ(Release(), ai);
    EXPECT_TRUE(ai->goToX != oldX || ai->goToZ != oldZ);
    world.Run(1);
    // One second may or may not be enough to leave spawn, so the two flags are compared with each
    // other instead of with a fixed value.
    EXPECT_EQ(ai->RetargetingRunning(), ai->isOutOfSpawn);
  }
  EXPECT_GE(used.size(), 2u) << "the spawn point is drawn at random";
}

TEST_F(Zombie, SpeedsUpAfterEachDeathUpToItsCap) {
  Load({1,
        0,
        0,
        {"Zombies/Default (1)/Model:NavAgent.speed=2", "Zombies/Default (1):AIController.speedBoost=0.5",
         "Zombies/Default (1):AIController.maxSpeedIncreasePercentage=0.5"}});
  AIController* ai = Release();
  EXPECT_FLOAT_EQ(ai->baseSpeed, 2.0f);
  // Each death adds 0.5 to the base of 2, and the cap is 2 * (1 + 0.5) = 3: 2.5, then 3.0, then no
  // further.
  for (float expected : {2.5f, 3.0f, 3.0f, 3.0f}) {
    Kill(ai);
    world.Run(2.1f);
    EXPECT_FLOAT_EQ(ai->Agent()->speed, expected);
    EXPECT_FLOAT_EQ(ai->newSpeed, expected);
    ASSERT_EQ(Release(), ai);
  }
}

TEST_F(Zombie, WaitsStandStillWhileTheGameIsPaused) {
  Load();
  AIController* seeker = Release();
  AIController* victim = Release();
  ASSERT_TRUE(world.RunUntil([&] { return seeker->isOutOfSpawn && victim->isOutOfSpawn; }, 20));
  Kill(victim);
  // Uses up half a second of the victim's two-second wait before the pause.
  world.Run(0.5f);
  const engine::Vec3 destination = seeker->Agent()->Destination();

  world.engine.SetTimeScale(0);
  engine::SceneObject* player = world.Find("Player");
  player->SetPosition(player->Position() + engine::Vec3(2, 0, 0));
  // Ten seconds of frames at time scale 0, far more than the 1.5 s the victim has left, so a wait
  // on unscaled time would run out here.
  world.Run(10);
  EXPECT_TRUE(victim->Object().ActiveSelf()) << "the return waits";
  EXPECT_EQ(victim->Health()->currentAliveState, AliveState::Dead);
  EXPECT_EQ(seeker->Agent()->Destination(), destination) << "re-targeting waits";

  world.engine.SetTimeScale(1);
  // 0.5 s before the pause plus 1.4 s now makes 1.9 s, just short of the return; the next 0.2 s
  // takes it past two.
  world.Run(1.4f);
  EXPECT_TRUE(victim->Object().ActiveSelf()) << "the time waited before the pause still counts";
  world.Run(0.2f);
  EXPECT_FALSE(victim->Object().ActiveSelf());
  // Only x is compared, since the player was shifted along x during the pause.
  EXPECT_NEAR(seeker->Agent()->Destination().x, seeker->AimPoint().x, 0.3f)
      << "re-targeting took the new place";
}

TEST_F(Zombie, KilledDuringItsSwingItStaysWhereItFellUntilTheReset) {
  Load();
  AIController* ai = Release();
  ASSERT_TRUE(world.RunUntil([&] { return ai->isAttacking; }, 40));
  Kill(ai);
  EXPECT_FALSE(ai->isAttacking);
  // Shorter than the two-second return, so the checks below see the body before its reset.
  world.Run(1.5f);  // the attack state is left for the fall
  EXPECT_FALSE(ai->Anim()->IsInState("Attack"));
  // The swing had already switched this off, and it stays off after death so that the agent does
  // not carry the body along.
  EXPECT_FALSE(ai->Agent()->updatePosition);
  EXPECT_FALSE(ai->isAttacking);
  // Brings the time since death to 2.1 s, past the reset that hands movement back to the agent.
  world.Run(0.6f);
  EXPECT_TRUE(ai->Agent()->updatePosition);
}

}  // namespace
