// The first run in the shipped main menu: the tutorial and the difficulty chooser over the menu
// on a first visit, the menu under them out of reach, the tutorial's seven pages, the promo
// pop-up presenting the skins scene, and the README's first-run scripts.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchInput.h"
#include "engine/prefs/PrefsStore.h"
#include "game/menus/DisplayCMPopUp.h"
#include "game/menus/Tutorial.h"
#include "tests/game_menus/MenuWorld.h"
#include "tests/support/AllocationCounter.h"

namespace {

constexpr const char* kTutorial = "Canvas/TutorialPanel";
constexpr const char* kChooser = "Canvas/DifficultyChooser";
constexpr const char* kNext = "Canvas/TutorialPanel/Panel/Next";
constexpr const char* kBack = "Canvas/TutorialPanel/Panel/Back";
constexpr const char* kPopUp = "Canvas/PromoPopUp";
const char* const kPages[] = {"Aim", "Fire", "Reload", "Move", "UnlockGuns", "PowerUps", "Continue"};

struct MenuWorld : menu_test::MenuWorld {
  std::string SceneName() const {
    const engine::Scene* scene = GetEngine().ActiveScene();
    return scene != nullptr ? scene->Name() : std::string();
  }
  bool Boot(const std::vector<std::pair<std::string, int>>& stored = {}) {
    Store(stored);
    return Load("LoadingScene") && RunUntil([&] { return SceneName() == "MainMenuScene"; }, 2.0f);
  }
  // The tutorial page shown, -1 for none; a failure when more than one is.
  int PageShown() const {
    int shown = -1;
    for (int i = 0; i < 7; ++i) {
      if (!Shown(std::string(kTutorial) + "/Panel/Pages/" + kPages[i])) continue;
      EXPECT_EQ(shown, -1) << "two pages at once";
      shown = i;
    }
    return shown;
  }
};

TEST(FirstRunScene, AFirstVisitOpensTheChooserOverTheTutorialAndTheMenuUnderThemTakesNoTap) {
  MenuWorld world;
  engine::LogCapture log;
  ASSERT_TRUE(world.Boot());
  ASSERT_TRUE(world.Shown(kTutorial));
  ASSERT_TRUE(world.Shown(kChooser));
  EXPECT_EQ(world.Stored("FirstGame"), 1);
  EXPECT_EQ(world.PageShown(), 0);
  EXPECT_FALSE(world.Shown(kBack));
  // The chooser lies over the tutorial: its next button is covered, and so is the menu.
  for (const char* covered : {kNext, menu_test::kPlay, "Canvas/SkinsButton", menu_test::kRight}) {
    SCOPED_TRACE(covered);
    world.TapAndSettle(covered);
    EXPECT_EQ(world.SceneName(), "MainMenuScene");
    EXPECT_EQ(world.PageShown(), 0);
    EXPECT_EQ(world.Selected(), game::AvailableMaps::TheGardenSceneV2);
  }
  EXPECT_EQ(world.Clicks(), 0u);
  // Hard: stored, the chooser gone, the tutorial still over the menu.
  world.TapAndSettle("Canvas/DifficultyChooser/Panel/Hard");
  EXPECT_EQ(world.Stored("Difficulty"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Plain, "changed difficulty to 1 (indirect)"), 1);
  EXPECT_FALSE(world.Shown(kChooser));
  ASSERT_TRUE(world.Shown(kTutorial));
  world.TapAndSettle(menu_test::kPlay);
  EXPECT_EQ(world.SceneName(), "MainMenuScene") << "the play button under the tutorial does not play";
  // Next through the seven pages, the back button from the second on; past the last it closes.
  for (int page = 1; page < 7; ++page) {
    SCOPED_TRACE(kPages[page]);
    world.TapAndSettle(kNext);
    EXPECT_EQ(world.PageShown(), page);
    EXPECT_TRUE(world.Shown(kBack));
  }
  world.TapAndSettle(kNext);
  EXPECT_FALSE(world.Shown(kTutorial));
  // The menu is the player's now; its tutorial button opens the first page again.
  world.TapAndSettle("Canvas/TutorialButton");
  EXPECT_EQ(world.PageShown(), 0);
  EXPECT_FALSE(world.Shown(kBack));
  world.TapAndSettle("Canvas/TutorialPanel/Panel/CloseButton");
  EXPECT_FALSE(world.Shown(kTutorial));
  world.Tap(menu_test::kPlay);
  EXPECT_TRUE(world.RunUntil([&] { return world.SceneName() == "TheGardenSceneV2"; }, 1.0f));
  // Back in the menu later, nothing opens by itself.
  MenuWorld later;
  ASSERT_TRUE(later.Boot({{"FirstGame", 1}}));
  EXPECT_FALSE(later.Shown(kTutorial));
  EXPECT_FALSE(later.Shown(kChooser));
}

TEST(FirstRunScene, ThePromoPopUpPresentsTheSkinsSceneAndItsCrossClosesIt) {
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "open the skins" : "close");
    MenuWorld world;
    ASSERT_TRUE(world.Boot({{"FirstGame", 1}}));
    ASSERT_FALSE(world.Shown(std::string(kPopUp) + "/Content"));
    ASSERT_TRUE(world.RunUntil([&] { return world.Shown(std::string(kPopUp) + "/Content"); }, 30.0f))
        << "an even chance every 2 s";
    world.Run(0.5f);  // its "Appear" played
    EXPECT_TRUE(world.Get<game::DisplayCMPopUp>(kPopUp)->isDisplaying);
    world.Tap(open ? "Canvas/PromoPopUp/Content/OpenSkins/Label" : "Canvas/PromoPopUp/Content/CloseButton");
    world.Run(0.5f);
    EXPECT_EQ(world.Clicks(), 1u);
    EXPECT_EQ(world.SceneName(), open ? "SkinsScene" : "MainMenuScene");
    if (!open) {
      EXPECT_FALSE(world.Shown(std::string(kPopUp) + "/Content"));
    }
  }
}

// The menu's frames allocate nothing once it has settled, while the pop-up's routine tries every
// 2 s (waits, draws, logs). A showing is left out: the engine copies each localized line longer
// than a short string into its label when the content is shown again.
TEST(FirstRunScene, ThePromoPopUpsTriesAllocateNothing) {
  if (!testing_support::CountsAllocations())
    GTEST_SKIP() << "allocations are not counted under the address sanitizer";
  MenuWorld world;
  ASSERT_TRUE(world.Boot({{"FirstGame", 1}}));
  auto* popUp = world.Get<game::DisplayCMPopUp>(kPopUp);
  world.Run(20.0f);                  // a showing or two first, so every list has grown
  popUp->probabilityDisplay = 0.0f;  // every try draws and shows nothing
  world.Run(6.0f);
  ASSERT_FALSE(popUp->isDisplaying);
  engine::Log::Main().SetStderr(false);  // its "coroutine" lines
  const float drawBefore = popUp->randUnif;
  const long before = testing_support::AllocationCount();
  world.Run(12.0f);
  const long allocations = testing_support::AllocationCount() - before;
  engine::Log::Main().SetStderr(true);
  EXPECT_EQ(allocations, 0);
  EXPECT_NE(popUp->randUnif, drawBefore) << "it was trying";
}

// The README's first-run scripts, each a run of its own (a fresh world seeded as the runner is),
// the second visit on the store the first left, as the same --prefs gives it.
class Runs {
 public:
  MenuWorld& Next(const std::string& script, float seconds, bool sameStore) {
    auto fresh = std::make_unique<MenuWorld>();
    if (sameStore && last_)
      last_->Prefs().ForEach([&](std::string_view key, bool isFloat, std::int32_t i, float f) {
        if (isFloat)
          fresh->Prefs().SetFloat(key, f);
        else
          fresh->Prefs().SetInt(key, i);
      });
    last_ = std::move(fresh);
    std::string error;
    EXPECT_TRUE(engine::LoadInputScript(std::string(BACKLINE_CONTENT_DIR) + "/scripts/" + script,
                                        last_->host.Touch(), error))
        << error;
    EXPECT_TRUE(last_->Load("LoadingScene"));
    seconds_ = seconds;
    return *last_;
  }
  // Runs the current script up to a moment of it (seconds from its start).
  void RunTo(float t) { last_->Run(t - static_cast<float>(last_->GetEngine().GameTime())); }
  void RunToEnd() { RunTo(seconds_); }

 private:
  std::unique_ptr<MenuWorld> last_;
  float seconds_ = 0;
};

TEST(FirstRunScene, TheFirstRunScriptsPlayAsTheReadmeSays) {
  Runs runs;
  {
    SCOPED_TRACE("first_run_visit, the first time");
    MenuWorld& world = runs.Next("first_run_visit.json", 3, false);
    runs.RunToEnd();
    EXPECT_EQ(world.SceneName(), "MainMenuScene");
    EXPECT_TRUE(world.Shown(kTutorial));
    EXPECT_TRUE(world.Shown(kChooser));
    EXPECT_EQ(world.Stored("FirstGame"), 1);
  }
  {
    SCOPED_TRACE("first_run_visit again, the same --prefs");
    MenuWorld& world = runs.Next("first_run_visit.json", 3, true);
    runs.RunToEnd();
    EXPECT_FALSE(world.Shown(kTutorial));
    EXPECT_FALSE(world.Shown(kChooser));
  }
  {
    SCOPED_TRACE("first_run_difficulty");
    engine::LogCapture log;
    MenuWorld& world = runs.Next("first_run_difficulty.json", 2, false);
    runs.RunToEnd();
    EXPECT_EQ(world.Stored("Difficulty"), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Plain, "changed difficulty to 1 (indirect)"), 1);
    EXPECT_FALSE(world.Shown(kChooser));
    EXPECT_TRUE(world.Shown(kTutorial));
    EXPECT_EQ(world.PageShown(), 0);
  }
  {
    SCOPED_TRACE("first_run_tutorial");
    MenuWorld& world = runs.Next("first_run_tutorial.json", 9, false);
    const struct {
      float at;
      int page;  // -1: closed
      bool back;
    } moments[] = {{1.5f, 0, false}, {2.2f, 1, true},   {2.7f, 2, true},  {3.2f, 1, true},
                   {5.7f, 6, true},  {6.5f, -1, false}, {7.5f, 0, false}, {9.0f, -1, false}};
    for (const auto& m : moments) {
      SCOPED_TRACE(m.at);
      runs.RunTo(m.at);
      EXPECT_FALSE(world.Shown(kChooser));
      EXPECT_EQ(world.Shown(kTutorial), m.page >= 0);
      if (m.page < 0) continue;
      EXPECT_EQ(world.PageShown(), m.page);
      EXPECT_EQ(world.Shown(kBack), m.back);
    }
    EXPECT_EQ(world.Stored("Difficulty"), 0);
    EXPECT_EQ(world.SceneName(), "MainMenuScene");
  }
}

}  // namespace
