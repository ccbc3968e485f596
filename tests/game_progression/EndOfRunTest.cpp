// The end of a run in the Garden: the death pauses and shows the offer or the statistics,
// the statistics' texts, the handlers of the end-of-run screens, the in-run settings and the
// focus, and the invincibility countdown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/KeyActions.h"
#include "game/arsenal/Ammo.h"
#include "game/arsenal/FireButton.h"
#include "game/arsenal/WeaponManager.h"
#include "game/progression/EndOfRunButtons.h"
#include "tests/game_progression/RunWorld.h"

namespace {

using run_test::kDoubleUp;
using run_test::kKeepPlaying;
using run_test::kPanels;
using run_test::kSettings;
using run_test::kSettingsButton;
using run_test::kStats;
using run_test::RunWorld;

// What the continue (a rewarded video) does to the screens, for tests of later deaths.
void Continue(RunWorld& world) {
  // Each panel a death can leave open is closed by itself, since the next death's check reads
  // whether the offer or the statistics show: a panel left on here would let that check pass or
  // fail for the wrong reason.
  for (const std::string& path : {kPanels, kKeepPlaying, kStats, kDoubleUp})
    world.Find(path)->SetActive(false);
  world.Find("Canvas")->SetActive(true);
  world.engine.SetTimeScale(1);
}

// The points are the run's total at each death, not what was earned since the last one. With two
// chances the totals 300, 500 and 800 add 300, 200 and 300 to the store, which ends at 800 rather
// than 1600. The first two deaths show the offer, and the third, with no chance left, goes
// straight to the statistics.
TEST(EndOfRun, EachDeathAddsTheNewPointsAndOffersAContinueWhileChancesRemain) {
  const struct {
    int chances;
    std::vector<int> pointsAtDeath;
    std::vector<bool> offers;
    std::vector<int> storedAfter;
  } cases[] = {
      {1, {300, 500}, {true, false}, {300, 500}},
      {2, {300, 500, 800}, {true, true, false}, {300, 500, 800}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("chances " + std::to_string(c.chances));
    RunWorld world;
    ASSERT_TRUE(
        world.LoadGarden({"GameManager:DeathManager.keepPlayingChances=" + std::to_string(c.chances)}));
    for (size_t i = 0; i < c.pointsAtDeath.size(); ++i) {
      SCOPED_TRACE("death " + std::to_string(i + 1));
      if (i > 0) Continue(world);
      world.Wealth().SetPlayerPoints(c.pointsAtDeath[i]);
      world.Death().OnDeath();
      world.Frames(1);
      EXPECT_EQ(world.engine.TimeScale(), 0.0f);
      EXPECT_FALSE(world.Shown("Canvas")) << "the in-run interface is hidden";
      EXPECT_TRUE(world.Shown(kPanels + "/Backdrop"));
      EXPECT_EQ(world.Shown(kKeepPlaying), c.offers[i]);
      EXPECT_EQ(world.Shown(kStats), !c.offers[i]);
      EXPECT_EQ(world.prefs.GetInt("Points"), c.storedAfter[i])
          << "only the points since the last death are added";
      // The next death adds only what lies above this mark: at the second, 500 - 300 = 200.
      EXPECT_EQ(world.Death().pointsAlreadyGiven, c.pointsAtDeath[i]);
      EXPECT_EQ(world.Death().deathCountThisSession, static_cast<int>(i + 1));
    }
  }
}

TEST(EndOfRun, DecliningShowsTheStatisticsAndTheDoubleUpOfferOpensOnPressAndCloses) {
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden());
  world.Death().OnDeath();
  world.Frames(1);
  world.ClearSounds();
  world.Tap(kKeepPlaying + "/DeclineKeepPlaying");
  EXPECT_FALSE(world.Shown(kKeepPlaying));
  EXPECT_TRUE(world.Shown(kStats));
  EXPECT_EQ(world.Plays("Ui_ButtonUp"), 1u);

  world.ClearSounds();
  // The finger goes down and stays down here: a Tap would also lift it and could not tell an
  // action on the press from one on the release.
  world.Press(kStats + "/DoubleUpButton");
  world.Frames(1);
  EXPECT_TRUE(world.Shown(kDoubleUp)) << "the double-up button acts on the press";
  world.Lift();
  world.Frames(1);
  EXPECT_EQ(world.Plays("Ui_ButtonUp"), 0u) << "and plays nothing";
  world.Tap(run_test::kDoubleUpOffer + "/DeclineDoubleUp");
  EXPECT_FALSE(world.Shown(kDoubleUp));
  EXPECT_TRUE(world.Shown(kStats));

  // Its pulse runs on unscaled time, so it moves while the game is paused.
  bool swelled = false;
  // The scale goes up and down, so the frames are watched for a moment above 1.01 instead of
  // reading the last one, which may fall in a trough.
  for (int i = 0; i < 40; ++i) {
    world.Frames(1);
    swelled = swelled || world.Find(kStats + "/DoubleUpButton")->LocalScale().x > 1.01f;
  }
  EXPECT_TRUE(swelled);
  EXPECT_EQ(world.engine.TimeScale(), 0.0f);
}

// PrettifyString takes a number already written as text and fills it out to two decimals, so "5.5"
// becomes "5.50%" and "0" becomes "0.00%". Exactly "100" is the one whole number here that gets no
// decimals; "150" gets them again.
TEST(EndOfRun, TheAccuracyTextHasTwoDecimalsAndKeepsRocketKillsUncapped) {
  const struct {
    const char* text;
    const char* shown;
  } texts[] = {{"0", "0.00%"},      {"50", "50.00%"},   {"5.5", "5.50%"},
               {"33.33", "33.33%"}, {"100", "100%"},    {"6.25", "6.25%"},
               {"12.5", "12.50%"},  {"150", "150.00%"}, {"250.5", "250.50%"}};
  for (const auto& t : texts) EXPECT_EQ(game::DeathManager::PrettifyString(t.text), t.shown) << t.text;

  // Accuracy is kills over shots as a percentage, rounded to two decimals: 2 of 3 gives 66.67%, 1
  // of 16 gives 6.25%. The ratio may pass 1, so 3 kills on 2 shots read 150.00%.
  const struct {
    int kills;
    int shots;
    const char* shown;
  } cases[] = {
      {0, 0, "0.00%"},  {0, 12, "0.00%"}, {10, 40, "25.00%"}, {1, 3, "33.33%"}, {5, 5, "100%"},
      {1, 16, "6.25%"}, {2, 3, "66.67%"}, {3, 2, "150.00%"},  {4, 0, "0.00%"}};  // every kill by rockets: no
                                                                                 // gun shot to divide by
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kills) + " kills, " + std::to_string(c.shots) + " shots");
    world.Progression().totalKillCount = c.kills;
    world.Stats().totalShotsFired = c.shots;
    world.Death().UpdateStatTexts();
    EXPECT_EQ(world.TextOf(kStats + "/Accuracy/Value"), c.shown);
    EXPECT_EQ(world.TextOf(kStats + "/Kills/Value"), std::to_string(c.kills));
  }
}

TEST(EndOfRun, TimeSurvivedCountsOnlyPlayedTime) {
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden());
  world.Run(40);
  world.Tap(kSettingsButton);  // ten seconds in the settings panel do not count
  world.Run(10);
  world.Tap(run_test::kClose);
  // The four steps taken off make up for the frames the two taps use. Played time comes to about
  // 40 + 35.4 = 75.4 s, far enough from either neighbouring second that a frame more or less still
  // reads 00:01:15.
  world.Run(35.4f - 2 * 2 * arena_test::ArenaWorld::kStep);
  world.Wealth().SetPlayerPoints(1234);
  world.Death().OnDeath();
  world.Run(5);  // nor does the time on the offer screen
  world.Death().UpdateStatTexts();
  EXPECT_EQ(world.TextOf(kStats + "/TimeSurvived/Value"), "00:01:15");
  EXPECT_EQ(world.TextOf(kStats + "/Points/Value"), "00001234");

  // Moving the start back by 25 h 2 min adds 90120 s to the 75 already played. The 90195 s are 1
  // day, 1 h, 3 min and 15 s, and with the day dropped the text is 01:03:15.
  world.Stats().startTime -= 3600 * 25 + 120;  // a day and an hour: days are not shown
  EXPECT_EQ(world.Stats().GetTimeSurvived(), "01:03:15");
}

TEST(EndOfRun, ADeathWhileFullAutoFireIsHeldStopsTheFireAndTheDeadCannotShoot) {
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden());
  auto* guns = world.Get<game::WeaponManager>("Player");
  guns->UnlockNextWeapon();
  guns->UnlockNextWeapon();
  guns->ChangeWeaponInHands(2);  // the P90, full-automatic
  world.Run(1);
  auto* ammo = world.Get<game::Ammo>("Player/Main Camera/WeaponHolder/P90_");
  auto* fire = world.Get<game::FireButton>("Canvas/FireButton");
  world.Press("Canvas/FireButton");
  world.Run(0.5f);
  ASSERT_TRUE(fire->isHoldingDownFireButton);
  ASSERT_LT(ammo->ammoInMag, ammo->maxAmmoInMag) << "it fires while held";
  ASSERT_GE(world.audioBackend.Count(engine::AudioEventKind::Play, "P90_Loop"), 1u);

  world.Death().OnDeath();
  // No frame runs between the death and these checks, so the button's release must happen inside
  // OnDeath and not at the next update.
  EXPECT_FALSE(fire->isHoldingDownFireButton);
  EXPECT_TRUE(fire->fireButtonReleasedSinceLastCall);
  EXPECT_GE(world.audioBackend.Count(engine::AudioEventKind::Stop), 1u) << "the full-automatic sound stops";
  // Both counts are taken after the death, as the rounds spent in the half second before it don't
  // matter.
  const int rounds = ammo->ammoInMag;
  const int shots = world.Stats().totalShotsFired;
  world.Run(1);  // the finger is still down
  world.Lift();
  world.Frames(1);
  world.Press("Canvas/FireButton");  // a new press where the hidden button was
  world.Run(1);
  world.Lift();
  world.Frames(1);
  EXPECT_EQ(ammo->ammoInMag, rounds);
  EXPECT_EQ(world.Stats().totalShotsFired, shots);
  EXPECT_FALSE(fire->isHoldingDownFireButton);
}

TEST(EndOfRun, PlayAgainStartsAFreshRunOfTheSameMap) {
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden());
  world.Wealth().SetPlayerPoints(450);
  for (int i = 0; i < 3; ++i) world.Progression().IncrementKillCount();
  world.Death().OnDeath();
  world.Frames(1);
  world.Tap(kKeepPlaying + "/DeclineKeepPlaying");
  world.Tap(kStats + "/PlayAgainButton");
  world.Frames(1);
  EXPECT_EQ(world.engine.ActiveScene()->Name(), "TheGardenSceneV2");
  EXPECT_EQ(world.engine.TimeScale(), 1.0f);
  EXPECT_EQ(world.Wealth().PlayerPoints(), 0);
  EXPECT_EQ(world.TextOf(run_test::kCounter), "00000000");
  EXPECT_EQ(world.Death().deathCountThisSession, 0);
  EXPECT_EQ(world.Death().pointsAlreadyGiven, 0);
  EXPECT_EQ(world.Progression().totalKillCount, 0);
  EXPECT_TRUE(world.Shown("Canvas"));
  EXPECT_FALSE(world.Shown(kPanels));
  // The death tallied the 450 into the preferences, which outlive the scene; the counters went
  // with it.
  EXPECT_EQ(world.prefs.GetInt("Points"), 450) << "the stored total is kept";
}

TEST(EndOfRun, TheMainMenuButtonAsksForTheMainMenuByName) {
  RunWorld world;
  engine::LogCapture log;
  // A title that names no scene: the run stays where it is.
  ASSERT_TRUE(world.LoadGarden({kStats + "/MainMenuButton:GoMainMenuButton.mainMenuSceneTitle=MainMenu"}));
  world.Death().OnDeath();
  world.Frames(1);
  world.Tap(kKeepPlaying + "/DeclineKeepPlaying");
  world.Tap(kStats + "/MainMenuButton");
  world.Frames(1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "unknown scene \"MainMenu\""));
  EXPECT_EQ(world.engine.ActiveScene()->Name(), "TheGardenSceneV2") << "the run stays where it is";
  EXPECT_EQ(world.engine.TimeScale(), 0.0f);
  EXPECT_TRUE(world.Shown(kStats));

  // The shipped title: the main menu.
  world.Get<game::GoMainMenuButton>(kStats + "/MainMenuButton")->mainMenuSceneTitle = "MainMenuScene";
  // The button reads its title when tapped, so the new value takes effect without loading the
  // Garden again.
  world.Tap(kStats + "/MainMenuButton");
  world.Frames(1);
  EXPECT_EQ(world.engine.ActiveScene()->Name(), "MainMenuScene");
  EXPECT_EQ(world.engine.TimeScale(), 1.0f);
}

TEST(EndOfRun, TheSettingsPauseOnPressFocusLossOrKeyUntilClosed) {
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden());
  world.Run(1);
  // The press pauses at once and plays nothing; the close release goes on.
  world.ClearSounds();
  world.Press(kSettingsButton);
  world.Frames(1);
  EXPECT_TRUE(world.Shown(kSettings));
  EXPECT_EQ(world.engine.TimeScale(), 0.0f);
  world.Lift();
  world.Frames(1);
  EXPECT_EQ(world.Plays("Ui_ButtonUp"), 0u);
  // The two times are compared exactly: at scale 0 the game clock doesn't creep, however many
  // frames run.
  const double paused = world.engine.GameTime();
  world.Run(3);
  EXPECT_EQ(world.engine.GameTime(), paused);
  world.Tap(run_test::kClose);
  EXPECT_FALSE(world.Shown(kSettings));
  EXPECT_EQ(world.engine.TimeScale(), 1.0f);
  EXPECT_EQ(world.Plays("Ui_ButtonUp"), 1u);

  // Sent to the background: the panel opens, and coming back leaves it open.
  world.engine.SetApplicationFocus(false);
  EXPECT_TRUE(world.Shown(kSettings));
  EXPECT_EQ(world.engine.TimeScale(), 0.0f);
  world.engine.SetApplicationFocus(true);
  world.Run(1);
  EXPECT_TRUE(world.Shown(kSettings));
  EXPECT_EQ(world.engine.TimeScale(), 0.0f);
  world.Tap(run_test::kClose);
  EXPECT_EQ(world.engine.TimeScale(), 1.0f);

  // The settings key opens the panel and closes it again.
  engine::KeyActions keys;
  std::string error;
  ASSERT_TRUE(engine::LoadKeyBindings(BACKLINE_CONTENT_DIR "/input/bindings.json", keys, error)) << error;
  world.engine.SetService<engine::KeyActions>(&keys);
  // One key toggles the panel: the first round expects it open at scale 0, the second closed at
  // scale 1. The key is released on a frame of its own, so that the second round's KeyDown counts
  // as a new press.
  for (bool shown : {true, false}) {
    keys.BeginFrame();
    keys.KeyDown("Escape");
    world.Frames(1);
    keys.BeginFrame();
    keys.KeyUp("Escape");
    world.Frames(1);
    EXPECT_EQ(world.Shown(kSettings), shown);
    EXPECT_EQ(world.engine.TimeScale(), shown ? 0.0f : 1.0f);
  }
  // keys is declared after world and is therefore destroyed first; taking the service out keeps
  // the engine from holding a pointer to a dead object.
  world.engine.SetService<engine::KeyActions>(nullptr);

  // After the death the in-run interface is hidden: a focus loss leaves the offer as it is.
  world.Death().OnDeath();
  world.engine.SetApplicationFocus(false);
  world.engine.SetApplicationFocus(true);
  EXPECT_FALSE(world.Shown(kSettings));
  EXPECT_TRUE(world.Shown(kKeepPlaying));
}

TEST(EndOfRun, TheInvincibilityCountdownReadsTenDownToZeroAndDisappears) {
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden());
  const std::string label = "Canvas/InvincibleLabel";
  EXPECT_FALSE(world.Shown(label));
  world.Death().EnableInvincibilityTimer(10);
  std::vector<std::string> seen;
  // The limit is eleven seconds of 60 frames, one more than the countdown: a label that stays on
  // ends the loop and fails the last check instead of hanging the test.
  for (int frame = 0; frame < 11 * 60 && world.Shown(label); ++frame) {
    world.Frames(1);
    // Only a change of text is recorded, which folds some 600 frames into one entry per number.
    // The label is asked again after the frame, since that frame may have hidden it.
    if (world.Shown(label) && (seen.empty() || seen.back() != world.TextOf(label)))
      seen.push_back(world.TextOf(label));
  }
  std::vector<std::string> expected;
  // Ten seconds give eleven texts, 10 down to 0 inclusive, so the 0 has to show for at least one
  // frame before the label goes.
  for (int s = 10; s >= 0; --s) expected.push_back("Invincible " + std::to_string(s));
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(world.Shown(label)) << "hidden ten seconds after the continue";
}

}  // namespace
