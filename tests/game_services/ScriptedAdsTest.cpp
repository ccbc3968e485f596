// The input scripts of content/scripts that play the video offers, as the README runs them.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/input/TouchInput.h"
#include "tests/game_services/AdWorld.h"

namespace {

using ads_test::AdWorld;

// A field override, written as object, component, field and value, that both tests hand to
// LoadGarden before their script is loaded.
const std::string kFirstTierOfOneKill =
    "GameManager:ProgressionManager.killTiers=[1, 10, 15, 20, 25, 30, 35]";

// Only loads the script into the host's touch input; its presses happen as the caller runs the
// world. The result is returned so that a test can stop there, while the loader's message is
// already reported here.
bool Play(AdWorld& world, const std::string& script) {
  std::string error;
  const bool loaded = engine::LoadInputScript(std::string(BACKLINE_CONTENT_DIR) + "/scripts/" + script,
                                              world.host.Touch(), error);
  EXPECT_TRUE(loaded) << error;
  return loaded;
}

TEST(ScriptedAds, AContinueByVideoThenASecondDeathAndTheDoubleUp) {
  AdWorld world;
  engine::LogCapture log;
  ASSERT_TRUE(world.LoadGarden({kFirstTierOfOneKill}, /*zombies=*/true));
  ASSERT_TRUE(Play(world, "keep_playing.json"));
  // The continue: closed at 63.5 s of the script, 33.9 s of game time.
  world.Run(63.6f);
  EXPECT_EQ(world.Death().deathCountThisSession, 1);
  EXPECT_EQ(world.engine.TimeScale(), 1.0f);
  EXPECT_TRUE(world.Shown(ads_test::kInvincible));
  EXPECT_EQ(world.Progression().totalKillCount, 4) << "the walker shot and the three on stage";
  // Ten points for each of the four kills.
  EXPECT_EQ(world.Wealth().PlayerPoints(), 40);
  EXPECT_EQ(world.PlayerHealth().currentAliveState, game::AliveState::Dead) << "untouchable until the revive";
  // Brings the script to 63.6 + 10.1 = 73.7 s, the figure subtracted from 108 in the next long
  // run.
  world.Run(10.1f);
  EXPECT_EQ(world.PlayerHealth().currentAliveState, game::AliveState::Alive);
  EXPECT_EQ(world.PlayerHealth().currentHP, 100);
  EXPECT_FALSE(world.Shown(ads_test::kInvincible));
  // The second death, the statistics and the double-up.
  world.Run(108 - 73.7f);
  EXPECT_EQ(world.Death().deathCountThisSession, 2);
  EXPECT_TRUE(world.Shown(run_test::kStats));
  EXPECT_EQ(world.TextOf(run_test::kStats + "/Kills/Value"), "4");
  // The 40 points doubled, padded with zeros to eight digits; the stored "Points" below holds the
  // same 80.
  EXPECT_EQ(world.TextOf(run_test::kStats + "/Points/Value"), "00000080");
  EXPECT_FALSE(world.Shown(ads_test::kDoubleUpButton));
  EXPECT_EQ(world.prefs.GetInt("Points"), 80);
  EXPECT_FALSE(log.Contains("Interstitial ad not ready"));
}

TEST(ScriptedAds, TheOfferPressedBeforeItsVideoIsReady) {
  engine::AdScript script;
  // Set before the world is built from the script. The press checked at 48.1 s therefore comes
  // before any video can be ready.
  script.readySeconds = 60;  // --ad-ready-delay 60
  AdWorld world(script);
  engine::LogCapture log;
  ASSERT_TRUE(world.LoadGarden({kFirstTierOfOneKill}, /*zombies=*/true));
  ASSERT_TRUE(Play(world, "offer_not_ready.json"));
  world.Run(48.1f);
  EXPECT_TRUE(world.Shown(ads_test::kNotice));
  EXPECT_TRUE(log.Contains("Rewarded video is not ready at the moment! Please try again later!"));
  // The refused press leaves the offer on screen, so it can be pressed again later.
  EXPECT_TRUE(world.Shown(run_test::kKeepPlaying));
  // The notice goes by itself within these 3 s, which end at 51.1 s. The last run then goes on to
  // 80 s, well past the 60 s delay, and finds the game continued.
  world.Run(3);
  EXPECT_FALSE(world.Shown(ads_test::kNotice));
  world.Run(80 - 51.1f);
  EXPECT_EQ(world.engine.TimeScale(), 1.0f);
  EXPECT_TRUE(world.Shown("Canvas"));
  EXPECT_TRUE(world.Shown(ads_test::kInvincible));
}

}  // namespace
