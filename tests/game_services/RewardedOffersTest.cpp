// The rewarded offers of the end-of-run screens: what they hear from the ad service, how each
// end of a video pays (or not), the continue and the double-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/game_services/AdWorld.h"

namespace {

using ads_test::AdWorld;
using engine::AdResult;
using engine::AdScript;

// With the service scripted never to be ready, the direct OnReady call is the one thing that can
// turn the button on. The rewarded placement of the other platform counts as foreign too, so the
// whole name has to match and not just its kind.
TEST(RewardedOffers, OnlyTheReadyNoticeOfTheirOwnPlacementTurnsTheButtonOn) {
  struct Case {
    std::string placement;
    bool turnsOn;
  };
  const std::vector<Case> cases = {{"Interstitial_Android", false},
                                   {"Banner_Android", false},
                                   {"Rewarded_iOS", false},
                                   {"Rewarded_Android", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    AdScript script;
    script.neverReady = true;  // the test tells the offer itself
    AdWorld world(script);
    engine::LogCapture log;
    ASSERT_TRUE(world.LoadGarden({ads_test::kNoInterstitial}));
    world.KillPlayer();
    world.Frames(1);
    ASSERT_TRUE(world.KeepPlaying().Listening());
    EXPECT_FALSE(world.Usable(ads_test::kKeepPlayingAccept)) << "off until its placement is ready";
    world.KeepPlaying().OnReady(c.placement);
    EXPECT_EQ(world.Usable(ads_test::kKeepPlayingAccept), c.turnsOn);
    // The log line goes with the button: a notice for a foreign placement leaves no trace.
    EXPECT_EQ(log.Contains("Ad ready"), c.turnsOn);
  }
}

// Covers the order opposite to waiting on an open offer: the placements are ready before the
// death, so the offer must learn of it on starting to listen. One frame has to be enough, which is
// why there is no WaitUntilUsable here.
TEST(RewardedOffers, TheButtonComesOnWhenTheVideoIsReadyAndGoesOffWithEveryShowing) {
  AdWorld world;
  ASSERT_TRUE(world.LoadGarden({ads_test::kNoInterstitial}));
  world.Run(3);  // the placements are ready: the offer hears so as soon as it listens
  world.KillPlayer();
  world.Frames(1);
  EXPECT_TRUE(world.Usable(ads_test::kKeepPlayingAccept));
  world.Tap(ads_test::kKeepPlayingDecline);
  EXPECT_FALSE(world.KeepPlaying().Listening()) << "a hidden offer does not listen";
}

// Each end of a video, for both offers: what is paid, what is logged, whether the offer
// still listens.
TEST(RewardedOffers, AFinishedOrSkippedVideoPaysAndAFailedOnePaysNothingAndStopsListening) {
  // Both offers go through the same three endings, each in a world of its own, so that the death,
  // points and stored total of one do not reach the other.
  struct Case {
    AdScript::Outcome outcome;
    bool pays;
    const char* line;  // logged at the end
    engine::LogLevel level;
  };
  const std::vector<Case> cases = {
      {AdScript::Outcome::Finished, true, "Ad did start", engine::LogLevel::Plain},
      {AdScript::Outcome::Skipped, true, "Ad finished on skip", engine::LogLevel::Plain},
      {AdScript::Outcome::Failed, false, "The ad did not finish due to an error.", engine::LogLevel::Warning},
  };
  for (const Case& c : cases) {
    // Turns the scripted outcome into the result of the same name, just to label failures.
    SCOPED_TRACE(engine::AdResultName(c.outcome == AdScript::Outcome::Finished  ? AdResult::Finished
                                      : c.outcome == AdScript::Outcome::Skipped ? AdResult::Skipped
                                                                                : AdResult::Failed));
    AdScript script;
    script.outcome = c.outcome;
    {
      SCOPED_TRACE("keep playing");
      AdWorld world(script);
      engine::LogCapture log;
      ASSERT_TRUE(world.LoadGarden({ads_test::kNoInterstitial}));
      world.KillPlayer();
      ASSERT_TRUE(world.WaitUntilUsable(ads_test::kKeepPlayingAccept));
      world.PressOffer(ads_test::kKeepPlayingAccept);
      ASSERT_NE(world.Ads().NowPlaying(), nullptr);
      EXPECT_TRUE(world.Shown(ads_test::kVideoPanel));
      ASSERT_TRUE(world.WaitForVideoEnd());
      world.Frames(1);
      EXPECT_FALSE(world.Shown(ads_test::kVideoPanel));
      EXPECT_TRUE(log.Contains(c.level, c.line));
      EXPECT_FALSE(world.KeepPlaying().Listening()) << "the continue stops listening either way";
      // A paid continue sets time going again and brings back the run's Canvas in place of the
      // offer. After a failure the game stays paused with the offer still up.
      EXPECT_EQ(world.engine.TimeScale(), c.pays ? 1.0f : 0.0f);
      EXPECT_EQ(world.Shown("Canvas"), c.pays);
      EXPECT_EQ(world.Shown(run_test::kKeepPlaying), !c.pays);
      if (!c.pays) {
        // A press on the same offer shows nothing it could not pay for.
        world.Run(3);
        // Emptied so that the line looked for below can come only from this second press.
        log.Clear();
        world.PressOffer(ads_test::kKeepPlayingAccept);
        EXPECT_EQ(world.Ads().NowPlaying(), nullptr);
        EXPECT_TRUE(world.Shown(ads_test::kNotice));
        EXPECT_TRUE(log.Contains("Rewarded video is not ready at the moment! Please try again later!"));
      }
    }
    {
      SCOPED_TRACE("double up");
      AdWorld world(script);
      engine::LogCapture log;
      ASSERT_TRUE(world.LoadGarden({ads_test::kNoInterstitial}));
      // Set before the death, which adds the run's points to the stored total: both stand at 700
      // when the offer opens.
      world.Wealth().SetPlayerPoints(700);
      world.ReachDoubleUpOffer();
      ASSERT_TRUE(world.WaitUntilUsable(ads_test::kDoubleUpAccept));
      world.PressOffer(ads_test::kDoubleUpAccept);
      ASSERT_TRUE(world.WaitForVideoEnd());
      world.Frames(1);
      EXPECT_TRUE(log.Contains(c.level, c.line));
      // The reward adds another 700 to the run and to the store, so both read 1400. A failed video
      // leaves them as the death left them.
      EXPECT_EQ(world.Wealth().PlayerPoints(), c.pays ? 1400 : 700);
      EXPECT_EQ(world.prefs.GetInt("Points"), c.pays ? 1400 : 700);
      EXPECT_FALSE(world.DoubleUp().Listening());
      // The button that opens the offer goes away once the double-up is paid. After a failure it
      // stays, which makes the second try below possible.
      EXPECT_EQ(world.Shown(ads_test::kDoubleUpButton), !c.pays);
      if (!c.pays) {
        // Declined and opened again, the offer listens and pays anew.
        world.Ads().SetScript({});
        // The failed offer stopped listening and has to be closed and opened anew to listen again.
        // Its script was replaced by the default one first, so this second video can succeed.
        world.Tap(run_test::kDoubleUpOffer + "/DeclineDoubleUp");
        world.Press(ads_test::kDoubleUpButton);
        world.Frames(1);
        world.Lift();
        world.Frames(1);
        EXPECT_TRUE(world.DoubleUp().Listening());
        ASSERT_TRUE(world.WaitUntilUsable(ads_test::kDoubleUpAccept));
        world.PressOffer(ads_test::kDoubleUpAccept);
        // Under the default script the video waits for its close button, so the test taps it
        // instead of waiting for the end.
        ASSERT_TRUE(world.RunUntil([&] { return world.Ads().WaitsForClose(); }, 20));
        world.Tap(ads_test::kVideoClose);
        world.Frames(1);
        // 700 doubled once: the failed first video added nothing.
        EXPECT_EQ(world.Wealth().PlayerPoints(), 1400);
      }
    }
  }
}

// The handler is called directly with the interstitial's placement. A finish must not pay, and a
// failure must neither end the listening nor log the warning, or a foreign video could use up an
// offer that the player still has open.
TEST(RewardedOffers, AnotherPlacementsVideoEndingWhileAnOfferListensPaysNothing) {
  AdWorld world;
  engine::LogCapture log;
  ASSERT_TRUE(world.LoadGarden({ads_test::kNoInterstitial}));
  world.Wealth().SetPlayerPoints(700);
  world.ReachDoubleUpOffer();
  world.DoubleUp().OnDidFinish("Interstitial_Android", AdResult::Finished);
  world.DoubleUp().OnDidFinish("Interstitial_Android", AdResult::Failed);
  EXPECT_EQ(world.Wealth().PlayerPoints(), 700);
  EXPECT_TRUE(world.DoubleUp().Listening());
  EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "The ad did not finish due to an error."));
}

TEST(RewardedOffers, APressBeforeTheVideoIsReadyShowsTheNoticeWhichClosesItself) {
  AdScript script;
  // Long enough that the press, made soon after the load, comes before the video is ready.
  script.readySeconds = 10;
  AdWorld world(script);
  engine::LogCapture log;
  ASSERT_TRUE(world.LoadGarden({ads_test::kNoInterstitial}));
  world.KillPlayer();
  EXPECT_FALSE(world.Usable(ads_test::kKeepPlayingAccept));
  world.PressOffer(ads_test::kKeepPlayingAccept);  // the press reaches the offer although its button is off
  EXPECT_TRUE(log.Contains(engine::LogLevel::Plain,
                           "Rewarded video is not ready at the moment! Please try again later!"));
  EXPECT_TRUE(world.Shown(ads_test::kNotice));
  EXPECT_EQ(world.TextOf(ads_test::kNotice + "/Text"),
            "No video available right now. Please try again later.");
  EXPECT_EQ(world.Ads().NowPlaying(), nullptr);
  EXPECT_TRUE(world.Shown(run_test::kKeepPlaying)) << "the offer stays";
  // The two checks stand on either side of the 2.5 s: still shown after 2.4 s, gone after 2.6 s.
  // The offer has the game paused meanwhile, so the notice cannot be counting scaled game time.
  world.Run(2.4f);
  EXPECT_TRUE(world.Shown(ads_test::kNotice));
  world.Run(0.2f);
  EXPECT_FALSE(world.Shown(ads_test::kNotice)) << "it closes itself after 2.5 s, the game paused";
  // Once the video is ready, the same offer plays it and pays.
  ASSERT_TRUE(world.WaitUntilUsable(ads_test::kKeepPlayingAccept, 10));
  world.PressOffer(ads_test::kKeepPlayingAccept);
  EXPECT_NE(world.Ads().NowPlaying(), nullptr);
}

// Follows one continue along its timeline, counted from the reward: the zombies die at once, the
// push comes at 2 s, damage is tried at about 6 s, the revive comes at 10 s, and a second death
// then ends the run for good.
TEST(Continue, EveryZombieOnStageDiesAndPaysThePlayerIsPushedAt2sAndRevivedAt10s) {
  AdScript script;
  script.outcome = AdScript::Outcome::Finished;
  AdWorld world(script);
  engine::LogCapture log;
  ASSERT_TRUE(world.LoadGarden({ads_test::kNoInterstitial}));
  world.Spawn().zombiesOnStage = 4;  // the stage target: four walkers come out
  world.Spawn().ReleaseZombie();
  world.Run(3);
  std::vector<game::HealthManager*> onStage;
  // Keeps the zombies that are out on the stage, passing over empty references and inactive
  // objects. The pointers are used again after the reward, to see that these same four died.
  for (const auto& h : world.Spawn().zombieHealths)
    if (h.Get() != nullptr && h.Get()->Object().ActiveSelf()) onStage.push_back(h.Get());
  ASSERT_EQ(onStage.size(), 4u);
  // Noted before the death, since points or kills from before it would otherwise blur what the
  // reward paid.
  const int killsBefore = world.Progression().totalKillCount;
  const int pointsBefore = world.Wealth().PlayerPoints();

  world.KillPlayer();
  EXPECT_EQ(world.PlayerHealth().currentAliveState, game::AliveState::Dead);
  ASSERT_TRUE(world.WaitUntilUsable(ads_test::kKeepPlayingAccept));
  world.PressOffer(ads_test::kKeepPlayingAccept);
  ASSERT_TRUE(world.WaitForVideoEnd());
  // Game time at the reward, the zero that the 2 s and 10 s below are measured from.
  const double rewardedAt = world.engine.GameTime();

  // The reward: the run is back, the four zombies died and paid at once.
  EXPECT_EQ(world.engine.TimeScale(), 1.0f);
  EXPECT_TRUE(world.Shown("Canvas"));
  EXPECT_FALSE(world.Shown(run_test::kPanels));
  for (const game::HealthManager* h : onStage) {
    EXPECT_EQ(h->currentAliveState, game::AliveState::Dead);
  }
  // The deaths caused by the reward count like ordinary kills: 4 kills, and 4 times 10 points in
  // the next check.
  EXPECT_EQ(world.Progression().totalKillCount, killsBefore + 4);
  EXPECT_EQ(world.Wealth().PlayerPoints(), pointsBefore + 40) << "four walkers of 10";
  EXPECT_TRUE(world.Shown(ads_test::kInvincible));
  EXPECT_EQ(world.Death().deathCountThisSession, 1) << "the death count stays";

  // The push at 2 s.
  const float zBefore = world.Find("Player")->Position().z;
  // The flag marks the start of the push. The wait may take 3 s, and the check after it holds the
  // moment to within 0.05 s of 2.
  ASSERT_TRUE(world.RunUntil([&] { return world.PlayerHealth().shouldApplyForceForward; }, 3));
  EXPECT_NEAR(world.engine.GameTime() - rewardedAt, 2.0, 0.05);
  world.Run(1);
  EXPECT_GT(world.Find("Player")->Position().z, zBefore + 0.3f) << "pushed forward";

  // Within the ten seconds a zombie's swing, or any damage, does no harm.
  world.Run(3);
  // About 6 s after the reward the run is going, yet the player's state is still Dead. Code that
  // reads this state must not take it to mean that the run is over.
  EXPECT_EQ(world.PlayerHealth().currentAliveState, game::AliveState::Dead);
  // As much as the 100 HP the player is revived with. A live player would die of it, which would
  // raise the death count, pause the game and open the panels.
  world.PlayerHealth().DealDamage(100);
  world.Frames(1);
  EXPECT_EQ(world.Death().deathCountThisSession, 1);
  EXPECT_EQ(world.engine.TimeScale(), 1.0f);
  EXPECT_FALSE(world.Shown(run_test::kPanels));

  // The revive at 10 s, when the countdown is over.
  ASSERT_TRUE(
      world.RunUntil([&] { return world.PlayerHealth().currentAliveState == game::AliveState::Alive; }, 6));
  EXPECT_NEAR(world.engine.GameTime() - rewardedAt, 10.0, 0.05);
  // Revived at full health: the damage dealt in the meantime has left no mark.
  EXPECT_EQ(world.PlayerHealth().currentHP, 100);
  world.Frames(1);
  EXPECT_FALSE(world.Shown(ads_test::kInvincible));
  // A second death shows the statistics (one continue per run).
  world.KillPlayer();
  // The first death counted 1 and the continue did not take it back, so this one makes 2 and goes
  // straight to the statistics, with no offer.
  EXPECT_EQ(world.Death().deathCountThisSession, 2);
  EXPECT_TRUE(world.Shown(run_test::kStats));
  EXPECT_FALSE(world.Shown(run_test::kKeepPlaying));
}

TEST(DoubleUp, SevenHundredRunPointsBecome1400AndTheStoredTotalRisesBy700) {
  AdWorld world;
  engine::LogCapture log;
  ASSERT_TRUE(world.LoadGarden({ads_test::kNoInterstitial}));
  world.Wealth().SetPlayerPoints(700);
  world.ReachDoubleUpOffer();
  // The death has already stored the run's 700, so the reward may add just the other 700. Adding
  // the doubled run as a whole would make the total 2100.
  EXPECT_EQ(world.prefs.GetInt("Points"), 700) << "the death added the run once";
  ASSERT_TRUE(world.WaitUntilUsable(ads_test::kDoubleUpAccept));
  world.PressOffer(ads_test::kDoubleUpAccept);
  ASSERT_TRUE(world.RunUntil([&] { return world.Ads().WaitsForClose(); }, 20));
  world.Tap(ads_test::kVideoClose);
  world.Frames(1);
  // The statistics are already open behind the offer and have to show the new value, padded with
  // zeros to eight digits.
  EXPECT_EQ(world.TextOf(run_test::kStats + "/Points/Value"), "00001400");
  EXPECT_EQ(world.prefs.GetInt("Points"), 1400);
  EXPECT_FALSE(world.Shown(run_test::kDoubleUp));
  EXPECT_FALSE(world.Shown(ads_test::kDoubleUpButton)) << "the double-up is taken once";
  EXPECT_TRUE(world.Shown(run_test::kStats));
}

}  // namespace
