// The input scripts of content/scripts that play the end of a run, as the README runs them.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/input/TouchInput.h"
#include "tests/game_progression/RunWorld.h"

namespace {

using run_test::RunWorld;

// Lowers the first tier to a single kill, so the one kill these scripts make is enough to ready
// the unlock button. The list keeps seven entries because a length other than the number of guns
// is logged as an error.
const std::string kFirstTierOfOneKill =
    "GameManager:ProgressionManager.killTiers=[1, 10, 15, 20, 25, 30, 35]";

// Only hands the script to the host's touch input; its touches play out as the caller then runs
// the world. A load failure is reported with its reason and returned as false, so a caller's
// ASSERT_TRUE stops before running an arena without input.
bool Play(RunWorld& world, const std::string& script) {
  std::string error;
  const bool loaded = engine::LoadInputScript(std::string(BACKLINE_CONTENT_DIR) + "/scripts/" + script,
                                              world.host.Touch(), error);
  EXPECT_TRUE(loaded) << error;
  return loaded;
}

TEST(ScriptedRun, AWholeRunKillsUnlocksDiesDeclinesAndShowsTheStatistics) {
  RunWorld world;
  engine::LogCapture log;
  ASSERT_TRUE(world.LoadGarden({kFirstTierOfOneKill}, /*zombies=*/true));
  ASSERT_TRUE(Play(world, "end_of_run.json"));
  world.Run(50);
  EXPECT_EQ(world.Get<game::WeaponManager>("Player")->UnlockedCount(), 2) << "the unlock button was used";
  EXPECT_EQ(world.Death().deathCountThisSession, 1);
  EXPECT_EQ(world.engine.TimeScale(), 0.0f);
  EXPECT_FALSE(world.Shown("Canvas"));
  EXPECT_FALSE(world.Shown(run_test::kKeepPlaying));
  EXPECT_TRUE(world.Shown(run_test::kStats));
  EXPECT_EQ(world.TextOf(run_test::kStats + "/Kills/Value"), "1");
  EXPECT_EQ(world.TextOf(run_test::kStats + "/TimeSurvived/Value"), "00:00:33");
  EXPECT_EQ(world.TextOf(run_test::kStats + "/Accuracy/Value"), "8.33%");
  EXPECT_EQ(world.TextOf(run_test::kStats + "/Points/Value"), "00000010");
  EXPECT_EQ(world.prefs.GetInt("Points"), 10);
}

TEST(ScriptedRun, PlayAgainFromTheStatisticsStartsAFreshRun) {
  RunWorld world;
  engine::LogCapture log;
  ASSERT_TRUE(world.LoadGarden({kFirstTierOfOneKill}, /*zombies=*/true));
  ASSERT_TRUE(Play(world, "play_again.json"));
  world.Run(52);
  EXPECT_EQ(world.engine.TimeScale(), 1.0f);
  EXPECT_EQ(world.Death().deathCountThisSession, 0);
  EXPECT_EQ(world.TextOf(run_test::kCounter), "00000000");
  EXPECT_TRUE(world.Shown("Canvas"));
  EXPECT_FALSE(world.Shown(run_test::kPanels));
  // The counter of the new run is back at zero while the 10 points of the finished run stay in the
  // preferences.
  EXPECT_EQ(world.prefs.GetInt("Points"), 10);
}

TEST(ScriptedRun, TheSettingsButtonAndAFocusLossPauseTheRun) {
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden({}, /*zombies=*/true));
  ASSERT_TRUE(Play(world, "settings_pause.json"));
  world.Run(16);
  // The world runs for 16 but the game clock stops near 8, because a time scale of 0 holds game
  // time still for the rest.
  EXPECT_NEAR(world.engine.GameTime(), 8.0, 0.05);
  EXPECT_TRUE(world.Shown(run_test::kSettings));
  EXPECT_EQ(world.engine.TimeScale(), 0.0f);
}

}  // namespace
