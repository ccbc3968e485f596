// The test video as a player meets it (TestVideoScreen, the ad service's presenter): the
// panel, its countdown on unscaled time, and the close control that ends the video Skipped
// early or Finished at the end; and the service's side of the presentation.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/l10n/Localization.h"
#include "tests/game_services/AdWorld.h"

namespace {

using ads_test::AdWorld;
using engine::AdResult;

// Records the offer's end of the video through its log lines.
TEST(TestVideo, CountsDownWhileTheGameIsPausedAndClosesSkippedEarlyOrFinishedAtTheEnd) {
  struct Case {
    float closeAt;  // seconds into the video at which the player presses close
    bool closes;    // the press ends the video
    const char* label;
    bool paid;
    bool skipLine;  // "Ad finished on skip"
  };
  // The shipped videos: 15 s, skippable after 5.
  const std::vector<Case> cases = {
      {2.0f, false, "Skip", false, false},
      {6.0f, true, "Skip", true, true},
      {16.0f, true, "Close", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "close at " << c.closeAt << " s");
    AdWorld world;  // no scripted outcome: the player closes the video
    engine::LogCapture log;
    ASSERT_TRUE(world.LoadGarden({ads_test::kNoInterstitial}));
    world.KillPlayer();
    ASSERT_TRUE(world.WaitUntilUsable(ads_test::kKeepPlayingAccept));
    world.PressOffer(ads_test::kKeepPlayingAccept);
    ASSERT_TRUE(world.Shown(ads_test::kVideoPanel));
    EXPECT_EQ(world.TextOf(ads_test::kVideoPanel + "/Placement"), "Rewarded_Android");
    EXPECT_EQ(world.TextOf(ads_test::kVideoPanel + "/Title"), "Test ad");
    EXPECT_EQ(world.TextOf(ads_test::kVideoPanel + "/Countdown/Value"), "15");
    EXPECT_FALSE(world.Usable(ads_test::kVideoClose)) << "not closable before it may be skipped";
    world.RunUntil([&] { return world.Ads().NowPlaying()->elapsed + 1e-3f >= c.closeAt; }, 20);
    EXPECT_EQ(world.TextOf(ads_test::kVideoClose + "/Label"), c.label);
    const int left = static_cast<int>(std::ceil(world.Ads().NowPlaying()->Remaining() - 1e-4f));
    EXPECT_EQ(world.TextOf(ads_test::kVideoPanel + "/Countdown/Value"), std::to_string(left));
    EXPECT_EQ(world.engine.TimeScale(), 0.0f) << "the countdown runs on unscaled time";
    world.Tap(ads_test::kVideoClose);
    world.Frames(1);
    EXPECT_EQ(world.Ads().NowPlaying() == nullptr, c.closes);
    EXPECT_EQ(world.Shown(ads_test::kVideoPanel), !c.closes);
    EXPECT_EQ(world.Shown("Canvas"), c.paid);
    EXPECT_EQ(log.Contains("Ad finished on skip"), c.skipLine);
  }
}

TEST(TestVideo, APlayedOutVideoWaitsForTheCloseAtZero) {
  AdWorld world;
  ASSERT_TRUE(world.LoadGarden({ads_test::kNoInterstitial}));
  world.KillPlayer();
  ASSERT_TRUE(world.WaitUntilUsable(ads_test::kKeepPlayingAccept));
  world.PressOffer(ads_test::kKeepPlayingAccept);
  world.Run(30);
  ASSERT_NE(world.Ads().NowPlaying(), nullptr);
  EXPECT_TRUE(world.Ads().WaitsForClose());
  EXPECT_EQ(world.TextOf(ads_test::kVideoPanel + "/Countdown/Value"), "0");
  EXPECT_TRUE(world.Usable(ads_test::kVideoClose));
  EXPECT_EQ(world.TextOf(ads_test::kVideoClose + "/Label"), "Close");
  EXPECT_TRUE(world.Shown(run_test::kKeepPlaying)) << "nothing paid yet";
}

TEST(TestVideo, AScriptedOutcomeEndsTheVideoByItselfAndThePanelGoesWithIt) {
  engine::AdScript script;
  script.outcome = engine::AdScript::Outcome::Finished;
  AdWorld world(script);
  ASSERT_TRUE(world.LoadGarden({ads_test::kNoInterstitial}));
  world.KillPlayer();
  ASSERT_TRUE(world.WaitUntilUsable(ads_test::kKeepPlayingAccept));
  world.PressOffer(ads_test::kKeepPlayingAccept);
  EXPECT_TRUE(world.Shown(ads_test::kVideoPanel));
  world.Run(15.1f);
  EXPECT_FALSE(world.Shown(ads_test::kVideoPanel));
  EXPECT_TRUE(world.Shown("Canvas"));
}

TEST(TestVideo, ItsTextsAreLocalized) {
  struct Case {
    std::string locale;
    std::string title, skip, close;
  };
  const std::vector<Case> cases = {
      {"fr", "Publicité de test", "Passer", "Fermer"},
      {"de", "Testwerbung", "Überspringen", "Schließen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    AdWorld world;
    ASSERT_TRUE(world.LoadGarden({ads_test::kNoInterstitial}));
    auto* l10n = world.engine.Service<engine::Localization>();
    world.Frames(2);
    ASSERT_TRUE(l10n->SetSelectedLocale(c.locale));
    world.KillPlayer();
    ASSERT_TRUE(world.WaitUntilUsable(ads_test::kKeepPlayingAccept));
    world.PressOffer(ads_test::kKeepPlayingAccept);
    world.Frames(1);
    EXPECT_EQ(world.TextOf(ads_test::kVideoPanel + "/Title"), c.title);
    EXPECT_EQ(world.TextOf(ads_test::kVideoClose + "/Label"), c.skip);
    world.Run(16);
    EXPECT_EQ(world.TextOf(ads_test::kVideoClose + "/Label"), c.close);
  }
}

}  // namespace
