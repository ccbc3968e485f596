// A zombie in reach of the player stands for its swing, and its agent no longer turns it: the
// zombie turns its model to the player itself, at its agent's turning speed, so that a zombie
// that came up beside the player, or whose player was pushed back, swings where the player is.
// And what that decides in the shipped arenas: without a shot fired every run ends at the
// back line, and the Hallway's scripted run dies when its script says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/TouchInput.h"
#include "engine/nav/NavAgent.h"
#include "engine/ui/Graphics.h"
#include "game/arena/AIController.h"
#include "game/arena/HealthManager.h"
#include "game/arena/SpawnManager.h"
#include "game/progression/DeathManager.h"
#include "game/progression/ProgressionManager.h"
#include "tests/game_arena/ArenaWorld.h"

namespace {

using arena_test::ArenaWorld;
using game::AIController;

const char* const kKinds[] = {"Default", "Runner", "Crawler"};

// The heading of a direction about the vertical, in degrees (0 along +z, 90 along +x).
float Heading(const engine::Vec3& direction) {
  return std::atan2(direction.x, direction.z) * engine::kRadToDeg;
}

// How far (in degrees, 0 to 180) the model is turned away from the player's aim point.
float OffAim(const AIController& ai) {
  const engine::SceneObject& model = *ai.Model();
  float off = Heading(ai.AimPoint() - model.Position()) - Heading(model.Rotation() * engine::kForward);
  off = std::fmod(std::fabs(off), 360.0f);
  return off > 180 ? 360 - off : off;
}

float Turned(float fromHeading, float toHeading) {
  const float d = std::fmod(std::fabs(toHeading - fromHeading), 360.0f);
  return d > 180 ? 360 - d : d;
}

// The small walled lawn with one zombie of each kind, no schedule: a test lets one in and
// sets it down where it wants it.
class InReach : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.LoadArena({1, 1, 1, {"GameManager:SpawnManager.zombiesWaitTime=1000"}}));
    world.Frames(1);
    director = world.Get<game::SpawnManager>("GameManager");
  }
  // Lets the zombie of a kind in and puts it at `where`, its model facing `facing`. Seeking
  // (bound for the player) it is a zombie that walked up there; else its agent still makes
  // for its out-of-spawn point, far beyond the player.
  AIController* Place(int kind, const engine::Vec3& where, const engine::Vec3& facing, bool seeking = true) {
    director->zombieTypeSpawnProbs.assign(3, 0.0f);
    director->zombieTypeSpawnProbs[static_cast<size_t>(kind)] = 1.0f;
    director->zombiesOnStage = 1;  // the one zombie let in at a time
    director->ReleaseZombie();
    engine::SceneObject* zombie = director->zombieRelease.Get();
    EXPECT_NE(zombie, nullptr);
    if (zombie == nullptr) return nullptr;
    auto* ai = zombie->FindComponent<AIController>();
    world.Frames(1);  // the agent joins the crowd
    EXPECT_TRUE(ai->Agent()->Warp(where));
    ai->Model()->SetRotation(engine::LookRotation(facing));
    if (seeking) ai->SetTowardsPlayerDestination();
    return ai;
  }

  ArenaWorld world;
  game::SpawnManager* director = nullptr;
};

// Beside the player, to its right, where a zombie that came up beside them stops (the agent has
// arrived: within its stopping distance of 1.2), facing the way it came down the lawn or
// straight away from the player. The crawler stands 1.25 away: its resting hand reaches 0.6
// forward and nearer would already lie inside the player, and a swing lands only when the
// hand enters.
TEST_F(InReach, AZombieBesideThePlayerTurnsToThemAtItsTurningSpeedAndItsSwingLands) {
  const struct {
    const char* what;
    engine::Vec3 facing;
    bool seeking;
  } rows[] = {
      {"facing the way it came", {0, 0, -1}, true},
      {"facing away", {1, 0, 0}, true},
      // Its agent walks on in the crowd without the model, away from the player: its velocity
      // must not turn the standing model.
      {"facing away, its agent bound elsewhere", {1, 0, 0}, false},
  };
  const float besides[] = {1.1f, 1.1f, 1.25f};
  for (int kind = 0; kind < 3; ++kind)
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(kKinds[kind]) + ", " + row.what);
      engine::LogCapture log;
      AIController* ai = Place(kind, {besides[kind], 0, 0}, row.facing, row.seeking);
      ASSERT_NE(ai, nullptr);
      const float angularSpeed = ai->Agent()->angularSpeed;
      const engine::Vec3 stands = ai->Model()->Position();
      const float startOff = OffAim(*ai);
      ASSERT_GT(startOff, 80.0f);

      // It turns at most angularSpeed a second, about the vertical only, until it faces the
      // player; all the while it stands.
      float heading = Heading(ai->Model()->Rotation() * engine::kForward);
      float fastest = 0;
      bool tilted = false;
      const double start = world.engine.GameTime();
      ASSERT_TRUE(world.RunUntil(
          [&] {
            const float now = Heading(ai->Model()->Rotation() * engine::kForward);
            fastest = std::max(fastest, Turned(heading, now) / ArenaWorld::kStep);
            heading = now;
            tilted |= glm::dot(ai->Model()->Rotation() * engine::kUp, engine::kUp) < 0.9999f;
            return OffAim(*ai) < 2;
          },
          startOff / angularSpeed + 0.5f))
          << "still " << OffAim(*ai) << " degrees off the player";
      EXPECT_GE(world.engine.GameTime() - start, (startOff - 10) / angularSpeed)
          << "it turns, it does not snap";
      EXPECT_LE(fastest, angularSpeed * 1.001f);
      EXPECT_FALSE(tilted);
      EXPECT_FALSE(ai->Agent()->updatePosition) << "it turned where it stood";
      EXPECT_LT(glm::distance(ai->Model()->Position(), stands), 1e-4f);

      // Facing the player, its swing lands, and it keeps facing the pushed player.
      ASSERT_TRUE(world.RunUntil([&] { return log.Contains(engine::LogLevel::Plain, "Applied force"); }, 3))
          << "its swing meets no player";
      world.Run(1);
      EXPECT_LT(OffAim(*ai), 5.0f);

      // Out of the way for the next row: back in its pool, the player back at the start.
      ai->Health()->DealDamage(100);
      world.Run(2.1f);
      ASSERT_FALSE(ai->Object().ActiveSelf());
      EXPECT_TRUE(ai->Agent()->updateRotation) << "the reset gives the agent its turning back";
      engine::SceneObject* player = world.Find("Player");
      player->SetPosition({0, 2.4f, 0});
    }
}

// The turn goes at the same pace whatever the frame rate: only the game's scaled time turns
// it, so it stands still while the game is paused, and a dead zombie or one whose agent is
// switched off does not turn at all.
TEST(InReachTurn, TheTurnFollowsScaledTimeAndStopsWithTheZombie) {
  struct Row {
    const char* what;
    float dt;
    float timeScale;
    void (*before)(AIController&);
    float turned;  // degrees after 0.3 s of frames
  };
  const Row rows[] = {
      {"30 frames a second", 1.0f / 30, 1, nullptr, 108},
      {"60 frames a second", 1.0f / 60, 1, nullptr, 108},
      {"120 frames a second", 1.0f / 120, 1, nullptr, 108},
      {"paused", 1.0f / 60, 0, nullptr, 0},
      {"dead", 1.0f / 60, 1, [](AIController& ai) { ai.Health()->DealDamage(100); }, 0},
      {"its agent disabled", 1.0f / 60, 1, [](AIController& ai) { ai.Agent()->SetEnabled(false); }, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ArenaWorld w;
    ASSERT_TRUE(w.LoadArena({1, 0, 0, {"GameManager:SpawnManager.zombiesWaitTime=1000"}}));
    w.Frames(1);
    auto& spawn = *w.Get<game::SpawnManager>("GameManager");
    spawn.zombiesOnStage = 1;
    spawn.ReleaseZombie();
    auto* ai = w.Get<AIController>("Zombies/Default (1)");
    w.Frames(1);
    ASSERT_TRUE(ai->Agent()->Warp({1.1f, 0, 0}));
    ai->Model()->SetRotation(engine::LookRotation({1, 0, 0}));  // facing away
    ai->SetTowardsPlayerDestination();
    ASSERT_FLOAT_EQ(ai->Agent()->angularSpeed, 360);
    if (row.before != nullptr) row.before(*ai);
    w.engine.SetTimeScale(row.timeScale);
    const float before = Heading(ai->Model()->Rotation() * engine::kForward);
    w.Frames(static_cast<int>(std::lround(0.3f / row.dt)), row.dt);
    EXPECT_NEAR(Turned(before, Heading(ai->Model()->Rotation() * engine::kForward)), row.turned, 0.5f);
  }
}

// When the player gets out of reach the zombie walks again, and its agent turns it as before.
TEST_F(InReach, WalkingAgainTheAgentTurnsTheModel) {
  AIController* ai = Place(0, {1.1f, 0, 0}, {1, 0, 0});
  ASSERT_NE(ai, nullptr);
  ASSERT_TRUE(world.RunUntil([&] { return OffAim(*ai) < 2; }, 1));
  EXPECT_FALSE(ai->Agent()->updatePosition);
  // The player steps back out of reach, to the back limit; the zombie follows.
  world.Find("Player")->SetPosition({0, 2.4f, -2.9f});
  ASSERT_TRUE(world.RunUntil([&] { return ai->Agent()->updatePosition; }, 3)) << "the swing ends";
  ASSERT_TRUE(world.RunUntil([&] { return ai->Model()->Position().z < -0.5f; }, 3)) << "it walks after them";
  EXPECT_TRUE(ai->Agent()->updateRotation);
  const engine::Vec3 velocity = ai->Agent()->Velocity();
  const float off = Turned(Heading(velocity), Heading(ai->Model()->Rotation() * engine::kForward));
  EXPECT_LT(off, 30.0f) << "it faces where it walks";
}

// Without a shot fired the zombies push the player to the back line and kill: every run of
// both arenas ends. The slowest of these ends at about 31 s; before the zombies turned in
// reach some stood beside the player swinging at the air, and the Garden's seed 9 never ended.
TEST(InReachRuns, WithoutAShotEveryRunEndsAtTheBackLine) {
  struct Row {
    const char* arena;
    std::uint64_t seed;
  };
  std::vector<Row> rows;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) rows.push_back({"TheGardenSceneV2", seed});
  for (std::uint64_t seed = 1; seed <= 3; ++seed) rows.push_back({"TheHallwayScene", seed});
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.arena) + ", seed " + std::to_string(row.seed));
    ArenaWorld world(row.seed);
    engine::LogCapture log;
    ASSERT_TRUE(world.Load(row.arena));
    auto& death = *world.Get<game::DeathManager>("GameManager");
    EXPECT_TRUE(world.RunUntil([&] { return death.deathCountThisSession > 0; }, 40))
        << "the player still stands at z " << world.Find("Player")->Position().z;
    EXPECT_GE(log.Count(engine::LogLevel::Plain, "Applied force"), 5) << "pushed back to the line";
  }
}

// content/scripts/hallway_run.json as the README runs it (seed 1, 67 s).
TEST(InReachRuns, TheHallwayRunScriptDiesWhenItSays) {
  ArenaWorld world;
  ASSERT_TRUE(world.Load("TheHallwayScene"));
  std::string error;
  ASSERT_TRUE(engine::LoadInputScript(std::string(BACKLINE_CONTENT_DIR) + "/scripts/hallway_run.json",
                                      world.host.Touch(), error))
      << error;
  auto& death = *world.Get<game::DeathManager>("GameManager");
  ASSERT_TRUE(world.RunUntil([&] { return death.deathCountThisSession > 0; }, 65));
  EXPECT_NEAR(world.engine.GameTime(), 51.6, 0.05);
  EXPECT_EQ(world.Get<game::ProgressionManager>("GameManager")->totalKillCount, 4);
  world.Run(65.5f - static_cast<float>(world.engine.GetTime().unscaledTime));
  const std::string stats = "Screens/GameOverPanel/GameOverStatsPanel";
  EXPECT_TRUE(world.Find(stats)->ActiveInHierarchy()) << "the offer declined, the statistics show";
  EXPECT_EQ(world.Get<engine::Text>(stats + "/Kills/Value")->GetText(), "4");
  EXPECT_EQ(world.Get<engine::Text>(stats + "/TimeSurvived/Value")->GetText(), "00:00:51");
}

}  // namespace
