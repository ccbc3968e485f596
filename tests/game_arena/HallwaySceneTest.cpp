// The two arenas as the game ships them, the Garden and the Hallway, both placed from the
// shared arena templates: each one's references reach its own objects, its pools, spawn
// points and out-of-spawn bands lie on its navigation mesh, every zombie walks from its pool
// to the player, a landed swing at the back line ends the run, and the run starts with its
// sound. A behaviour that must hold in every arena is one row per arena.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/SceneLighting.h"
#include "game/arena/AIController.h"
#include "game/arena/HealthManager.h"
#include "game/arena/PlayerHealthManager.h"
#include "game/arena/PowerUpHitReg.h"
#include "game/arena/SpawnManager.h"
#include "game/arsenal/WeaponManager.h"
#include "game/player/AimAssist.h"
#include "game/progression/DeathManager.h"
#include "game/settings/GameDifficultyLoader.h"
#include "tests/game_arena/ArenaWorld.h"

namespace {

using arena_test::ArenaWorld;
using game::AIController;

constexpr std::array<const char*, 2> kArenas = {"TheGardenSceneV2", "TheHallwayScene"};
const char* const kKinds[] = {"Default", "Runner", "Crawler"};
constexpr int kPoolSizes[] = {16, 8, 8};

float Horizontal(const engine::Vec3& a, const engine::Vec3& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// Whether a point stands on the mesh where it is, not snapped onto it from inside a prop or
// beyond a wall.
bool OnMesh(ArenaWorld& world, const engine::Vec3& point) {
  engine::Vec3 onMesh;
  return world.nav.SamplePosition(point, onMesh) && Horizontal(onMesh, point) < 0.05f;
}

std::string Other(const std::string& arena) {
  return arena == kArenas[0] ? kArenas[1] : kArenas[0];
}

TEST(Arenas, TheSharedTemplatesReferToTheObjectsOfTheArenaThatPlacesThem) {
  for (const std::string arena : kArenas) {
    SCOPED_TRACE(arena);
    ArenaWorld world;
    // The other arena first, as a player going from one map to the next: nothing may still
    // point into it.
    ASSERT_TRUE(world.Load(Other(arena)));
    world.Frames(1);
    engine::LogCapture log;
    ASSERT_TRUE(world.Load(arena));
    world.Frames(1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0) << "the arena loads without errors";
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, ""), 0) << "and without warnings";
    EXPECT_EQ(world.engine.ActiveScene()->Name(), arena);
    EXPECT_TRUE(world.nav.HasMesh());

    engine::SceneObject* player = world.Find("Player");
    engine::SceneObject* manager = world.Find("GameManager");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(world.engine.FindWithTag("Player"), player);
    EXPECT_EQ(world.engine.FindWithTag("GameController"), manager);
    EXPECT_GT(player->Forward().z, 0.99f) << "the player faces down the arena";
    EXPECT_EQ(player->FindComponent<game::PlayerHealthManager>()->gameManager.Get(), manager);

    // The pools: every zombie of Zombies in its kind's list, in order, and the aim assist's
    // list the three of them one after the other.
    auto& director = *manager->FindComponent<game::SpawnManager>();
    auto& aim = *player->FindComponent<game::AimAssist>();
    ASSERT_EQ(aim.zombies.size(), 32u);
    size_t aimIndex = 0;
    for (int kind = 0; kind < 3; ++kind) {
      const auto& pool = *director.backStageZombies[static_cast<size_t>(kind)];
      ASSERT_EQ(static_cast<int>(pool.size()), kPoolSizes[kind]) << kKinds[kind];
      for (size_t i = 0; i < pool.size(); ++i) {
        const std::string path = std::string("Zombies/") + kKinds[kind] + " (" + std::to_string(i + 1) + ")";
        SCOPED_TRACE(path);
        engine::SceneObject* zombie = world.Find(path);
        ASSERT_NE(zombie, nullptr);
        EXPECT_EQ(pool[i].Get(), zombie);
        EXPECT_EQ(aim.zombies[aimIndex++].Get(), zombie);
        auto* ai = zombie->FindComponent<AIController>();
        EXPECT_EQ(static_cast<int>(ai->zombieType), kind);
        EXPECT_EQ(ai->target.Get(), player);
        EXPECT_EQ(ai->gameManager.Get(), manager);
      }
    }
    EXPECT_EQ(director.zombieHealths.size(), 32u);
    EXPECT_EQ(manager->FindComponent<game::GameDifficultyLoader>()->spawnManager.Get(), &director);

    // The guns below the player's camera, the end-of-run screens and the in-run interface.
    auto& weapons = *player->FindComponent<game::WeaponManager>();
    EXPECT_EQ(weapons.weaponsInGame.size(), 7u);
    EXPECT_EQ(weapons.specialWeaponsInGame.size(), 2u);
    for (const auto* list : {&weapons.weaponsInGame, &weapons.specialWeaponsInGame})
      for (const auto& gun : *list) {
        ASSERT_NE(gun.Get(), nullptr);
        EXPECT_EQ(gun->Parent(), world.Find("Player/Main Camera/WeaponHolder")) << gun->Path();
      }
    auto& death = *manager->FindComponent<game::DeathManager>();
    EXPECT_EQ(death.gameOverPanel.Get(), world.Find("Screens/GameOverPanel"));
    EXPECT_EQ(death.aliveUI.Get(), world.Find("Canvas"));

    // The power-up boxes wait at the director's spawn point, which is where every box comes
    // back to, and name this arena's player, game manager and pop-up label.
    ASSERT_EQ(director.backStagePowerUpList.size(), 2u);
    for (const auto& handle : director.backStagePowerUpList) {
      engine::SceneObject* box = handle.Get();
      ASSERT_NE(box, nullptr);
      SCOPED_TRACE(box->Path());
      EXPECT_LT(glm::distance(box->Position(), director.powerUpSpawnPoint), 1e-4f);
      auto* hit = box->FindComponent<game::PowerUpHitReg>();
      EXPECT_EQ(hit->player.Get(), player);
      EXPECT_EQ(hit->gameManager.Get(), manager);
      EXPECT_EQ(hit->powerUpPopUp.Get(), world.Find("Canvas/PowerUpPopUp"));
    }
  }
}

// The grounds are placed on their own too, full size and small on a plinth as the main menu
// shows them: they must name nothing outside themselves and carry no light that would light
// the scene placing them, and full size they make a navigation mesh on their own.
TEST(Arenas, TheGroundsStandAlone) {
  const std::string plinth =
      R"({"name": "Plinth", "static": true, "position": [0, -0.5, 0], "scale": [20, 1, 20],
          "components": [{"type": "BoxCollider"}]})";
  const struct {
    const char* scale;
    bool onPlinth;
  } sizes[] = {{"[1, 1, 1]", false}, {"[0.08, 0.08, 0.08]", true}};
  for (const char* grounds : {"garden_grounds", "hallway_grounds"})
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::string(grounds) + " at scale " + size.scale);
      ArenaWorld world;
      engine::LogCapture log;
      const std::string placed = std::string(R"({"template": ")") + grounds +
                                 R"(", "position": [4, 0, -2], "scale": )" + size.scale + "}";
      ASSERT_TRUE(world.LoadText("Grounds", R"({"name": "Grounds", "objects": [)" +
                                                (size.onPlinth ? plinth + ", " : std::string()) + placed +
                                                "]}"));
      world.Frames(1);
      EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0);
      EXPECT_EQ(log.Count(engine::LogLevel::Warning, ""), 0);
      engine::Scene& scene = *world.engine.ActiveScene();
      engine::SceneObject* root = scene.Root(scene.RootCount() - 1);
      EXPECT_TRUE(root->IsStatic());
      EXPECT_EQ(root->FindComponentDownward<engine::SceneLighting>(true), nullptr);
      EXPECT_TRUE(world.nav.HasMesh());
    }
}

TEST(Arenas, PoolsSpawnPointsAndOutOfSpawnBandsLieOnTheMeshAndABoxIsInReachOfAShot) {
  for (const std::string arena : kArenas) {
    SCOPED_TRACE(arena);
    ArenaWorld world;
    ASSERT_TRUE(world.Load(arena, {"GameManager:SpawnManager.zombiesWaitTime=1000"}));
    world.Frames(1);
    auto& director = *world.Get<game::SpawnManager>("GameManager");
    engine::SceneObject* player = world.Find("Player");
    for (const auto* pool : director.backStageZombies)
      for (const auto& handle : *pool) {
        engine::SceneObject* zombie = handle.Get();
        SCOPED_TRACE(zombie->Path());
        EXPECT_TRUE(OnMesh(world, zombie->Position())) << "its first release is from here";
        EXPECT_GT(zombie->Position().z, player->Position().z + 15) << "it waits at the far end";
        const auto* ai = zombie->FindComponent<AIController>();
        for (float x : {ai->minHorizontal, ai->maxHorizontal})
          for (float z : {ai->minVerticalZ, ai->maxVerticalZ})
            EXPECT_TRUE(OnMesh(world, {x, 0, z})) << "out-of-spawn band corner " << x << ", " << z;
      }
    ASSERT_FALSE(director.spawnPoints.empty());
    for (const engine::Vec3& point : director.spawnPoints) {
      EXPECT_TRUE(OnMesh(world, point)) << point.x << ", " << point.z;
      EXPECT_GT(point.z, player->Position().z + 15) << "spawn points lie at the far end";
    }

    // A box let in at the spawn point floats clear of the floor and every prop, and a shot
    // from the camera along the arena meets it before anything else.
    director.ReleasePowerUp();
    world.Frames(1);
    engine::SceneObject* box = director.powerUpRelease.Get();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->ActiveInHierarchy());
    auto& physics = *world.engine.Service<engine::PhysicsWorld>();
    physics.SyncTransforms();
    std::vector<engine::Collider*> touching;
    physics.OverlapSphere(box->Position(), 0.5f, touching);
    for (const engine::Collider* collider : touching)
      EXPECT_EQ(&collider->Object(), box) << "the box is inside " << collider->Object().Path();
    const engine::Vec3 eye = world.Find("Player/Main Camera")->Position();
    engine::RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(eye, box->Position() - eye, hit));
    EXPECT_EQ(hit.HitObject(), box);
  }
}

// Every zombie of a kind let in at once, each killed as soon as it stands within its attack
// range of the player, as a player shooting at the line would: all of them must get there,
// first from their pool places and then, let in again, from the spawn points.
TEST(Arenas, EveryReleasedZombieLeavesItsSpawnAreaAndWalksToThePlayer) {
  for (const std::string arena : kArenas)
    for (int kind = 0; kind < 3; ++kind) {
      SCOPED_TRACE(arena + ", " + kKinds[kind]);
      ArenaWorld world;
      ASSERT_TRUE(world.Load(arena, {"GameManager:SpawnManager.zombiesWaitTime=1000",
                                     "GameManager:SpawnManager.powerUpMinWaitTime=1000",
                                     "GameManager:SpawnManager.powerUpMaxWaitTime=1000"}));
      world.Frames(1);
      auto& director = *world.Get<game::SpawnManager>("GameManager");
      auto& pool = *director.backStageZombies[static_cast<size_t>(kind)];
      std::vector<AIController*> zombies;
      for (const auto& handle : pool) zombies.push_back(handle->FindComponent<AIController>());
      ASSERT_EQ(static_cast<int>(zombies.size()), kPoolSizes[kind]);

      for (const char* from : {"their pool places", "the spawn points"}) {
        SCOPED_TRACE(from);
        ASSERT_EQ(pool.size(), zombies.size()) << "every zombie is back in its pool";
        director.zombieTypeSpawnProbs.assign(3, 0.0f);
        director.zombieTypeSpawnProbs[static_cast<size_t>(kind)] = 1.0f;
        director.zombiesOnStage = static_cast<int>(zombies.size());
        director.ReleaseZombie();
        EXPECT_TRUE(pool.empty());
        std::vector<bool> reached(zombies.size(), false);
        size_t count = 0;
        world.RunUntil(
            [&] {
              for (size_t i = 0; i < zombies.size(); ++i) {
                AIController* ai = zombies[i];
                if (reached[i] || !ai->isOutOfSpawn) continue;
                const engine::Vec3 aimPoint = ai->target->Position() + ai->targetHeightAdjust;
                if (glm::distance(ai->Object().Child(0)->Position(), aimPoint) > ai->attackRange) continue;
                reached[i] = true;
                ++count;
                ai->Health()->DealDamage(100);
              }
              return count == zombies.size();
            },
            150);
        for (size_t i = 0; i < zombies.size(); ++i)
          EXPECT_TRUE(reached[i]) << zombies[i]->Object().Path()
                                  << " never came within reach, its model at z "
                                  << zombies[i]->Object().Child(0)->Position().z;
        world.Run(3);  // two seconds after its death each one is back in its pool
      }
    }
}

TEST(Arenas, ALandedSwingAtTheBackLineEndsTheRunWithTheEndOfRunScreens) {
  for (const std::string arena : kArenas) {
    SCOPED_TRACE(arena);
    ArenaWorld world;
    engine::LogCapture log;
    // The player kept within one unit of the back limit z = -5.
    ASSERT_TRUE(world.Load(arena, {"Player:PlayerMoveJoyStick.maxHorizontalZ=-4.5"}));
    auto& death = *world.Get<game::DeathManager>("GameManager");
    ASSERT_TRUE(world.RunUntil([&] { return death.deathCountThisSession > 0; }, 90));
    EXPECT_EQ(log.Count(engine::LogLevel::Plain, "Applied force"), 0) << "the first landed swing kills";
    EXPECT_EQ(world.Get<game::PlayerHealthManager>("Player")->currentAliveState, game::AliveState::Dead);
    world.Frames(1);
    EXPECT_EQ(world.engine.TimeScale(), 0.0f);
    EXPECT_FALSE(world.Find("Canvas")->ActiveInHierarchy()) << "the in-run interface is hidden";
    EXPECT_TRUE(world.Find("Screens/GameOverPanel/Backdrop")->ActiveInHierarchy());
    EXPECT_TRUE(world.Find("Screens/GameOverPanel/KeepPlayingPanel")->ActiveInHierarchy())
        << "the continue offer";

    world.Tap("Screens/GameOverPanel/KeepPlayingPanel/DeclineKeepPlaying");
    ASSERT_TRUE(world.Find("Screens/GameOverPanel/GameOverStatsPanel")->ActiveInHierarchy())
        << "the statistics";
    world.library.AddSceneText("MainMenuScene",
                               R"({"name": "MainMenuScene", "objects": [{"name": "Menu"}]})");
    world.Tap("Screens/GameOverPanel/GameOverStatsPanel/MainMenuButton");
    world.Frames(1);
    EXPECT_EQ(world.engine.ActiveScene()->Name(), "MainMenuScene");
  }
}

TEST(Arenas, TheRunStartsWithTheStartOfRunSound) {
  for (const std::string arena : kArenas) {
    SCOPED_TRACE(arena);
    ArenaWorld world;
    ASSERT_TRUE(world.Load(arena));
    world.Frames(1);
    EXPECT_EQ(world.audioBackend.Count(engine::AudioEventKind::OneShot, "Ui_StartGame"), 1u)
        << "PlayerAudio plays it for a scene named after a map";
  }
}

}  // namespace
