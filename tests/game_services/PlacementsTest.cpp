// The platform's placements and the ad service's initialisation (MonetizationManager), and
// the interstitial's chance before and from the run's second death.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/ContentLibrary.h"
#include "tests/game_services/AdWorld.h"

namespace {

using ads_test::AdWorld;

// Runs the same path on both platforms: the override picks the platform, the load must set the
// three placements and initialise the service, and then a death followed by a declined offer
// brings up the two components that copy a placement.
TEST(Placements, EachPlatformNamesItsOwnPlacementsAndInitialisesTheServiceWithItsGameId) {
  struct Case {
    std::string platform;
    std::string rewarded, interstitial, banner;
  };
  const std::vector<Case> cases = {
      {"Android", "Rewarded_Android", "Interstitial_Android", "Banner_Android"},
      {"IOS", "Rewarded_iOS", "Interstitial_iOS", "Banner_iOS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    AdWorld world;
    // Capturing starts before the load, so the lines logged while the service initialises are
    // searched for the game id too.
    engine::LogCapture log;
    ASSERT_TRUE(world.LoadGarden(
        {"MetaManager:MonetizationManager.currentGameID=" + c.platform, ads_test::kNoInterstitial}));
    const game::MonetizationManager& m = world.Monetization();
    EXPECT_EQ(m.rewardedID, c.rewarded);
    EXPECT_EQ(m.interstitialID, c.interstitial);
    EXPECT_EQ(m.bannerID, c.banner);
    ASSERT_NE(world.Ads().InitializedPlatform(), nullptr);
    EXPECT_EQ(world.Ads().InitializedPlatform()->name, c.platform);
    // The offers copy the rewarded placement when they first show.
    world.KillPlayer();
    EXPECT_EQ(world.KeepPlaying().adUnitID, c.rewarded);
    world.Tap(ads_test::kKeepPlayingDecline);
    world.Frames(1);
    // Declining the continue leads on to the statistics, whose interstitial component has its
    // placement by now. kNoInterstitial is among the overrides, yet the placement is still
    // expected to be filled in.
    EXPECT_EQ(world.Interstitial().adUnitID, c.interstitial);
    // The game ids are configuration: never in the log.
    const std::string gameId = world.Ads().InitializedPlatform()->gameId;
    for (const engine::LogLine& line : log.Lines())
      EXPECT_EQ(line.text.find(gameId), std::string::npos) << line.text;
  }
}

TEST(Placements, AnUnknownPlatformValueLeavesTheServiceAloneAndThePlacementsUnset) {
  AdWorld world;
  engine::LogCapture log;
  std::string error;
  // The hook works on the scene once it is built but before MonetizationManager has read its
  // platform, as the error expected below shows. Setting the field after LoadScene would come too
  // late. The overrides that LoadGarden takes as strings are applied here by hand.
  ASSERT_TRUE(world.engine.LoadScene("TheGardenSceneV2", &error, [&](engine::Scene& built, std::string& err) {
    if (!engine::ApplyFieldOverrides(world.engine, built, world.library,
                                     {"GameManager:SpawnManager.zombiesWaitTime=86400"}, err))
      return false;
    // A value no scene file can name: what an old build's stored number would read as.
    built.FindByPath("MetaManager")->FindComponent<game::MonetizationManager>()->currentGameID =
        static_cast<game::GameIDType>(2);
    // False would refuse the scene, as the failed override above does, with the reason in err.
    return true;
  })) << error;
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "gameID not found for adverstisement service initialization"));
  EXPECT_FALSE(world.Ads().IsInitialized());
  EXPECT_EQ(world.Monetization().rewardedID, "");
  EXPECT_EQ(world.Monetization().interstitialID, "");
  EXPECT_EQ(world.Monetization().bannerID, "");
  // An offer then never comes on, and a press says there is no video.
  world.KillPlayer();
  world.Run(3);
  // Three seconds are enough for the offer in the other tests to be ready; here no service was
  // initialised that could send the notice, so the button stays off.
  EXPECT_FALSE(world.Usable(ads_test::kKeepPlayingAccept));
  world.PressOffer(ads_test::kKeepPlayingAccept);
  EXPECT_TRUE(world.Shown(ads_test::kNotice));
  EXPECT_EQ(world.Ads().NowPlaying(), nullptr);
}

TEST(Interstitial, ComesByChanceBeforeTheSecondDeathAndNeverFromIt) {
  struct Case {
    int deathsBefore;    // deaths counted when the statistics show
    const char* chance;  // chanceToShowAd
    bool ready;          // the default placement is ready
    bool shown;          // an interstitial plays
    bool notReadyLine;   // "Interstitial ad not ready ..." is logged
  };
  // An interstitial needs fewer than two deaths, a lucky draw and a ready placement. With 1 death
  // and chance 1 it plays if ready and logs the line if not; with 2 deaths neither happens, even
  // when the placement is not ready, so the death count rules before readiness is looked at.
  // Chance 0 stops it despite 1 death and a ready placement.
  const std::vector<Case> cases = {
      {1, "1", true, true, false},  {0, "1", true, true, false},  {2, "1", true, false, false},
      {3, "1", true, false, false}, {1, "1", false, false, true}, {2, "1", false, false, false},
      {1, "0", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.deathsBefore << " deaths, chance " << c.chance
                                    << (c.ready ? "" : ", not ready"));
    engine::AdScript script;
    script.neverReady = !c.ready;
    AdWorld world(script);
    engine::LogCapture log;
    ASSERT_TRUE(
        world.LoadGarden({"Screens/GameOverPanel/GameOverStatsPanel:InterstitialAdOnEnable.chanceToShowAd=" +
                          std::string(c.chance)}));
    // Time for the placement to load, so that the ready cases do not fail merely for being early.
    world.Run(2.5f);
    // The count is written straight in and the screens are switched on by hand, so no death is
    // played that would raise it. It must be set before the statistics show, because the chance is
    // decided at that moment.
    world.Death().deathCountThisSession = c.deathsBefore;
    world.Find(run_test::kPanels)->SetActive(true);
    world.Find(run_test::kStats)->SetActive(true);
    world.Frames(2);
    const engine::AdVideo* video = world.Ads().NowPlaying();
    EXPECT_EQ(video != nullptr, c.shown);
    if (video != nullptr) {
      // No override names a platform here, so this is the placement of the scene's own setting.
      EXPECT_EQ(video->placement, "Interstitial_Android");
    }
    EXPECT_EQ(world.Shown(ads_test::kVideoPanel), c.shown) << "the test video shows it";
    EXPECT_EQ(log.Contains("Interstitial ad not ready at the moment! Please try again later!"),
              c.notReadyLine);
    // The draw is checked in all the cases, including those where the death count or the chance
    // rules the video out. Both ends of the range are allowed.
    const float draw = world.Interstitial().randUnif;
    EXPECT_GE(draw, 0.0f);
    EXPECT_LE(draw, 1.0f);
  }
}

TEST(Interstitial, DrawsAgainAtEveryShowingOfItsScreen) {
  AdWorld world;
  engine::LogCapture log;
  ASSERT_TRUE(world.LoadGarden(
      {"Screens/GameOverPanel/GameOverStatsPanel:InterstitialAdOnEnable.chanceToShowAd=0.5"}));
  world.Find(run_test::kPanels)->SetActive(true);
  engine::SceneObject* stats = world.Find(run_test::kStats);
  std::vector<float> draws;
  for (int i = 0; i < 4; ++i) {
    stats->SetActive(true);
    // Read with no frame in between: the draw has to happen inside SetActive itself. Switching the
    // screen off afterwards is what makes the next SetActive(true) a new showing.
    draws.push_back(world.Interstitial().randUnif);
    stats->SetActive(false);
  }
  // Fails only if all four draws are equal. One repeat by chance is no failure: 0.3, 0.3, 0.7, 0.7
  // passes on the middle pair. A value drawn once and kept would give four equal numbers.
  EXPECT_TRUE(draws[0] != draws[1] || draws[1] != draws[2] || draws[2] != draws[3]) << "one draw per showing";
}

}  // namespace
