// The aim assist: which head becomes the target (alive, in view, active, within the radius
// of the screen centre, the first listed on a tie), and how the view is pulled towards it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "tests/game_player/PlayerWorld.h"

namespace {

using engine::Vec3;
using player_test::PlayerWorld;
using player_test::RangeLayout;
using player_test::StandIn;

constexpr float kStep = PlayerWorld::kStep;
// rotateSpeed 1 radian a second: the most the aim turns in one frame, in degrees.
constexpr float kTurnDegrees = 1.0f * kStep * engine::kRadToDeg;

TEST(AimAssistTargets, OnlyLivingActiveHeadsInViewWithinTheRadiusAreTargets) {
  struct Case {
    const char* what;
    std::vector<StandIn> zombies;
    bool wall;
    std::vector<std::string> set;
    int target;  // index of the chosen head, -1 for none
  };
  const Case cases[] = {
      {"a living zombie ahead", {{"Z0", {0, 0, 10}}}, false, {}, 0},
      {"a dead zombie ahead", {{"Z0", {0, 0, 10}}}, false, {"Z0:HealthManager.currentAliveState=Dead"}, -1},
      {"a zombie waiting in its pool", {{"Z0", {0, 0, 10}, false}}, false, {}, -1},
      {"a zombie behind a wall", {{"Z0", {0, 0, 10}}}, true, {}, 0},
      {"a zombie behind the player", {{"Z0", {0, 0, -10}}}, false, {}, -1},
      {"a zombie in view beyond the radius", {{"Z0", {5, 0, 10}}}, false, {}, -1},
      {"the nearer of two to the centre", {{"Z0", {3, 0, 10}}, {"Z1", {1, 0, 10}}}, false, {}, 1},
      {"two at the same distance", {{"Z0", {-1, 0, 10}}, {"Z1", {1, 0, 10}}}, false, {}, 0},
      {"two at the same distance, listed the other way",
       {{"Z1", {1, 0, 10}}, {"Z0", {-1, 0, 10}}},
       false,
       {},
       0},
      {"a dead one nearer than a living one",
       {{"Z0", {0, 0, 10}}, {"Z1", {1, 0, 10}}},
       false,
       {"Z0:HealthManager.currentAliveState=Dead"},
       1},
      {"a pooled one nearer than a living one",
       {{"Z0", {0, 0, 10}, false}, {"Z1", {1, 0, 10}}},
       false,
       {},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerWorld world;
    ASSERT_TRUE(world.LoadRange(RangeLayout{c.zombies, c.wall, c.set}));
    world.Frames(1);
    game::AimAssist* assist = world.Assist();
    ASSERT_EQ(assist->zombieHeads.size(), c.zombies.size());
    EXPECT_EQ(assist->closestHeadIdx, c.target);
    if (c.target < 0) {
      EXPECT_EQ(assist->activeTarget.Get(), nullptr);
    } else {
      EXPECT_EQ(assist->activeTarget.Get(),
                world.Find(c.zombies[static_cast<size_t>(c.target)].name + "/Head"));
    }
    for (size_t i = 0; i < c.zombies.size(); ++i) {
      const bool candidate = assist->targetCandidates[i] < game::AimAssist::bigM;
      const bool dead = !c.set.empty() && c.set[0].rfind(c.zombies[i].name + ":", 0) == 0;
      EXPECT_EQ(candidate, c.zombies[i].active && !dead && c.zombies[i].position.z > 0) << c.zombies[i].name;
    }
  }
}

TEST(AimAssistTargets, TheRadiusIsInclusive) {
  // With no radius nothing is chosen and the view stays, so the head's distance can be read.
  PlayerWorld probe;
  ASSERT_TRUE(
      probe.LoadRange(RangeLayout{{{"Z0", {2, 0, 10}}}, false, {"Player:AimAssist.aimTrackRadius=0"}}));
  probe.Frames(1);
  const float distance = probe.Assist()->targetCandidates[0];
  ASSERT_GT(distance, 1.0f);
  ASSERT_EQ(probe.Assist()->activeTarget.Get(), nullptr);

  for (float radius : {distance, distance - 1}) {
    SCOPED_TRACE("radius " + std::to_string(radius));
    PlayerWorld world;
    ASSERT_TRUE(world.LoadRange(RangeLayout{{{"Z0", {2, 0, 10}}}, false, {}}));
    world.Assist()->aimTrackRadius = radius;
    world.Frames(1);
    EXPECT_EQ(world.Assist()->targetCandidates[0], distance);
    EXPECT_EQ(world.Assist()->activeTarget.Get() != nullptr, radius == distance);
  }
}

TEST(AimAssistTargets, TheAssistMeasuresFromTheScreenCentreNotTheCrosshair) {
  PlayerWorld world;
  // Z1 sits 600 pixels right of the centre, out of the radius; the crosshair is put on it.
  ASSERT_TRUE(world.LoadRange(RangeLayout{{{"Z0", {-1.5f, 0, 10}}, {"Z1", {6.0f, 0, 10}}}, false, {}}));
  world.Get<engine::UiRect>("Canvas/Crosshair")->anchoredPosition =
      world.OnScreen(world.Find("Z1/Head")->Position()) - engine::Vec2(960, 540);
  world.Frames(1);
  EXPECT_EQ(world.Assist()->closestHeadIdx, 0);
}

class AimPull : public ::testing::Test {
 protected:
  bool Load(Vec3 zombieAt) { return world.LoadRange(RangeLayout{{{"Z0", zombieAt}}, false, {}}); }
  float Pan() const { return world.Aim()->horizontalAxis.value; }
  float Tilt() const { return world.Aim()->verticalAxis.value; }
  PlayerWorld world;
};

TEST_F(AimPull, AHeadAboveTheHorizonTiltsTheViewUp) {
  ASSERT_TRUE(Load({0, 3, 10}));
  world.Frames(1);
  // The aim turns one step up from straight ahead (pitch 360 - step, read as -step), and the
  // tilt moves a fifth of the way there.
  EXPECT_NEAR(Tilt(), -kTurnDegrees * 0.2f, 1e-3f);
  EXPECT_NEAR(Pan(), 0.0f, 1e-4f);
  EXPECT_NEAR(world.Assist()->AdjustVerticalAimAssist(350), -10.0f, 1e-5f);
  EXPECT_NEAR(world.Assist()->AdjustVerticalAimAssist(10), 10.0f, 1e-5f);
}

TEST_F(AimPull, AHeadALittleLeftTurnsTheViewLeftTheShortWay) {
  ASSERT_TRUE(Load({-1, 0.75f, 10}));  // the head level with the player object, so the pull is a pure pan
  world.Frames(1);
  EXPECT_NEAR(Pan(), -kTurnDegrees * 0.2f, 1e-3f) << "yaw 359 is a turn of one degree left, not 359 right";
  world.Frames(120);
  EXPECT_LT(Pan(), -4.0f);
  EXPECT_GT(Pan(), -6.0f) << "it settles on the head, about 5.7 degrees left";
  EXPECT_EQ(world.Assist()->closestHeadIdx, 0);
}

TEST_F(AimPull, AHeadBelowTheLowestTiltPressesTheViewDownWithoutSwingingUp) {
  // The head lies 50 degrees below the player object's level, in view of a camera tilted 29
  // degrees down, with the tilt allowed to go no lower than 30.
  ASSERT_TRUE(Load({0, -1.63f, 2}));
  world.Aim()->verticalAxis.maxValue = 30;
  world.Aim()->verticalAxis.value = 29;
  const float radius = world.Assist()->aimTrackRadius;
  world.Assist()->aimTrackRadius = 0;  // one frame to tilt the camera first
  world.Frames(1);
  world.Assist()->aimTrackRadius = radius;
  world.Frames(1);
  ASSERT_NE(world.Assist()->activeTarget.Get(), nullptr);
  world.Frames(30);
  EXPECT_GT(Tilt(), 25.0f) << "the view stays looking down";
  EXPECT_EQ(world.Assist()->AdjustVerticalAimAssist(80), 80.0f);
}

TEST_F(AimPull, WhilePausedOnlyTheBlendTowardsTheCurrentViewRemains) {
  ASSERT_TRUE(Load({-1, 0, 10}));
  world.Frames(60);
  const float pan = Pan(), tilt = Tilt();
  ASSERT_LT(pan, -1.0f);
  world.engine().SetTimeScale(0);
  world.Frames(30);
  EXPECT_EQ(world.Assist()->singleStep, 0.0f);
  // The view stays where it was, within the rounding of a turn to angles and back.
  EXPECT_NEAR(Pan(), pan, 0.01f);
  EXPECT_NEAR(Tilt(), tilt, 0.01f);
}

TEST_F(AimPull, TheAssistLogsItsHeadsAndEveryPullsAngles) {
  engine::LogCapture log;
  ASSERT_TRUE(Load({0, 3, 10}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Plain, "Found head"));
  EXPECT_EQ(log.Lines().front().text, "Head") << "the name of the zombie's renderer's object";
  log.Clear();
  world.Frames(1);
  ASSERT_FALSE(log.Lines().empty());
  const std::string& line = log.Lines().back().text;
  EXPECT_EQ(line.front(), '(');
  EXPECT_EQ(line.back(), ')');
  EXPECT_NE(line.find(", 0.00, 0.00)"), std::string::npos) << line;
}

TEST(AimAssistScene, AZombieWithoutExactlyOneHeadIsReported) {
  for (int heads : {0, 2}) {
    SCOPED_TRACE(std::to_string(heads) + " heads");
    engine::LogCapture log;
    PlayerWorld world;
    ASSERT_TRUE(
        world.LoadRange(RangeLayout{{{"Z0", {0, 0, 10}, true, heads}, {"Z1", {1, 0, 10}}}, false, {}}));
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "Z0: a zombie of the aim assist needs exactly one hit zone"));
    world.Frames(10);  // and nothing breaks
  }
}

}  // namespace
