// The player's health: a landed swing pushes back, or kills within one unit of the back
// limit; the death ends the run through the DeathManager; pushes wait for the physics step.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "game/arena/PlayerHealthManager.h"
#include "game/player/PlayerMoveJoyStick.h"
#include "game/progression/DeathManager.h"
#include "game/progression/WealthManager.h"
#include "tests/game_arena/ArenaWorld.h"

namespace {

using arena_test::ArenaLayout;
using arena_test::ArenaWorld;
using game::AliveState;

// The arena is loaded with no zombies, so the swings come only from the tests' own calls. Tests
// that need several independent runs build further worlds of their own beside this one.
class PlayerSwings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.LoadArena({0, 0, 0, {}}));
    world.Frames(30);  // the player settles on the lawn
    player = world.Find("Player");
    health = player->FindComponent<game::PlayerHealthManager>();
    move = player->FindComponent<game::PlayerMoveJoyStick>();
    body = player->FindComponent<engine::RigidBody>();
    death = world.Get<game::DeathManager>("GameManager");
  }
  // Keeps x and y, so the player stays at the height it settled at.
  void PlaceAtZ(float z) {
    engine::Vec3 p = player->Position();
    player->SetPosition({p.x, p.y, z});
  }

  ArenaWorld world;
  engine::SceneObject* player = nullptr;
  game::PlayerHealthManager* health = nullptr;
  game::PlayerMoveJoyStick* move = nullptr;
  engine::RigidBody* body = nullptr;
  game::DeathManager* death = nullptr;
};

// Each row loads its own world because a death leaves the time scale at 0 and the session's death
// count raised. The fixture's world serves only to confirm the limit: -3 + 1 = -2 is the kill
// line, -1.99 lies just in front of it and -2 itself already kills.
TEST_F(PlayerSwings, PushBackOrKillAtTheBackLine) {
  // The back limit is z = -3: a swing kills at z <= -2.
  ASSERT_FLOAT_EQ(move->minHorizontalZ, -3.0f);
  struct Row {
    float z;
    bool kills;
    const char* zText;
  };
  const Row rows[] = {{0.0f, false, ""},
                      {-1.99f, false, ""},
                      {-2.0f, true, "-2"},
                      {-2.5f, true, "-2.5"},
                      {-3.0f, true, "-3"}};
  for (const Row& row : rows) {
    SCOPED_TRACE("z = " + std::to_string(row.z));
    ArenaWorld fresh;
    ASSERT_TRUE(fresh.LoadArena({0, 0, 0, {}}));
    fresh.Frames(30);
    engine::SceneObject* p = fresh.Find("Player");
    auto* h = p->FindComponent<game::PlayerHealthManager>();
    p->SetPosition({p->Position().x, p->Position().y, row.z});
    engine::LogCapture log;
    h->SwingAtPlayer();
    auto* d = fresh.Get<game::DeathManager>("GameManager");
    // A fatal swing logs the player's z and then the kill line before anything else, and raises no
    // push. A survived swing costs no health: it logs one line and leaves the push flag raised,
    // since no physics step has run yet.
    if (row.kills) {
      ASSERT_GE(log.Lines().size(), 2u);
      EXPECT_EQ(log.Lines()[0].text, row.zText);
      EXPECT_EQ(log.Lines()[1].text, "-2");
      EXPECT_FALSE(log.Contains("Applied force"));
      EXPECT_EQ(h->currentAliveState, AliveState::Dead);
      EXPECT_EQ(h->currentHP, 0);
      EXPECT_EQ(d->deathCountThisSession, 1);
      EXPECT_EQ(fresh.engine.TimeScale(), 0.0f);
      EXPECT_FALSE(h->shouldApplyForceBackwards);
    } else {
      ASSERT_EQ(log.Lines().size(), 1u);
      EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Plain);
      EXPECT_EQ(log.Lines()[0].text, "Applied force");
      EXPECT_EQ(h->currentAliveState, AliveState::Alive);
      EXPECT_EQ(h->currentHP, 100);
      EXPECT_TRUE(h->shouldApplyForceBackwards);
      EXPECT_EQ(fresh.engine.TimeScale(), 1.0f);
      EXPECT_EQ(d->deathCountThisSession, 0);
    }
  }
}

// The push waits as a flag until the physics step, so three swings raise the same flag and log
// three lines but push once. The velocities are compared because they would differ if the pushes
// added up.
TEST_F(PlayerSwings, SwingsOfOneStepGiveOnePush) {
  // One swing and three swings before the same physics step move the player alike.
  auto pushed = [](int swings) {
    ArenaWorld w;
    // EXPECT is used because a failing ASSERT returns without a value, and this lambda returns a
    // float.
    EXPECT_TRUE(w.LoadArena({0, 0, 0, {}}));
    w.Frames(30);
    auto* h = w.Find("Player")->FindComponent<game::PlayerHealthManager>();
    auto* rb = w.Find("Player")->FindComponent<engine::RigidBody>();
    engine::LogCapture log;
    for (int i = 0; i < swings; ++i) h->SwingAtPlayer();
    w.Frames(2);
    EXPECT_FALSE(h->shouldApplyForceBackwards);
    EXPECT_EQ(log.Count(engine::LogLevel::Plain, "Applied force"), swings);
    return rb->Velocity().z;
  };
  const float once = pushed(1);
  EXPECT_LT(once, -0.5f) << "the push moves the player towards -z";
  EXPECT_FLOAT_EQ(pushed(3), once);
}

TEST_F(PlayerSwings, APushStopsAtTheBackLimit) {
  PlaceAtZ(-2.6f);
  body->AddImpulse({0, 0, -10});
  // The position is checked after each frame and not only at the end, so a player that passed the
  // limit and was put back a frame later would also fail.
  for (int i = 0; i < 30; ++i) {
    world.Frames(1);
    EXPECT_GE(player->Position().z, -3.0f) << "frame " << i;
  }
  EXPECT_FLOAT_EQ(player->Position().z, -3.0f);
}

TEST_F(PlayerSwings, TheDeathTalliesAndReportsTheRun) {
  auto* wealth = world.Get<game::WealthManager>("GameManager");
  wealth->SetPlayerPoints(700);
  PlaceAtZ(-2.5f);
  engine::LogCapture log;
  // The swing does all of it within this call, with no frame run: the 700 points reach the saved
  // value, the tally and a single leaderboard report.
  health->SwingAtPlayer();
  EXPECT_EQ(world.prefs.GetInt("Points"), 700);
  EXPECT_EQ(death->pointsAlreadyGiven, 700);
  ASSERT_EQ(world.reports.scores.size(), 1u);
  EXPECT_EQ(world.reports.scores[0].id, world.IdOf("leaderboard_points_world_records"));
  EXPECT_EQ(world.reports.scores[0].value, 700);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Plain, "sending 700 score to GPS"));
  // A swing against the dead player (after a continue, before the revive) does nothing.
  log.Clear();
  // The death left the time scale at 0. Setting it to 1 stands for the continue, while the
  // player's state remains Dead until RevivePlayer.
  world.engine.SetTimeScale(1);
  health->DealDamage(100);
  EXPECT_EQ(death->deathCountThisSession, 1);
  health->RevivePlayer();
  EXPECT_EQ(health->currentAliveState, AliveState::Alive);
  EXPECT_EQ(health->currentHP, 100);
}

}  // namespace
