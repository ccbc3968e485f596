// The points ledger in the Garden: the counter, double points, the stored total, the
// double-up reward, the leaderboard and point achievements, and the floating cues.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "tests/game_progression/RunWorld.h"

namespace {

using run_test::RunWorld;

// Eight is a minimum width: 150 is filled up with zeros, while the nine digits of 123456789 are
// kept whole. SetPlayerPoints replaces the total instead of adding to it, so one run serves every
// row.
TEST(Ledger, TheCounterPadsToEightDigitsAndShowsLongerNumbersInFull) {
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden());
  EXPECT_EQ(world.TextOf(run_test::kCounter), "00000000") << "a fresh run";
  const struct {
    int points;
    const char* shown;
  } cases[] = {{0, "00000000"}, {150, "00000150"}, {12345678, "12345678"}, {123456789, "123456789"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    world.Wealth().SetPlayerPoints(c.points);
    EXPECT_EQ(world.TextOf(run_test::kCounter), c.shown)
        << "writing the points refreshes the counter at once";
    EXPECT_EQ(world.Wealth().GetPointsString(), c.shown);
  }
}

// In game time the first pick-up comes at 0 s and resets the factor at 10 s; the second comes at 2
// s and resets it at 12 s. The checks fall at 9.9 s, 10.1 s and 12.1 s, the five paused seconds
// counting for none of them. A second pick-up leaves the factor at 2, it doesn't make it 4.
TEST(Ledger, DoublePointsEndAtTheirOwnTimeAndASecondPickUpDoesNotExtendThem) {
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden());
  game::WealthManager& wealth = world.Wealth();
  EXPECT_EQ(wealth.pointsMult, 1);
  wealth.TemporaryDoublePoints(10);
  EXPECT_EQ(wealth.pointsMult, 2);
  world.Run(2);
  wealth.TemporaryDoublePoints(10);
  // A pause does not count towards the duration.
  world.engine.SetTimeScale(0);
  world.Run(5);
  world.engine.SetTimeScale(1);
  world.Run(7.9f);
  EXPECT_EQ(wealth.pointsMult, 2) << "9.9 s of game time after the first pick-up";
  world.Run(0.2f);
  EXPECT_EQ(wealth.pointsMult, 1) << "the first pick-up's reset falls at its own time";
  wealth.pointsMult = 2;  // as if a third pick-up came between the two resets
  world.Run(2);
  EXPECT_EQ(wealth.pointsMult, 1) << "the second pick-up's reset still runs";
}

TEST(Ledger, TalliesAddToTheStoredTotalAndStopAtTheEndsOfItsRange) {
  // The top row without a warning lands exactly on INT_MAX, which is still in range. The next
  // starts 5 below it and adds 10: the sum would be 5 too high, so the store stops at INT_MAX and
  // a warning is logged. The same holds at INT_MIN for a negative amount.
  const struct {
    const char* name;
    bool stored;
    int total;
    int add;
    int expected;
    const char* warning;  // the line a sum beyond the range gives; nullptr: none
  } cases[] = {
      {"no key yet", false, 0, 120, 120, nullptr},
      {"adds", true, 2000, 700, 2700, nullptr},
      {"zero", true, 2000, 0, 2000, nullptr},
      {"negative", true, 2000, -500, 1500, nullptr},
      {"up to the top exactly", true, INT_MAX - 10, 10, INT_MAX, nullptr},
      {"stops at the top", true, INT_MAX - 5, 10, INT_MAX,
       "WealthManager: the stored \"Points\" 2147483642 plus 10 is beyond the 32-bit range; it stops at "
       "2147483647"},
      {"stops at the top from the top", true, INT_MAX, 10, INT_MAX,
       "the stored \"Points\" 2147483647 plus 10 is beyond the 32-bit range"},
      {"stops at the bottom", true, INT_MIN + 5, -10, INT_MIN,
       "the stored \"Points\" -2147483643 plus -10 is beyond the 32-bit range; it stops at -2147483648"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunWorld world;
    if (c.stored) world.prefs.SetInt("Points", c.total);
    ASSERT_TRUE(world.LoadGarden());
    // Capturing starts after the scene has loaded, so only what TallyPoints logs is counted.
    engine::LogCapture log;
    world.Wealth().TallyPoints(c.add);
    EXPECT_EQ(world.prefs.GetInt("Points"), c.expected);
    EXPECT_FALSE(world.prefs.HasUnsavedChanges()) << "the store is saved at once";
    if (c.warning != nullptr)
      EXPECT_EQ(log.Count(engine::LogLevel::Warning, c.warning), 1);
    else
      EXPECT_EQ(log.Count(engine::LogLevel::Warning, "32-bit range"), 0);
  }
}

TEST(Ledger, TheDoubleUpRewardCountsTheRunTwiceAndReportsTheDoubledPoints) {
  RunWorld world;
  world.prefs.SetInt("Points", 2000);  // already holds the run's 700, added by its death
  ASSERT_TRUE(world.LoadGarden());
  world.Wealth().SetPlayerPoints(700);
  world.reports.scores.clear();
  world.Wealth().DoublePointsReward();
  // The death has added the 700 once, so the reward adds them once more: 2000 + 700. The run
  // itself doubles to 1400, and that figure goes to the leaderboard, not the stored 2700.
  EXPECT_EQ(world.prefs.GetInt("Points"), 2700);
  EXPECT_EQ(world.Wealth().PlayerPoints(), 1400);
  EXPECT_EQ(world.TextOf(run_test::kCounter), "00001400");
  ASSERT_EQ(world.reports.scores.size(), 1u);
  EXPECT_EQ(world.reports.scores[0].id, world.IdOf("leaderboard_points_world_records"));
  EXPECT_EQ(world.reports.scores[0].value, 1400);
}

TEST(Ledger, PointAchievementsFollowTheRunsPointsAndTheStoredTotal) {
  const char* const tiers[] = {"achievement_gettin_the_hang_of_it", "achievement_novice_survivor",
                               "achievement_experienced_slayer", "achievement_one_man_army"};
  // The rows place the first tier at 100 run points, the second above 999, the third at no more
  // than 5000 and the fourth at no more than 10000. The stored-total achievement is the total
  // divided by 100000, as a percentage: 250000 gives 2.5, 10000000 gives 100, and 2000000000 is
  // held at 100. Without a stored total it isn't reported at all.
  const struct {
    int runPoints;
    int stored;  // -1: no "Points" key
    int tiersReported;
    double richie;  // -1: not reported
  } cases[] = {
      {99, 500, 0, 0.005},    {100, -1, 1, -1},          {999, 1000, 1, 0.01},
      {5000, 250000, 3, 2.5}, {10000, 10000000, 4, 100}, {20000, 2000000000, 4, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("run points " + std::to_string(c.runPoints));
    RunWorld world;
    if (c.stored >= 0) world.prefs.SetInt("Points", c.stored);
    ASSERT_TRUE(world.LoadGarden());
    world.Wealth().SetPlayerPoints(c.runPoints);
    world.Wealth().ManagePointAchievements();
    const auto& progress = world.reports.progress;
    // The reports are matched by position: tiers from the lowest up, then the stored total last.
    // The row of 5000 points has 3 + 1 = 4 of them.
    ASSERT_EQ(progress.size(), static_cast<size_t>(c.tiersReported + (c.richie >= 0 ? 1 : 0)));
    for (int i = 0; i < c.tiersReported; ++i) {
      EXPECT_EQ(progress[static_cast<size_t>(i)].id, world.IdOf(tiers[i]));
      EXPECT_EQ(progress[static_cast<size_t>(i)].value, 100.0);
    }
    if (c.richie >= 0) {
      EXPECT_EQ(progress.back().id, world.IdOf("achievement_richie_rich"));
      EXPECT_NEAR(progress.back().value, c.richie, 1e-6);
    }
  }
}

TEST(Ledger, SignedInADeathReportsTheScoreAndSignedOutItLogsTheSkippedReportOnly) {
  for (bool signedIn : {true, false}) {
    SCOPED_TRACE(signedIn ? "signed in" : "signed out");
    RunWorld world;
    world.reports.authenticated = signedIn;
    engine::LogCapture log;
    ASSERT_TRUE(world.LoadGarden());
    world.Wealth().SetPlayerPoints(300);
    // No "Points" key is set before this death, and a missing key gives no stored-total report.
    // Two reports therefore need the tally to be written before the achievements are worked out.
    // 300 points reach the first tier only.
    world.Death().OnDeath();
    EXPECT_EQ(world.prefs.GetInt("Points"), 300) << "the tally does not need the game service";
    if (signedIn) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Plain, "sending 300 score to GPS"));
      EXPECT_EQ(world.reports.scores.size(), 1u);
      EXPECT_EQ(world.reports.progress.size(), 2u) << "the first tier and the stored-total progress";
    } else {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Plain, "cant send score cause not authenticated to GPS"));
      EXPECT_FALSE(log.Contains("sending"));
      EXPECT_TRUE(world.reports.scores.empty());
      EXPECT_TRUE(world.reports.progress.empty());
    }
  }
}

TEST(Ledger, EachAmountBuildsOneCueTemplateAndEveryCueRisesUnderTheAnchorForASecond) {
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden());
  game::WealthManager& wealth = world.Wealth();
  engine::SceneObject* anchor = world.Find("Canvas/PointsCueAnchor");
  ASSERT_NE(anchor, nullptr);

  wealth.ActivateVisualCue(20);
  ASSERT_EQ(wealth.CueTemplates().size(), 1u);
  engine::SceneObject* perAmount = wealth.CueTemplates().at(20).Get();
  ASSERT_NE(perAmount, nullptr);
  EXPECT_EQ(perAmount->Parent(), nullptr) << "the per-amount template stays unparented";
  EXPECT_FALSE(perAmount->ActiveSelf()) << "and out of sight";
  ASSERT_EQ(anchor->ChildCount(), 1u);
  EXPECT_EQ(world.TextOf("Canvas/PointsCueAnchor/" + anchor->Child(0)->Name()), "+ 20");

  // Six frames give the first cue a start of about 0.1 s over the next two, which the height and
  // lifetime checks below rely on.
  world.Frames(6);
  wealth.ActivateVisualCue(20);
  wealth.ActivateVisualCue(15);
  EXPECT_EQ(wealth.CueTemplates().size(), 2u) << "a second cue of 20 builds no template";
  EXPECT_EQ(anchor->ChildCount(), 3u);
  auto* first = anchor->Child(0)->FindComponent<engine::UiRect>();
  auto* later = anchor->Child(1)->FindComponent<engine::UiRect>();
  EXPECT_GT(first->anchoredPosition.y, later->anchoredPosition.y) << "an older cue has risen further";

  // The first cue is now about 1.05 s old and gone, the other two 0.95 s and still there; 0.2 s
  // later they are 1.15 s old and gone as well.
  world.Run(0.95f);
  EXPECT_EQ(anchor->ChildCount(), 2u) << "the first cue is gone after its second";
  world.Run(0.2f);
  EXPECT_EQ(anchor->ChildCount(), 0u);
  EXPECT_EQ(wealth.CueTemplates().size(), 2u) << "the templates stay until the scene ends";
}

}  // namespace
