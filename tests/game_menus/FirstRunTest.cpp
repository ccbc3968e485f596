// The first run and the menu's small panels, on a small menu of their own: a tutorial of three
// pages with its next, back and close buttons and the button that opens it, a difficulty
// chooser, the first-run actions, the carousel's hint image and the promo pop-up with its close
// button. The panels and the pop-up sit apart on the screen, so a tap on one never lands on
// another.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "game/menus/DisplayCMPopUp.h"
#include "game/menus/Tutorial.h"
#include "tests/support/TestWorld.h"

namespace {

// Builds one small menu from JSON text and drives its first-run panels, hint image and promo
// pop-up through taps and stepped frames. Menu fills the preference store, saves it and only then
// loads the scene, because the first-run actions decide by what is stored. Tests then read active
// objects, component fields, stored keys, recorded sounds and captured log lines. Pop-up tests
// depend on the game clock: the first try comes at 4 s, later ones every 2 s, and a showing lasts
// 5 s. RecordPopUp turns such a run into lists of times that can be compared.
constexpr const char* kMenu = R"({
  "name": "FirstRunMenu",
  "objects": [
    {"name": "GameController", "tag": "GameController", "components": [
      {"type": "SoundBankLoader", "fields": {"bank": "Interface"}},
      {"type": "AudioSource", "fields": {"playOnAwake": false}},
      {"type": "PlayerAudio", "fields": {"buttonUpClip": "Ui_ButtonUp", "buttonDownClip": "Ui_ButtonDown"}},
      {"type": "FirstTimeActions", "fields": {"tutorialGO": "Canvas/Tutorial", "difficultyGO": "Canvas/Chooser"}}]},
    {"name": "Canvas", "components": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Canvas", "fields": {"scaleMode": "Fixed", "scaleFactor": 1}},
      {"type": "GraphicRaycaster"}],
     "children": [
      {"name": "Empty", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "anchoredPosition": [1700, 900], "sizeDelta": [100, 100]}},
        {"type": "Image"}]},
      {"name": "TutorialButton", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "anchoredPosition": [1700, 100], "sizeDelta": [150, 100]}},
        {"type": "Image"}, {"type": "Button"},
        {"type": "TutorialOpenBtn", "fields": {"tutorialGO": "Canvas/Tutorial"}}],
       "children": [{"name": "Label", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40]}},
        {"type": "Text", "fields": {"text": "Tutorial"}}]}]},
      {"name": "Hint", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "anchoredPosition": [1700, 400], "sizeDelta": [100, 100]}},
        {"type": "Image", "fields": {"raycastTarget": false}},
        {"type": "Animator", "fields": {"controller": "button_pulse"}},
        {"type": "AnimateImage"}]},
      {"name": "Tutorial", "active": false, "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "anchoredPosition": [0, 0], "sizeDelta": [1000, 800]}},
        {"type": "Image"},
        {"type": "Tutorial", "fields": {"pages": ["Canvas/Tutorial/Page0", "Canvas/Tutorial/Page1",
                                                  "Canvas/Tutorial/Page2"],
                                        "backBtn": "Canvas/Tutorial/Back"}}],
       "children": [
        {"name": "Page0"}, {"name": "Page1", "active": false}, {"name": "Page2", "active": false},
        {"name": "Back", "components": [
          {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                        "anchoredPosition": [100, 100], "sizeDelta": [150, 100]}},
          {"type": "Image"}, {"type": "Button"}, {"type": "CycleTutorial", "fields": {"isCycleRight": false}}],
         "children": [{"name": "Label", "components": [
          {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40]}},
          {"type": "Text", "fields": {"text": "Back"}}]}]},
        {"name": "Next", "components": [
          {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                        "anchoredPosition": [700, 100], "sizeDelta": [150, 100]}},
          {"type": "Image"}, {"type": "Button"}, {"type": "CycleTutorial", "fields": {"isCycleRight": true}}],
         "children": [{"name": "Label", "components": [
          {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40]}},
          {"type": "Text", "fields": {"text": "Next"}}]}]},
        {"name": "Close", "components": [
          {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                        "anchoredPosition": [800, 650], "sizeDelta": [100, 100]}},
          {"type": "Image"}, {"type": "Button"}, {"type": "CloseTutorialBtn"}],
         "children": [{"name": "Icon", "components": [
          {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40]}},
          {"type": "Image"}]}]}]},
      {"name": "Chooser", "active": false, "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "anchoredPosition": [1100, 0], "sizeDelta": [400, 400]}},
        {"type": "Image"}],
       "children": [{"name": "Hard", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "anchoredPosition": [100, 100], "sizeDelta": [200, 100]}},
        {"type": "Image"}, {"type": "Button"},
        {"type": "ChooseDifficultyBtn", "fields": {"buttonDifficulty": "Hard", "chooseDifficultyGO": "Canvas/Chooser"}}]}]},
      {"name": "PopUp", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "anchoredPosition": [1100, 600], "sizeDelta": [400, 300]}},
        {"type": "Animator", "fields": {"controller": "pop_up_appear"}},
        {"type": "DisplayCMPopUp"}],
       "children": [{"name": "Content", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Image"}],
        "children": [{"name": "Close", "components": [
          {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                        "anchoredPosition": [250, 150], "sizeDelta": [100, 100]}},
          {"type": "Image"}, {"type": "Button"},
          {"type": "ClosePopUpBtn", "fields": {"popUpCtn": "Canvas/PopUp/Content"}}],
          "children": [{"name": "Icon", "components": [
            {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40]}},
            {"type": "Image"}]}]}]}]}]}
  ]
})";

// These paths must match the object names in kMenu, since the helpers below look objects up by
// path and use the result without a null check.
constexpr const char* kTutorial = "Canvas/Tutorial";
constexpr const char* kNext = "Canvas/Tutorial/Next";
constexpr const char* kBack = "Canvas/Tutorial/Back";
constexpr const char* kPopUp = "Canvas/PopUp";
constexpr const char* kContent = "Canvas/PopUp/Content";

// One test's world with the menu loaded, plus shorthands for what the tests read and tap. Each
// Menu has its own world, so a case starts from exactly the stored pairs it was given and from a
// known random seed.
struct Menu {
  explicit Menu(const std::vector<std::pair<std::string, int>>& stored = {}, std::uint64_t seed = 1)
      : world(Config(seed)) {
    // The pairs must be in the store before LoadText, or the scene would start as if on a first
    // visit. Saving them here also means that unsaved changes found later were made by the scene
    // and not by this setup.
    for (const auto& [key, value] : stored) Prefs().SetInt(key, value);
    Prefs().Save();
    EXPECT_TRUE(world.LoadText("FirstRunMenu", kMenu));
  }
  // Static because it runs in the initializer of world, before the object is complete. The seed
  // makes the pop-up's draws repeatable, and recordSound is what gives Clicks events to count.
  static test_support::WorldConfig Config(std::uint64_t seed) {
    test_support::WorldConfig config;
    config.seed = seed;
    config.recordSound = true;
    return config;
  }
  engine::PrefsStore& Prefs() const { return *world.GetEngine().Service<engine::PrefsStore>(); }
  // Tells whether the object is active together with all its parents, so a page inside a closed
  // tutorial counts as hidden even if its own flag is on. The path must exist: an inactive object
  // is found, a misspelt one is a null dereference.
  bool Shown(const std::string& path) const { return world.Find(path)->ActiveInHierarchy(); }
  // Counts the button-up sounds recorded since the last ClearEvents. A press alone plays the other
  // clip, so it does not count as a click.
  size_t Clicks() const { return world.Sound().Count(engine::AudioEventKind::OneShot, "Ui_ButtonUp"); }
  // Looks the component up on each call, so it still answers for the current scene after a test
  // loads the menu a second time.
  game::Tutorial& Tutorial() const { return *world.Get<game::Tutorial>(kTutorial); }
  game::DisplayCMPopUp& PopUp() const { return *world.Get<game::DisplayCMPopUp>(kPopUp); }
  // The page shown, -1 for none; a failure when more than one is.
  int PageShown() const {
    // The scan goes through all three pages even after a hit, because a second visible page is the
    // error it has to catch; the last one found is then returned.
    int shown = -1;
    for (int i = 0; i < 3; ++i) {
      if (!Shown("Canvas/Tutorial/Page" + std::to_string(i))) continue;
      EXPECT_EQ(shown, -1) << "two pages at once";
      shown = i;
    }
    return shown;
  }
  // Adds a frame after the tap, so that the state checked next is the one after the tap has been
  // handled.
  void Tap(const std::string& path) {
    world.Tap(path);
    world.Frames(1);
  }
  // Needs the tutorial closed and nothing lying over its button. A failed ASSERT here leaves only
  // this helper, not the calling test, which goes on with its next line.
  void OpenTutorial() {
    Tap("Canvas/TutorialButton");
    ASSERT_TRUE(Shown(kTutorial));
  }

  // Mutable so that the const helpers above can call the world's lookups, which hand out objects
  // that can be changed.
  mutable test_support::TestWorld world;
};

// The presence of the FirstGame key decides, not its value: a stored 0 keeps both panels closed,
// while a store with other keys but no marker opens them.
TEST(FirstTimeActions, AnEmptyStoreOpensTheTutorialAndTheChooserOnceAndSavesTheMarker) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, int>> stored;
    bool opened;
  } cases[] = {
      {"an empty store", {}, true},
      {"a store from earlier visits", {{"FirstGame", 1}}, false},
      {"any stored value is the marker", {{"FirstGame", 0}}, false},
      {"other keys but no marker", {{"Points", 300}, {"NeverCycledMaps", 1}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Menu menu(c.stored);
    // The checks wait for one frame, so they hold whether the panels open during the load or in
    // the first update.
    menu.world.Frames(1);
    EXPECT_EQ(menu.Shown(kTutorial), c.opened);
    EXPECT_EQ(menu.Shown("Canvas/Chooser"), c.opened);
    ASSERT_TRUE(menu.Prefs().HasKey("FirstGame"));
    // A visit that opens the panels writes 1. Otherwise the stored value must be left alone, so
    // the case with 0 still reads 0; this relies on the marker being the first pair in those rows.
    EXPECT_EQ(menu.Prefs().GetInt("FirstGame"), c.opened ? 1 : c.stored.front().second);
    EXPECT_FALSE(menu.Prefs().HasUnsavedChanges()) << "the marker is saved at once";
    if (!c.opened) continue;
    EXPECT_EQ(menu.PageShown(), 0);
    EXPECT_FALSE(menu.Shown(kBack));
    // Leaving without choosing: the next visit, on the same store, opens neither.
    ASSERT_TRUE(menu.world.LoadText("FirstRunMenu", kMenu));
    // The store belongs to the world and outlives the scene, so this second load sees the marker
    // written by the first one, though no difficulty was ever chosen.
    menu.world.Frames(1);
    EXPECT_FALSE(menu.Shown(kTutorial));
    EXPECT_FALSE(menu.Shown("Canvas/Chooser"));
  }
}

// The empty store makes both panels open by themselves. The button's "Hard" ends up in the store
// as the number 1, and the log line must appear exactly once, so a tap handled twice would fail.
TEST(FirstTimeActions, TheChoosersButtonStoresItsDifficultyAndLeavesTheTutorialOpen) {
  Menu menu;
  engine::LogCapture log;
  menu.world.Frames(1);
  menu.Tap("Canvas/Chooser/Hard");
  EXPECT_FALSE(menu.Shown("Canvas/Chooser"));
  EXPECT_TRUE(menu.Shown(kTutorial));
  EXPECT_EQ(menu.Prefs().GetInt("Difficulty"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Plain, "changed difficulty to 1 (indirect)"), 1);
}

// Next and back from page 0 of three, as a list of taps and the state after each.
TEST(Tutorial, NextAndBackLeafThroughThePagesAndNextPastTheLastCloses) {
  // One tap and the state expected after it. When page is -1 the back value is not looked at,
  // because the loop moves on once it has seen the tutorial closed.
  struct Step {
    const char* tap;
    int page;  // -1: the tutorial is closed
    bool back;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"next to the end", {{kNext, 1, true}, {kNext, 2, true}, {kNext, -1, true}}},
      {"back on the first page stays there", {{kBack, 0, false}}},
      {"back from page 1 hides the back button", {{kNext, 1, true}, {kBack, 0, false}, {kBack, 0, false}}},
      {"back from page 2 keeps it",
       {{kNext, 1, true}, {kNext, 2, true}, {kBack, 1, true}, {kBack, 0, false}}},
      {"the close button", {{kNext, 1, true}, {"Canvas/Tutorial/Close", -1, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With the marker stored, the tutorial and the chooser stay closed at the start, so each case
    // begins with a tutorial opened by its button.
    Menu menu({{"FirstGame", 1}});
    menu.OpenTutorial();
    // Back is hidden on page 0, so its case presses it by code as the hidden button cannot be.
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.tap);
      // The step's text is made a std::string so that the characters are compared and not the two
      // pointers. A visible back button is tapped like any other; only a hidden one is replaced by
      // the direct call.
      if (std::string(step.tap) == kBack && !menu.Shown(kBack))
        menu.Tutorial().CycleRight(false);
      else
        menu.Tap(step.tap);
      if (step.page < 0) {
        EXPECT_FALSE(menu.Shown(kTutorial));
        continue;
      }
      ASSERT_TRUE(menu.Shown(kTutorial));
      EXPECT_EQ(menu.PageShown(), step.page);
      // The index and the visible page are checked separately, since one could move without the
      // other. In the case "back from page 2 keeps it" both go 1, 2, 1, 0, and the back button
      // goes away only at 0.
      EXPECT_EQ(menu.Tutorial().currentPageIdx, step.page);
      EXPECT_EQ(menu.Shown(kBack), step.back);
    }
    // However it was left, it opens again on page 0 without the back button.
    menu.OpenTutorial();
    // Most cases leave the tutorial on a page other than the first or with it closed from there,
    // so these checks show that opening resets the index, the page and the back button together.
    EXPECT_EQ(menu.PageShown(), 0);
    EXPECT_EQ(menu.Tutorial().currentPageIdx, 0);
    EXPECT_FALSE(menu.Shown(kBack));
  }
}

// The list is emptied while the tutorial is still closed, so opening it already has to cope with
// no pages. The first next is then past the last page and closes it, as on page 2 of three.
TEST(Tutorial, WithoutPagesItShowsNothingAndClosesOnTheFirstNext) {
  Menu menu({{"FirstGame", 1}});
  menu.Tutorial().pages.clear();
  menu.OpenTutorial();
  menu.Tap(kNext);
  EXPECT_FALSE(menu.Shown(kTutorial));
}

TEST(AnimateImage, TheHintPlaysUntilTheCarouselWasOnceCycled) {
  for (const bool cycled : {false, true}) {
    SCOPED_TRACE(cycled ? "NeverCycledMaps stored" : "no marker");
    Menu menu(cycled ? std::vector<std::pair<std::string, int>>{{"NeverCycledMaps", 1}, {"FirstGame", 1}}
                     : std::vector<std::pair<std::string, int>>{{"FirstGame", 1}});
    auto* anim = menu.world.Get<engine::Animator>("Canvas/Hint");
    // Checked straight after the load and again after a second of frames, so an animator that is
    // switched on or off late is noticed too.
    EXPECT_EQ(anim->Enabled(), !cycled);
    menu.world.Run(1.0f);
    EXPECT_EQ(anim->Enabled(), !cycled);
    // Both sides are booleans: without the marker the scale must have left 1, with it the scale
    // must be exactly 1, which holds only if the animation never touched it.
    EXPECT_EQ(menu.world.Find("Canvas/Hint")->LocalScale().x != 1.0f, !cycled) << "the pulse moves it";
  }
}

// What the pop-up did over a run: the time of every try, the draws, the times it showed and hid.
struct PopUpRecord {
  std::vector<double> tries;
  std::vector<float> draws;   // the draw of each try, NaN when it was skipped while showing
  std::vector<double> shows;  // the frames the content came on
  std::vector<double> hides;  // and went off
};

// Steps the world one frame at a time and notes what changed in each. The log capture is new for
// each call, so only tries made during this run are counted, and recorded times are game times
// accurate to one frame.
PopUpRecord RecordPopUp(Menu& menu, float seconds) {
  PopUpRecord record;
  engine::LogCapture log;
  auto& popUp = menu.PopUp();
  bool shown = menu.Shown(kContent);
  int seen = 0;
  // Rounded and not cut off, because the division can come out a hair under a whole number and the
  // run would then lose its last frame.
  const int frames = static_cast<int>(std::lround(seconds / test_support::TestWorld::kStep));
  for (int f = 0; f < frames; ++f) {
    // Read before the frame, since a try that succeeds sets isDisplaying within it. Read
    // afterwards, the very try that began a showing would be taken for a skipped one and its draw
    // lost.
    const bool wasDisplaying = popUp.isDisplaying;
    const float drawBefore = popUp.randUnif;
    menu.world.Frames(1);
    const double now = menu.world.GetEngine().GameTime();
    // The pop-up logs this line at each try, skipped or not, so the growth of the count over a
    // frame is the number of tries made in it.
    const int tries = log.Count(engine::LogLevel::Plain, "coroutine");
    for (; seen < tries; ++seen) {
      record.tries.push_back(now);
      record.draws.push_back(wasDisplaying ? std::nanf("") : popUp.randUnif);
      if (wasDisplaying) {
        EXPECT_EQ(popUp.randUnif, drawBefore) << "no draw while showing, at " << now;
      }
    }
    // Only a change since the previous frame is recorded, so shows and hides alternate. Content
    // closed by its button would be listed among the hides as well.
    if (menu.Shown(kContent) != shown) {
      shown = !shown;
      (shown ? record.shows : record.hides).push_back(now);
    }
  }
  return record;
}

TEST(DisplayCMPopUp, EveryTwoSecondsAnEvenChanceOfShowingForFiveSeconds) {
  for (const std::uint64_t seed : {1u, 7u, 2024u}) {
    SCOPED_TRACE(seed);
    Menu menu({{"FirstGame", 1}}, seed);
    EXPECT_FALSE(menu.Shown(kContent)) << "hidden when the scene starts";
    // In 40 s there is room for 19 tries: the first at 4 s and the last at 4 + 2 × 18 = 40 s, at
    // the very end of the run, so changing the length changes the count expected below.
    const PopUpRecord record = RecordPopUp(menu, 40.0f);
    // A first wait of two intervals, then one try every interval, each logging "coroutine".
    ASSERT_EQ(record.tries.size(), 19u);
    for (size_t i = 0; i < record.tries.size(); ++i)
      EXPECT_NEAR(record.tries[i], 4.0 + 2.0 * static_cast<double>(i), 0.02) << "try " << i;
    // It shows exactly at the tries whose draw was below one half, and hides five seconds later.
    std::vector<double> expectedShows;
    // A skipped try has NaN as its draw and is left out here; the remaining tries are judged by
    // the default chance of one half.
    for (size_t i = 0; i < record.tries.size(); ++i)
      if (!std::isnan(record.draws[i]) && record.draws[i] < 0.5f) expectedShows.push_back(record.tries[i]);
    // Compared without a tolerance: a showing and the try that caused it are noted in the same
    // frame from the same clock value, so the doubles are equal.
    EXPECT_EQ(record.shows, expectedShows);
    ASSERT_FALSE(record.shows.empty()) << "40 s give it chances enough";
    // Goes by the hides because there may be one fewer than the shows: content that comes on at 36
    // s would go off at 41 s, after the run has ended.
    for (size_t i = 0; i < record.hides.size(); ++i)
      EXPECT_NEAR(record.hides[i], record.shows[i] + 5.0, 0.02);
    // While showing it draws nothing: the tries 2 and 4 s into a showing are skipped, so the
    // next chance comes 6 s after it began (1 s after the hide).
    for (size_t i = 0; i < record.tries.size(); ++i) {
      // The 0.01 s margin leaves out the try that started the showing. With a showing at 4 s, the
      // tries at 6 and 8 s are inside it, the content goes off at 9 s, and the try at 10 s draws
      // again.
      const bool inShowing = std::any_of(record.shows.begin(), record.shows.end(), [&](double s) {
        return record.tries[i] > s + 0.01 && record.tries[i] < s + 5.0;
      });
      EXPECT_EQ(std::isnan(record.draws[i]), inShowing) << "try " << i;
    }
    // The same seed repeats the run.
    Menu again({{"FirstGame", 1}}, seed);
    // A fresh world with the same seed must give identical times, which would fail if the draws
    // came from anything but the seeded generator.
    EXPECT_EQ(RecordPopUp(again, 40.0f).shows, record.shows);
  }
}

// Finds out the coming draw in advance and sets the chance right at it, which tests the comparison
// on both sides of the boundary.
TEST(DisplayCMPopUp, ItShowsOnlyOnADrawStrictlyBelowItsChance) {
  for (const bool justBelow : {false, true}) {
    SCOPED_TRACE(justBelow ? "the draw just below the chance" : "the draw equal to it");
    Menu menu({{"FirstGame", 1}});
    // Stops just short of the first try at 4 s. The chance must be set in between, after the draw
    // can be foreseen and before it is made.
    menu.world.Run(3.9f);
    // A copy of the generator, so drawing from it does not use up the number that the pop-up is
    // about to get.
    engine::Random peek = menu.world.GetEngine().GetRandom();
    const float next = peek.Range(0.0f, 1.0f);
    // Gives the next float above the draw, the smallest chance that still lets it through. The 2
    // only sets the direction: it is above any draw, so the step goes upwards.
    menu.PopUp().probabilityDisplay = justBelow ? std::nextafter(next, 2.0f) : next;
    menu.world.Run(0.2f);
    // Confirms that the pop-up drew the foreseen number. If something else had drawn in between,
    // the boundary checks below would mean nothing.
    ASSERT_EQ(menu.PopUp().randUnif, next);
    EXPECT_EQ(menu.Shown(kContent), justBelow);
    EXPECT_EQ(menu.PopUp().isDisplaying, justBelow);
    if (justBelow) {
      EXPECT_TRUE(menu.world.Get<engine::Animator>(kPopUp)->Enabled());
    }
  }
}

TEST(DisplayCMPopUp, AppearsWithItsAnimationAndHidesWithTheAnimatorOff) {
  Menu menu({{"FirstGame", 1}});
  // Draws lie between 0 and 1, so a chance of 2 is above every one of them and the first try at 4
  // s is sure to show.
  menu.PopUp().probabilityDisplay = 2.0f;  // every draw shows it
  auto* anim = menu.world.Get<engine::Animator>(kPopUp);
  // Two frames past the first try: late enough for the animation to have begun, early enough for
  // the scale to be still below 1. The later runs keep this offset and so look just after 5, 9 and
  // 10 s.
  menu.world.Run(4.0f + 2 * test_support::TestWorld::kStep);
  ASSERT_TRUE(menu.Shown(kContent));
  EXPECT_TRUE(anim->IsInState("Appear"));
  EXPECT_LT(menu.world.Find(kPopUp)->LocalScale().x, 1.0f) << "it grows in";
  menu.world.Run(1.0f);
  EXPECT_TRUE(anim->IsInState("Shown"));
  EXPECT_EQ(menu.world.Find(kPopUp)->LocalScale().x, 1.0f);
  menu.world.Run(4.0f);
  EXPECT_FALSE(menu.Shown(kContent));
  EXPECT_FALSE(anim->Enabled());
  EXPECT_FALSE(menu.PopUp().isDisplaying);
  // Its next showing animates from the start again.
  menu.world.Run(1.0f);
  ASSERT_TRUE(menu.Shown(kContent));
  EXPECT_TRUE(anim->Enabled());
  EXPECT_TRUE(anim->IsInState("Appear"));
}

TEST(DisplayCMPopUp, AStoppedClockHoldsItAndADeactivatedPopUpTriesNoMore) {
  Menu menu({{"FirstGame", 1}});
  menu.PopUp().probabilityDisplay = 2.0f;
  menu.world.Run(4.1f);
  ASSERT_TRUE(menu.Shown(kContent));
  // The clock stands at about 4.1 s with the hide due at 9 s. Ten seconds of frames at scale 0
  // leave it there, and the 5 s after that bring it to about 9.1 s, past the hide but before the
  // try at 10 s.
  menu.world.GetEngine().SetTimeScale(0);
  menu.world.Run(10.0f);
  EXPECT_TRUE(menu.Shown(kContent)) << "the hide waits on scaled time";
  menu.world.GetEngine().SetTimeScale(1);
  menu.world.Run(5.0f);
  EXPECT_FALSE(menu.Shown(kContent));
  // Deactivated, its routine ends for good; shown again, it stays still.
  menu.world.Find(kPopUp)->SetActive(false);
  // A frame passes while the object is inactive, so the deactivation takes effect before it is
  // switched on again.
  menu.world.Frames(1);
  menu.world.Find(kPopUp)->SetActive(true);
  engine::LogCapture log;
  // Ten seconds would hold several tries if the routine had started again, and since the chance is
  // still 2, the first of them would show the content.
  menu.world.Run(10.0f);
  EXPECT_EQ(log.Count(engine::LogLevel::Plain, "coroutine"), 0);
  EXPECT_FALSE(menu.Shown(kContent));
}

TEST(ClosePopUpBtn, ClosingHidesTheContentUntilItsNextShowing) {
  Menu menu({{"FirstGame", 1}});
  menu.PopUp().probabilityDisplay = 2.0f;
  menu.world.Run(4.1f);
  ASSERT_TRUE(menu.Shown(kContent));
  menu.Tap("Canvas/PopUp/Content/Close");
  EXPECT_FALSE(menu.Shown(kContent));
  // The button hides the content but leaves isDisplaying set, and that flag is what makes the
  // following tries skip. Closing early therefore does not bring the next showing forward.
  EXPECT_TRUE(menu.PopUp().isDisplaying) << "the showing runs out on its own clock";
  menu.world.Run(3.0f);  // the tries 2 and 4 s into the showing are skipped
  EXPECT_FALSE(menu.Shown(kContent));
  // Takes the clock from a little over 7 s to a little over 10 s. The hide at 9 s ends the
  // showing, and the try at 10 s, whose draw is below 2, starts the next one.
  menu.world.Run(3.0f);  // the hide 5 s after it came, the next try 6 s after
  EXPECT_TRUE(menu.Shown(kContent));
}

// Scenes put together wrongly: each part says what is missing, naming its object, and the menu
// goes on.
TEST(FirstRunParts, MisplacedPartsSayWhatTheyMiss) {
  // Each row gives the one object put below the canvas and the complete error line expected, which
  // starts with that object's path.
  const struct {
    const char* name;
    const char* object;  // one object below the canvas
    const char* path;    // where it is, for a tap
    const char* error;
  } cases[] = {
      {"a pop-up without content",
       R"({"name": "PopUp", "components": [{"type": "UiRect"}, {"type": "DisplayCMPopUp"}]})", "Canvas/PopUp",
       "Canvas/PopUp: DisplayCMPopUp needs its content as its first child; it shows nothing"},
      {"a next button outside any tutorial",
       R"({"name": "Next", "components": [{"type": "UiRect"}, {"type": "Image"}, {"type": "Button"},
           {"type": "CycleTutorial"}]})",
       "Canvas/Next",
       "Canvas/Next: CycleTutorial finds no Tutorial on its object or above it; it does nothing"},
      {"a close button outside any tutorial",
       R"({"name": "Close", "components": [{"type": "UiRect"}, {"type": "Image"}, {"type": "Button"},
           {"type": "CloseTutorialBtn"}]})",
       "Canvas/Close",
       "Canvas/Close: CloseTutorialBtn finds no Tutorial on its object or above it; it does nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TestWorld world;
    // Created before the load, because the errors are expected while the scene is being loaded.
    engine::LogCapture log;
    // The object's text goes into the children list of the canvas; the closing piece then ends
    // that list, the canvas, the object list and the scene, in this order.
    const std::string scene = std::string(R"({"name": "Odd", "objects": [
      {"name": "GameController", "tag": "GameController", "components": [
        {"type": "AudioSource", "fields": {"playOnAwake": false}}, {"type": "PlayerAudio"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
       "children": [)") + c.object +
                              "]}]}";
    ASSERT_TRUE(world.LoadText("Odd", scene));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, c.error), 1) << scene;
    // Six seconds reach the times of a pop-up's first two tries, at 4 and 6 s, so a routine
    // running without content would be exercised.
    world.Run(6.0f);  // the pop-up's tries, a tap on the button: nothing breaks
    world.Tap(c.path);
    world.Frames(2);
  }
}

// Every new button: a press slid off it and lifted elsewhere does nothing and plays nothing; one
// lifted over the button or what is inside it acts and clicks once.
TEST(FirstRunButtons, EveryButtonFollowsTheReleaseRule) {
  // In each row, prepare brings the button on screen and acted tells from the menu's state whether
  // it did its work. The release point is a child of the button, so lifting over a child has to
  // count as lifting over the button.
  const struct {
    const char* button;
    const char* releaseOver;
    std::function<void(Menu&)> prepare;
    std::function<bool(Menu&)> acted;
  } cases[] = {
      {"Canvas/TutorialButton", "Canvas/TutorialButton/Label", [](Menu&) {},
       [](Menu& m) { return m.Shown(kTutorial); }},
      {kNext, "Canvas/Tutorial/Next/Label", [](Menu& m) { m.OpenTutorial(); },
       [](Menu& m) { return m.PageShown() == 1; }},
      {kBack, "Canvas/Tutorial/Back/Label",
       [](Menu& m) {
         m.OpenTutorial();
         // The back button is hidden on page 0, so the tutorial has to be on page 1 before it can
         // be pressed.
         m.Tap(kNext);
         m.world.Sound().ClearEvents();
       },
       [](Menu& m) { return m.PageShown() == 0; }},
      {"Canvas/Tutorial/Close", "Canvas/Tutorial/Close/Icon", [](Menu& m) { m.OpenTutorial(); },
       [](Menu& m) { return !m.Shown(kTutorial); }},
      {"Canvas/PopUp/Content/Close", "Canvas/PopUp/Content/Close/Icon",
       [](Menu& m) {
         m.PopUp().probabilityDisplay = 2.0f;
         // Shows the content at 4 s. It would go off by itself only at 9 s, so its disappearance
         // within the few frames of the test is the button's doing.
         m.world.Run(4.1f);
       },
       [](Menu& m) { return !m.Shown(kContent); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    Menu menu({{"FirstGame", 1}});
    c.prepare(menu);
    // Drops the clicks made by prepare, so that the counts below cover only the two presses under
    // test.
    menu.world.Sound().ClearEvents();
    // The result must not hold yet, or the check after the second press would prove nothing.
    ASSERT_FALSE(c.acted(menu));
    menu.world.Press(c.button);
    menu.world.Frames(1);
    // Moves the held press to an image with no button on it, away from all the panels, so the lift
    // lands on something that does not react.
    menu.world.MoveTo("Canvas/Empty");
    menu.world.Frames(1);
    menu.world.Lift();
    menu.world.Frames(2);
    EXPECT_FALSE(c.acted(menu)) << "slid off";
    EXPECT_EQ(menu.Clicks(), 0u);
    menu.world.Press(c.button);
    menu.world.Frames(1);
    menu.world.MoveTo(c.releaseOver);
    menu.world.Frames(1);
    menu.world.Lift();
    menu.world.Frames(2);
    EXPECT_TRUE(c.acted(menu));
    // The sounds were not cleared between the two presses, so a total of one means that the
    // slid-off press stayed silent and the second clicked once.
    EXPECT_EQ(menu.Clicks(), 1u);
  }
}

}  // namespace
