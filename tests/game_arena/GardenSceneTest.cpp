// The Garden arena as the game ships it: its layout, a run of it, and a death at the back line.

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/arena/AIController.h"
#include "game/arena/Bounty.h"
#include "game/arena/HealthManager.h"
#include "game/arena/HitReg.h"
#include "game/arena/PlayerHealthManager.h"
#include "game/arena/SpawnManager.h"
#include "game/arena/ZombieAttack.h"
#include "game/player/PlayerMoveJoyStick.h"
#include "game/progression/DeathManager.h"
#include "tests/game_arena/ArenaWorld.h"

namespace {

using arena_test::ArenaWorld;
using game::AIController;

// Counts what the lists really hold, to set against the director's own zombiesOnStage number.
int OnStage(const game::SpawnManager& director) {
  int count = 0;
  for (const auto* list : director.onStageZombies) count += static_cast<int>(list->size());
  return count;
}

TEST(GardenScene, IsLaidOutAsTheArenaExpects) {
  ArenaWorld world;
  // Created before the load, so messages logged while the scene loads are counted too.
  engine::LogCapture log;
  ASSERT_TRUE(world.Load("TheGardenSceneV2"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0) << "the scene loads without errors";
  EXPECT_TRUE(world.nav.HasMesh());

  engine::SceneObject* player = world.engine.FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_NE(player->FindComponent<engine::RigidBody>(), nullptr);
  EXPECT_NE(player->FindComponent<engine::CapsuleCollider>(), nullptr);
  EXPECT_NE(player->FindComponent<game::PlayerHealthManager>(), nullptr);
  EXPECT_NE(player->FindComponent<game::PlayerMoveJoyStick>(), nullptr);
  auto* camera = player->FindComponentDownward<engine::Camera>();
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->isMain);
  EXPECT_GT(player->Forward().z, 0.99f) << "the player faces +z";

  engine::SceneObject* manager = world.engine.FindWithTag("GameController");
  ASSERT_NE(manager, nullptr);
  auto* director = manager->FindComponent<game::SpawnManager>();
  ASSERT_NE(director, nullptr);
  // Smallest pool for each type, in the order of backStageZombies. These are lower bounds, so the
  // scene may hold more.
  const int minimum[] = {16, 8, 8};
  for (int type = 0; type < 3; ++type) {
    SCOPED_TRACE("pool " + std::to_string(type));
    const auto& pool = *director->backStageZombies[static_cast<size_t>(type)];
    EXPECT_GE(static_cast<int>(pool.size()), minimum[type]);
    for (const auto& handle : pool) {
      engine::SceneObject* zombie = handle.Get();
      SCOPED_TRACE(zombie->Path());
      EXPECT_FALSE(zombie->ActiveSelf()) << "it waits in its pool";
      auto* ai = zombie->FindComponent<AIController>();
      ASSERT_NE(ai, nullptr);
      // The place of a pool in backStageZombies must equal the number of its zombies' type.
      EXPECT_EQ(static_cast<int>(ai->zombieType), type);
      EXPECT_NE(zombie->FindComponent<game::HealthManager>(), nullptr);
      EXPECT_NE(zombie->FindComponent<game::Bounty>(), nullptr);
      // The parts are split over two objects: the controller, health and bounty sit on the zombie
      // itself, while the agent, the animator and the hit zones belong to its first child.
      engine::SceneObject* model = zombie->Child(0);
      ASSERT_NE(model, nullptr);
      EXPECT_NE(model->FindComponent<engine::NavAgent>(), nullptr);
      EXPECT_NE(model->FindComponent<engine::Animator>(), nullptr);
      EXPECT_NE(model->FindComponent<game::AnimationEventAttack>(), nullptr);
      // Each zone's tag must equal its object's name, so one string serves for both the lookup and
      // the check.
      for (const char* zone : {"Head", "Body"}) {
        engine::SceneObject* o = model->FindChild(zone);
        ASSERT_NE(o, nullptr) << zone;
        EXPECT_EQ(o->Tag(), zone);
        EXPECT_EQ(o->Layer(), engine::kLayerHitbox);
        EXPECT_NE(o->FindComponent<game::HitReg>(), nullptr);
      }
      engine::SceneObject* hand = model->FindChild("Hand");
      ASSERT_NE(hand, nullptr);
      // Stops here when there is no collider, because the next line reads through the pointer.
      ASSERT_NE(hand->FindComponent<engine::Collider>(), nullptr);
      EXPECT_TRUE(hand->FindComponent<engine::Collider>()->isTrigger);
      EXPECT_NE(hand->FindComponent<game::MeleeAttack>(), nullptr);
      engine::Vec3 onMesh;
      EXPECT_TRUE(world.nav.SamplePosition(zombie->Position(), onMesh)) << "it stands on the navigation mesh";
    }
  }
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(director->spawnPoints.empty());
  for (const engine::Vec3& point : director->spawnPoints) {
    engine::Vec3 onMesh;
    EXPECT_TRUE(world.nav.SamplePosition(point, onMesh));
    EXPECT_GT(point.z, player->Position().z + 15) << "spawn points lie at the far end";
  }
}

TEST(GardenScene, ARunReleasesZombiesThatWalkSeekAndPushThePlayerBack) {
  ArenaWorld world;
  engine::LogCapture log;
  ASSERT_TRUE(world.Load("TheGardenSceneV2"));
  auto& director = *world.Get<game::SpawnManager>("GameManager");
  engine::SceneObject* player = world.Find("Player");
  // Taken before the run, as the push is measured against it.
  const float startZ = player->Position().z;
  // The three walkers kill at the back line at 27.4 s (seed 1): look while the player stands.
  world.Run(25);
  // The cast drops the fraction, so only completed waits count: a wait of 3 s, for instance, would
  // give 8 calls in 25 s.
  EXPECT_EQ(director.callNumber, static_cast<int>(25 / director.zombiesWaitTime));
  EXPECT_EQ(director.zombiesOnStage, 3);
  // The director's counter and its lists are kept separately, so both are checked.
  EXPECT_EQ(OnStage(director), 3);
  int seeking = 0;
  for (const auto* list : director.onStageZombies)
    for (const auto& zombie : *list) seeking += zombie->FindComponent<AIController>()->isOutOfSpawn ? 1 : 0;
  EXPECT_EQ(seeking, 3);
  EXPECT_GE(log.Count(engine::LogLevel::Plain, "Applied force"), 1);
  // The player faces +z, so being pushed back lowers z; the 0.3 asks for more than a slight drift.
  EXPECT_LT(player->Position().z, startZ - 0.3f);
  // A death sets the time scale to 0, so 1 shows that the run is still going on.
  EXPECT_EQ(world.engine.TimeScale(), 1.0f);
}

TEST(GardenScene, TheSameSeedGivesTheSameRun) {
  std::string dumps[2];
  for (std::string& dump : dumps) {
    // A new world for each pass with the same seed, so nothing is carried over from the first run
    // to the second.
    ArenaWorld world(7);
    engine::LogCapture log;
    ASSERT_TRUE(world.Load("TheGardenSceneV2"));
    world.Run(25);
    // The dumps are compared as whole text, so any difference in the dumped state fails the test,
    // not just one in the zombies.
    dump = world.DumpJson();
  }
  EXPECT_EQ(dumps[0], dumps[1]);
}

TEST(GardenScene, AtTheBackLineALandedSwingKillsAndPausesTheGame) {
  ArenaWorld world;
  engine::LogCapture log;
  // The player kept within one unit of the back limit z = -5.
  ASSERT_TRUE(world.Load("TheGardenSceneV2", {"Player:PlayerMoveJoyStick.maxHorizontalZ=-4.5"}));
  auto& death = *world.Get<game::DeathManager>("GameManager");
  // Runs until the first death, with 60 as the limit, so a scene in which nobody lands a swing
  // fails here and does not run on for ever.
  ASSERT_TRUE(world.RunUntil([&] { return death.deathCountThisSession > 0; }, 60));
  EXPECT_EQ(world.engine.TimeScale(), 0.0f);
  // A swing that lands short of the kill line pushes the player; none did, so the first one to
  // land killed.
  EXPECT_EQ(log.Count(engine::LogLevel::Plain, "Applied force"), 0);
  // The player's z, then the kill line, as bare numbers.
  const auto& lines = log.Lines();
  bool logged = false;
  // The two numbers must be neighbouring lines with exactly this text. The kill line is the back
  // limit plus one, -5 + 1 = -4, and -4.5 lies behind it. Writing i + 1 < size also keeps an empty
  // log from wrapping the unsigned count.
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    logged |= lines[i].text == "-4.5" && lines[i + 1].text == "-4";
  EXPECT_TRUE(logged);
  auto* health = world.Find("Player")->FindComponent<game::PlayerHealthManager>();
  EXPECT_EQ(health->currentAliveState, game::AliveState::Dead);
  // The world stands still.
  const double time = world.engine.GameTime();
  // Frames still run here, but at time scale 0 they add nothing to the game time, so the two
  // values are exactly equal.
  world.Run(5);
  EXPECT_EQ(world.engine.GameTime(), time);
}

}  // namespace
