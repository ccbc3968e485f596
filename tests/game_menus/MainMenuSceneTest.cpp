// The shipped scene flow: the loading scene opening "MainMenuScene", the menu as content
// builds it (its carousel, locks, buttons, settings panel and showcase zombies wired as the
// components expect), and the arenas reached from it and left back to it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/TouchInput.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/services/games/LocalGameService.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/menus/MainMenuZombieInteract.h"
#include "game/menus/PlayButton.h"
#include "game/menus/ZombiePlaceholder1Animations.h"
#include "game/progression/DeathManager.h"
#include "game/shared/Enums.h"
#include "tests/game_menus/MenuWorld.h"

namespace {

using game::AvailableMaps;

using menu_test::kLeft;
using menu_test::kPlay;
using menu_test::kRight;
constexpr const char* kPanel = "Canvas/SettingsPanel";
constexpr const char* kStats = "Screens/GameOverPanel/GameOverStatsPanel";

struct MenuWorld : menu_test::MenuWorld {
  std::string SceneName() const {
    const engine::Scene* scene = GetEngine().ActiveScene();
    return scene != nullptr ? scene->Name() : std::string();
  }
  bool InScene(const std::string& name, float maxSeconds = 2.0f) {
    return RunUntil([&] { return SceneName() == name; }, maxSeconds);
  }
  // Boots as the game does: the loading scene, then the menu it opens. A later visit than the
  // first, so the tutorial and the difficulty chooser do not open over the menu.
  bool Boot(const std::vector<std::pair<std::string, int>>& stored = {}) {
    Store({{"FirstGame", 1}});
    Store(stored);
    return Load("LoadingScene") && InScene("MainMenuScene");
  }
  std::string TextOf(const std::string& path) const { return Get<engine::Text>(path)->GetText(); }
  // The local game service, signed in by the loading scene.
  engine::LocalGameService& Games() const {
    return *static_cast<engine::LocalGameService*>(GetEngine().Service<engine::GameService>());
  }
  // Every object and component there is, as the runner counts them.
  std::pair<int, int> Census() const {
    int objects = 0, components = 0;
    GetEngine().ForEachObject([&](engine::SceneObject& o) {
      ++objects;
      components += static_cast<int>(o.Components().size());
    });
    return {objects, components};
  }
  // A finger down and up on a point of the world, where the main camera shows it.
  void TapWorld(const std::string& path) {
    engine::Vec2 at;
    std::string error;
    ASSERT_TRUE(host.Touch().Locator()->CentreOf(GetEngine(), path, at, error)) << error;
    host.Touch().PushDown(0, at);
    Frames(1);
    host.Touch().PushUp(0, at);
    Frames(1);
  }
};

TEST(MainMenuScene, TheLoadingSceneOpensTheMenuWithTheBarFollowingTheLoad) {
  MenuWorld world;
  ASSERT_TRUE(world.Load("LoadingScene"));
  EXPECT_EQ(world.TextOf("Canvas/Label"), "Loading");
  std::vector<float> bar;
  ASSERT_TRUE(world.RunUntil(
      [&] {
        if (world.SceneName() != "LoadingScene") return true;
        bar.push_back(world.Get<engine::Slider>("Canvas/Bar")->value);
        return false;
      },
      2.0f));
  EXPECT_EQ(world.SceneName(), "MainMenuScene");
  ASSERT_GE(bar.size(), 3u) << "the menu is built over several frames";
  for (size_t i = 1; i < bar.size(); ++i) EXPECT_GE(bar[i], bar[i - 1]) << "frame " << i;
  EXPECT_GT(bar.back(), 0.5f) << "the bar is well along before the menu replaces it";
  EXPECT_LT(bar.back(), 1.0f);
  // The menu opens on the Garden, unlocked, with its zombie, and its first press clicks.
  EXPECT_EQ(world.Selected(), AvailableMaps::TheGardenSceneV2);
  EXPECT_EQ(world.TextOf("Canvas/MapTitle"), "The Garden");
  EXPECT_TRUE(world.Shown("Zombies/GardenZombie"));
  EXPECT_FALSE(world.Shown("Canvas/Play/Lock"));
  EXPECT_TRUE(world.Shown("Canvas/PlayServices"));
  EXPECT_FALSE(world.Shown(kPanel));
  EXPECT_TRUE(world.Prefs().HasKey("Points"));
  // A first visit: the tutorial and the difficulty chooser open over the menu.
  EXPECT_TRUE(world.Shown("Canvas/TutorialPanel"));
  EXPECT_TRUE(world.Shown("Canvas/DifficultyChooser"));
  EXPECT_EQ(world.Prefs().GetInt("FirstGame"), 1);
}

TEST(MainMenuScene, TheHallwaysLockFollowsTheStoredTotal) {
  const struct {
    const char* name;
    int points;
    bool unlockShown;
    float bar;
  } cases[] = {
      {"12000 of 25000", 12000, false, 0.48f},
      {"25000 of 25000", 25000, true, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuWorld world;
    ASSERT_TRUE(world.Boot({{"Points", c.points}}));
    world.TapAndSettle(kRight);
    ASSERT_EQ(world.Selected(), AvailableMaps::TheHallwayScene);
    EXPECT_EQ(world.TextOf("Canvas/MapTitle"), "The Hallway");
    EXPECT_TRUE(world.Shown("Canvas/Play/Lock"));
    EXPECT_TRUE(world.Shown("Canvas/Progress"));
    EXPECT_TRUE(world.Shown("Canvas/LockedNotice"));
    EXPECT_FALSE(world.Shown("Canvas/PlayServices"));
    EXPECT_FALSE(world.Shown("Zombies/HallwayZombie"));
    EXPECT_FALSE(world.Get<engine::Button>(kPlay)->IsUsable());
    EXPECT_EQ(world.Shown("Canvas/Progress/UnlockMap"), c.unlockShown);
    EXPECT_NEAR(world.Get<engine::Slider>("Canvas/Progress/Bar")->value, c.bar, 1e-5f);
    EXPECT_EQ(world.TextOf("Canvas/Progress/Points"), std::to_string(c.points));
    EXPECT_EQ(world.TextOf("Canvas/Progress/BasePoints"), "/  25000 points");
    EXPECT_EQ(world.Prefs().GetInt("TheHallwayScene_Unlocked"), 0);
    // The locked play button takes no press.
    world.TapAndSettle(kPlay);
    EXPECT_EQ(world.SceneName(), "MainMenuScene");
  }
}

TEST(MainMenuScene, UnlockingTheHallwayKeepsThePointsAndPlayLoadsIt) {
  MenuWorld world;
  ASSERT_TRUE(world.Boot({{"Points", 30000}}));
  world.TapAndSettle(kRight);
  world.TapAndSettle("Canvas/Progress/UnlockMap");
  EXPECT_EQ(world.Prefs().GetInt("TheHallwayScene_Unlocked"), 1);
  EXPECT_EQ(world.Prefs().GetInt("Points"), 30000);
  EXPECT_EQ(world.Sound().Count(engine::AudioEventKind::OneShot, "Ui_UnlockMap"), 1u);
  EXPECT_FALSE(world.Shown("Canvas/Play/Lock"));
  EXPECT_FALSE(world.Shown("Canvas/Progress"));
  EXPECT_TRUE(world.Shown("Zombies/HallwayZombie"));
  world.Tap(kPlay);
  ASSERT_TRUE(world.InScene("TheHallwayScene"));
  EXPECT_EQ(world.Sound().Count(engine::AudioEventKind::OneShot, "Ui_StartGame"), 1u);
}

TEST(MainMenuScene, TheRightArrowsHintPlaysUntilTheCarouselWasUsed) {
  MenuWorld first;
  ASSERT_TRUE(first.Boot());
  auto* hint = first.Get<engine::Animator>("Canvas/RightArrow/Icon");
  EXPECT_TRUE(hint->Enabled());
  first.TapAndSettle(kRight);
  EXPECT_FALSE(hint->Enabled());
  EXPECT_EQ(first.Prefs().GetInt("NeverCycledMaps"), 1);

  MenuWorld later;
  ASSERT_TRUE(later.Boot({{"NeverCycledMaps", 1}}));
  EXPECT_FALSE(later.Get<engine::Animator>("Canvas/RightArrow/Icon")->Enabled());
}

// Every menu button acts on a release over itself (or its label) with a click, and not on one
// slid off it.
TEST(MainMenuScene, EveryButtonFollowsTheReleaseRule) {
  const struct {
    const char* button;
    const char* releaseOver;  // where a release that counts is made
    std::function<bool(MenuWorld&)> acted;
  } cases[] = {
      {kRight, kRight, [](MenuWorld& w) { return w.Selected() == AvailableMaps::TheHallwayScene; }},
      {"Canvas/SettingsButton", "Canvas/SettingsButton/Icon", [](MenuWorld& w) { return w.Shown(kPanel); }},
      {kPlay, "Canvas/Play/Label", [](MenuWorld& w) { return w.SceneName() == "TheGardenSceneV2"; }},
      {"Canvas/SkinsButton", "Canvas/SkinsButton/Label",
       [](MenuWorld& w) { return w.SceneName() == "SkinsScene"; }},
      {"Canvas/TutorialButton", "Canvas/TutorialButton/Label",
       [](MenuWorld& w) { return w.Shown("Canvas/TutorialPanel"); }},
      // Signed in at start-up (the loading scene's sign-in, its prompt accepted).
      {"Canvas/PlayServices/AchievementsBtn", "Canvas/PlayServices/AchievementsBtn/Icon",
       [](MenuWorld& w) { return w.Games().OpenScreen() == engine::LocalGameService::Screen::Achievements; }},
      {"Canvas/PlayServices/LeaderBoardsBtn", "Canvas/PlayServices/LeaderBoardsBtn/Icon",
       [](MenuWorld& w) { return w.Games().OpenScreen() == engine::LocalGameService::Screen::Leaderboards; }},
      {"Canvas/PlayServices/ProfileBtn", "Canvas/PlayServices/ProfileBtn/Icon",
       [](MenuWorld& w) { return !w.Games().LocalUserAuthenticated(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    MenuWorld world;
    ASSERT_TRUE(world.Boot());
    world.Press(c.button);
    world.Frames(1);
    world.MoveTo("Canvas/Title");
    world.Frames(1);
    world.Lift();
    world.Run(1.0f);
    EXPECT_FALSE(c.acted(world)) << "slid off";
    EXPECT_EQ(world.Clicks(), 0u);
    world.Press(c.button);
    world.Frames(1);
    world.MoveTo(c.releaseOver);
    world.Frames(1);
    world.Lift();
    world.Run(1.0f);
    EXPECT_TRUE(c.acted(world));
    EXPECT_EQ(world.Clicks(), 1u);
  }
  // The left arrow on the first map only clicks; the panel's close button hides it.
  MenuWorld world;
  ASSERT_TRUE(world.Boot());
  world.TapAndSettle(kLeft);
  EXPECT_EQ(world.Clicks(), 1u);
  world.TapAndSettle("Canvas/SettingsButton");
  ASSERT_TRUE(world.Shown(kPanel));
  world.TapAndSettle("Canvas/SettingsPanel/Panel/CloseButton");
  EXPECT_FALSE(world.Shown(kPanel));
  EXPECT_EQ(world.Clicks(), 3u);
}

TEST(MainMenuScene, TheMenusSettingsPanelStartsItsControlsAndSpeaksTheStoredLanguage) {
  MenuWorld world;
  ASSERT_TRUE(world.Boot({{"Language", 2}, {"Difficulty", 1}}));
  world.TapAndSettle("Canvas/SettingsButton");
  ASSERT_TRUE(world.Shown(kPanel));
  EXPECT_FALSE(world.Shown("Canvas/SettingsPanel/Panel/Paused")) << "nothing is paused in the menu";
  auto* difficulty = world.Get<engine::Dropdown>("Canvas/SettingsPanel/Panel/Difficulty/Dropdown");
  EXPECT_EQ(difficulty->options, (std::vector<std::string>{"Normal", "Schwer", "Unmöglich"}));
  EXPECT_EQ(difficulty->value, 1);
  EXPECT_EQ(world.TextOf("Canvas/SettingsPanel/Panel/Difficulty/Dropdown/Caption"), "Schwer");
  EXPECT_EQ(world.TextOf("Canvas/SettingsPanel/Panel/Sensitivity/Value"), "3.25");
  EXPECT_EQ(world.TextOf("Canvas/MapTitle"), "Der Garten");
  EXPECT_EQ(world.TextOf("Canvas/Play/Label"), "Spielen");
  // A pick in the dropdown is stored.
  difficulty->SetValue(2);
  EXPECT_EQ(world.Prefs().GetInt("Difficulty"), 2);
}

TEST(MainMenuScene, TheShowcaseZombieReactsToATapAfterItsCoolDown) {
  MenuWorld world;
  engine::LogCapture log;
  ASSERT_TRUE(world.Boot());
  auto* zombie = world.Get<game::ZombiePlaceholder1Animations>("Zombies/GardenZombie");
  const float opened = zombie->lastInteractTime;
  world.TapWorld("Zombies/GardenZombie/Model/TapBox");
  EXPECT_EQ(zombie->lastInteractTime, opened) << "a tap inside the cool-down from the menu's start";
  world.Run(1.5f);
  world.TapWorld("Zombies/GardenZombie/Model/TapBox");
  EXPECT_GT(zombie->lastInteractTime, opened);
  EXPECT_EQ(log.Count(engine::LogLevel::Plain, "interacting"), 2);
  EXPECT_EQ(world.Sound().Count(engine::AudioEventKind::Play, "Zombie_Groan"), 1u);
}

// Menu, arena, menu, twice over: every load leaves what the same scene left before.
TEST(MainMenuScene, MenuToArenaAndBackTwiceLeavesNoObjectsBehind) {
  MenuWorld world;
  ASSERT_TRUE(world.Boot());
  const auto menu = world.Census();
  std::pair<int, int> arena{0, 0};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    world.Tap(kPlay);
    ASSERT_TRUE(world.InScene("TheGardenSceneV2"));
    if (round == 0) arena = world.Census();
    EXPECT_EQ(world.Census(), arena);
    // A while of the run, then its end as a landed swing at the back line makes it.
    world.Run(5.0f);
    world.Get<game::DeathManager>("GameManager")->OnDeath();
    world.Frames(1);
    ASSERT_TRUE(world.Shown("Screens/GameOverPanel/KeepPlayingPanel"));
    world.Tap("Screens/GameOverPanel/KeepPlayingPanel/DeclineKeepPlaying");
    world.Frames(2);
    ASSERT_TRUE(world.Shown(kStats));
    const size_t clicks = world.Clicks();
    world.Tap(std::string(kStats) + "/MainMenuButton");
    ASSERT_TRUE(world.InScene("MainMenuScene"));
    EXPECT_EQ(world.GetEngine().TimeScale(), 1.0f);
    EXPECT_EQ(world.Census(), menu);
    EXPECT_EQ(world.Clicks(), clicks + 1);
    // The first menu button after the arena still clicks.
    world.TapAndSettle(kLeft);
    EXPECT_EQ(world.Clicks(), clicks + 2);
  }
}

// The input scripts of the README, booted as the README runs them (no --scene).
TEST(MainMenuScene, TheMenuScriptsPlayAsTheReadmeSays) {
  const struct {
    const char* script;
    std::vector<std::pair<std::string, int>> stored;
    float seconds;
    const char* scene;  // where the run ends
    std::function<void(MenuWorld&)> check;
  } cases[] = {
      {"menu_play_garden.json", {}, 5, "TheGardenSceneV2", [](MenuWorld&) {}},
      {"menu_locked_hallway.json",
       {{"Points", 12000}},
       3,
       "MainMenuScene",
       [](MenuWorld& w) {
         EXPECT_EQ(w.Selected(), AvailableMaps::TheHallwayScene);
         EXPECT_TRUE(w.Shown("Canvas/Play/Lock"));
         EXPECT_NEAR(w.Get<engine::Slider>("Canvas/Progress/Bar")->value, 0.48f, 1e-5f);
         EXPECT_EQ(w.Prefs().GetInt("TheHallwayScene_Unlocked"), 0);
         EXPECT_EQ(w.Prefs().GetInt("NeverCycledMaps"), 1);
       }},
      {"menu_unlock_hallway.json",
       {{"Points", 25000}},
       6,
       "TheHallwayScene",
       [](MenuWorld& w) {
         EXPECT_EQ(w.Prefs().GetInt("TheHallwayScene_Unlocked"), 1);
         EXPECT_EQ(w.Prefs().GetInt("Points"), 25000);
       }},
      {"menu_tap_zombie.json",
       {},
       4,
       "MainMenuScene",
       [](MenuWorld& w) {
         // The tap at 2.5 s counted (its finger lifted a frame later); the one at 3 s came inside the
         // cool-down.
         EXPECT_NEAR(w.Get<game::ZombiePlaceholder1Animations>("Zombies/GardenZombie")->lastInteractTime,
                     2.53f, 0.02f);
       }},
      {"menu_round_trip.json", {}, 50, "MainMenuScene", [](MenuWorld&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    MenuWorld world;
    world.Store({{"FirstGame", 1}});  // as the README runs them, with --pref FirstGame=1
    world.Store(c.stored);
    std::string error;
    ASSERT_TRUE(engine::LoadInputScript(std::string(BACKLINE_CONTENT_DIR) + "/scripts/" + c.script,
                                        world.host.Touch(), error))
        << error;
    ASSERT_TRUE(world.Load("LoadingScene"));
    world.Run(c.seconds);
    EXPECT_EQ(world.SceneName(), c.scene);
    c.check(world);
  }
}

}  // namespace
