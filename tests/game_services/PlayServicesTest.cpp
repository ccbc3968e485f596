// The game service as a player meets it: PlayServices in the loading scene (the client set up
// once per process, the prompt-once sign-in at start, the adventurer check), the main menu's
// achievements, leaderboard and profile buttons, and the local service's prompt, leaderboard
// and achievements screens with their taps, close buttons and localized texts.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/l10n/Localization.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"
#include "game/progression/DeathManager.h"
#include "game/progression/WealthManager.h"
#include "game/services/PlayServices.h"
#include "tests/game_services/GamesWorld.h"

namespace {

using engine::LocalGameService;
using engine::LogLevel;
using engine::SignInAnswer;
using games_test::GamesWorld;
using Screen = engine::LocalGameService::Screen;

// The plain lines that are exactly `text` (the start-up sign-in logs the bare status name).
int PlainLines(const engine::LogCapture& log, const std::string& text) {
  int n = 0;
  for (const engine::LogLine& line : log.Lines())
    if (line.level == LogLevel::Plain && line.text == text) ++n;
  return n;
}

int PlayServicesObjects(const GamesWorld& world) {
  int n = 0;
  world.GetEngine().ForEachObject([&](engine::SceneObject& o) {
    if (o.FindComponent<game::PlayServices>() != nullptr) ++n;
  });
  return n;
}

std::string FreshFolder(const std::string& name) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("backline_play_services_" + std::to_string(::getpid())) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

TEST(PlayServices, TheClientIsSetUpOncePerProcessAndEveryStartSignsInPromptingOnce) {
  engine::LogCapture log;
  GamesWorld world(SignInAnswer::Decline);
  ASSERT_TRUE(world.Boot());
  EXPECT_TRUE(game::PlayServices::platformIsCreated);
  EXPECT_EQ(world.Games().PromptsShown(), 1);
  EXPECT_EQ(PlainLines(log, "Canceled"), 1) << "the declined prompt, by its status name";
  EXPECT_FALSE(world.SignedIn());

  // The menu, an arena, the menu again: the one PlayServices survives them all.
  for (const char* scene : {"TheGardenSceneV2", "MainMenuScene"}) {
    ASSERT_TRUE(world.Load(scene));
    world.Frames(30);
    EXPECT_EQ(PlayServicesObjects(world), 1) << scene;
  }
  // The loading scene once more: another instance, another prompt-once sign-in that may no
  // longer prompt, and no second set-up of the client.
  ASSERT_TRUE(world.Load("LoadingScene"));
  world.Frames(3);
  EXPECT_EQ(PlayServicesObjects(world), 2);
  EXPECT_EQ(PlainLines(log, "UiSignInRequired"), 1);
  EXPECT_EQ(world.Games().PromptsShown(), 1);
  EXPECT_TRUE(world.Games().IsInitialized());
  EXPECT_EQ(PlainLines(log, "games: active as the social platform"), 1);
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "already initialised"));
}

TEST(PlayServices, TheStartUpSignInLogsHowItEnded) {
  const struct {
    SignInAnswer answer;
    const char* status;
    bool signedIn;
  } cases[] = {
      {SignInAnswer::Accept, "Success", true},
      {SignInAnswer::Decline, "Canceled", false},
      {SignInAnswer::Fail, "Failed", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    engine::LogCapture log;
    GamesWorld world(c.answer);
    ASSERT_TRUE(world.Boot());
    EXPECT_EQ(PlainLines(log, c.status), 1);
    EXPECT_EQ(world.SignedIn(), c.signedIn);
    EXPECT_EQ(world.Games().PromptsShown(), 1);
    EXPECT_FALSE(world.Shown("GameServices")) << "a scripted answer draws no prompt";
  }
  // A player who was signed in when the game last ran is signed in again without a prompt.
  const std::string store = FreshFolder("remembered") + "/games.db";
  {
    GamesWorld first({SignInAnswer::Accept, store, "en", 1});
    ASSERT_TRUE(first.Boot());
  }
  engine::LogCapture log;
  GamesWorld again({SignInAnswer::Decline, store, "en", 1});
  ASSERT_TRUE(again.Boot());
  EXPECT_TRUE(again.SignedIn());
  EXPECT_EQ(again.Games().PromptsShown(), 0);
  EXPECT_EQ(PlainLines(log, "Success"), 1);
}

// Left to the player, the prompt is a screen: a tap on accept signs in; decline and the close
// button cancel the sign-in.
TEST(PlayServices, ThePromptIsAnsweredByATap) {
  const struct {
    const char* button;
    const char* status;
    bool signedIn;
  } cases[] = {
      {"AcceptButton", "Success", true},
      {"DeclineButton", "Canceled", false},
      {"CloseButton", "Canceled", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    engine::LogCapture log;
    GamesWorld world(SignInAnswer::Wait);
    ASSERT_TRUE(world.Boot());
    ASSERT_TRUE(world.Shown(games_test::kPromptPanel));
    EXPECT_EQ(world.TextOf(std::string(games_test::kPromptPanel) + "/Title"), "Sign in");
    EXPECT_NE(world.TextOf(std::string(games_test::kPromptPanel) + "/Body").find("as Player"),
              std::string::npos);
    // The cover lies above the menu: a finger on the profile button meets the prompt first.
    std::vector<engine::UiRaycastResult> hits;
    world.GetEngine().Service<engine::EventSystem>()->RaycastAll(
        world.Find(games_test::kProfileBtn)->FindComponent<engine::UiRect>()->WorldCenter(), hits);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().object->Path(), "GameServices/Prompt");
    world.Tap(std::string(games_test::kPromptPanel) + "/" + c.button);
    EXPECT_EQ(PlainLines(log, c.status), 1);
    EXPECT_EQ(world.SignedIn(), c.signedIn);
    EXPECT_EQ(world.Find("GameServices"), nullptr) << "the prompt's objects are gone";
  }
}

// Signed out, each button starts a prompt-always sign-in and shows no screen; signed in, the
// achievements and leaderboard buttons open their screens and the profile button signs out.
TEST(PlayServices, TheMenuButtonsSignInFirstThenActSignedIn) {
  const struct {
    const char* button;
    Screen screen;  // what a press shows signed in
    bool signsOut;  // the profile button
    const char* panel;
  } cases[] = {
      {games_test::kAchievementsBtn, Screen::Achievements, false, games_test::kAchievementsPanel},
      {games_test::kLeaderBoardsBtn, Screen::Leaderboards, false, games_test::kLeaderboardPanel},
      {games_test::kProfileBtn, Screen::None, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    GamesWorld world(SignInAnswer::Wait);
    ASSERT_TRUE(world.Boot());
    world.Tap(std::string(games_test::kPromptPanel) + "/DeclineButton");
    ASSERT_FALSE(world.SignedIn());

    world.Tap(c.button);
    EXPECT_EQ(world.Games().PromptsShown(), 2) << "the prompt-always mode prompts again";
    EXPECT_EQ(world.Games().OpenScreen(), Screen::None);
    world.Tap(std::string(games_test::kPromptPanel) + "/AcceptButton");
    ASSERT_TRUE(world.SignedIn());
    EXPECT_EQ(world.Games().OpenScreen(), Screen::None) << "the press that signed in shows nothing";

    world.Tap(c.button);
    EXPECT_EQ(world.Games().OpenScreen(), c.screen);
    EXPECT_EQ(world.SignedIn(), !c.signsOut);
    if (c.panel != nullptr) {
      EXPECT_TRUE(world.Shown(c.panel));
      world.Tap(std::string(c.panel) + "/CloseButton");
      EXPECT_EQ(world.Games().OpenScreen(), Screen::None);
      EXPECT_EQ(world.Find("GameServices"), nullptr);
    } else {
      // Signed out by the profile button, its next press prompts again.
      world.Tap(c.button);
      EXPECT_EQ(world.Games().PromptsShown(), 3);
      EXPECT_TRUE(world.Shown(games_test::kPromptPanel));
    }
  }
}

// The screens list what the store holds: the best run scores, best first, with their dates;
// each achievement with its progress, unlocked at 100.
TEST(PlayServices, TheScreensListWhatTheStoreHolds) {
  GamesWorld world;
  ASSERT_TRUE(world.Boot());
  ASSERT_TRUE(world.SignedIn());
  world.Tap(games_test::kLeaderBoardsBtn);
  const std::string board = games_test::kLeaderboardPanel;
  EXPECT_EQ(world.TextOf(board + "/Empty"), "No score yet: play a run!");
  world.Tap(board + "/CloseButton");

  for (int score : {250, 1200, 900})
    EXPECT_EQ(world.ReportScore(score, "leaderboard_points_world_records"), true);
  EXPECT_EQ(world.ReportProgress("achievement_novice_survivor", 100), true);
  EXPECT_EQ(world.ReportProgress("achievement_richie_rich", 2.5), true);
  EXPECT_EQ(world.ReportProgress("achievement_experienced_slayer", 40), true);

  world.Tap(games_test::kLeaderBoardsBtn);
  EXPECT_EQ(world.TextOf(board + "/Board"), "Points world records");
  const struct {
    const char* rank;
    const char* score;
    const char* date;
  } rows[] = {
      {"1", "1200", "2026-03-14 09:27"}, {"2", "900", "2026-03-14 09:28"}, {"3", "250", "2026-03-14 09:26"}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    const std::string row = board + "/Row" + std::to_string(i);
    EXPECT_EQ(world.TextOf(row + "/Rank"), rows[i].rank);
    EXPECT_EQ(world.TextOf(row + "/Score"), rows[i].score);
    EXPECT_EQ(world.TextOf(row + "/Date"), rows[i].date);
  }
  EXPECT_EQ(world.Find(board + "/Row3"), nullptr);
  EXPECT_EQ(world.Find(board + "/Empty"), nullptr);
  world.Tap(board + "/CloseButton");

  world.Tap(games_test::kAchievementsBtn);
  const std::string list = games_test::kAchievementsPanel;
  const struct {
    int row;
    const char* title;
    const char* state;
    float fill;
  } achievements[] = {
      {0, "Gettin' the hang of it", "0%", 0},
      {1, "Novice survivor", "Unlocked", 1},
      {2, "Experienced slayer", "40%", 0.4f},
      {4, "Richie rich", "2.5%", 0.025f},
      {6, "OG slayer", "0%", 0},
  };
  for (const auto& a : achievements) {
    const std::string row = list + "/Row" + std::to_string(a.row);
    SCOPED_TRACE(row);
    EXPECT_EQ(world.TextOf(row + "/Title"), a.title);
    EXPECT_EQ(world.TextOf(row + "/State"), a.state);
    EXPECT_FLOAT_EQ(world.Find(row + "/Bar/Fill")->FindComponent<engine::Image>()->fillAmount, a.fill);
  }
  EXPECT_EQ(world.TextOf(list + "/Row5/Description"), "Unlock the second map.");
  EXPECT_EQ(world.Find(list + "/Row7"), nullptr) << "one row per achievement of the configuration";
}

TEST(PlayServices, ReportsWhileSignedOutAreRefusedAndNotKept) {
  engine::LogCapture log;
  GamesWorld world(SignInAnswer::Decline);
  ASSERT_TRUE(world.Boot());
  ASSERT_FALSE(world.SignedIn());
  EXPECT_EQ(world.ReportScore(500, "leaderboard_points_world_records"), false);
  EXPECT_EQ(world.ReportProgress("achievement_gettin_the_hang_of_it", 100), false);
  ASSERT_EQ(world.Games().Reports().size(), 2u);
  for (const engine::ReportRecord& r : world.Games().Reports()) EXPECT_FALSE(r.accepted) << r.id;
  EXPECT_TRUE(world.Games().LeaderboardRows()[0].top.empty());
  EXPECT_EQ(world.Games().AchievementRows()[0].progress, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused: the player is not signed in"));
}

// The start-up check sees the sign-in from before its own sign-in, so a player signed in
// gets the report at the next start of the loading scene, with the Hallway stored unlocked.
TEST(PlayServices, TheAdventurerIsReportedAtStartUpOnlyWithTheHallwayUnlockedAndSignedIn) {
  const struct {
    const char* label;
    std::optional<int> stored;
    SignInAnswer answer;
    bool reported;
  } cases[] = {
      {"unlocked", 1, SignInAnswer::Accept, true},
      {"stored 0", 0, SignInAnswer::Accept, false},
      {"missing", std::nullopt, SignInAnswer::Accept, false},
      {"signed out", 1, SignInAnswer::Decline, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    GamesWorld world(c.answer);
    if (c.stored) world.Prefs().SetInt("TheHallwayScene_Unlocked", *c.stored);
    ASSERT_TRUE(world.Boot());
    EXPECT_TRUE(world.Games().Reports().empty()) << "the first start signs in too late for the check";
    ASSERT_TRUE(world.Load("LoadingScene"));
    world.Frames(2);
    const auto& reports = world.Games().Reports();
    EXPECT_EQ(reports.size(), c.reported ? 1u : 0u);
    if (!reports.empty()) {
      EXPECT_EQ(reports[0].id, world.Id("achievement_adventurer"));
      EXPECT_EQ(reports[0].value, 100);
      EXPECT_TRUE(reports[0].accepted);
      EXPECT_TRUE(world.Games().AchievementRows()[5].unlocked);
    }
  }
}

// Every text of the screens is in the "Services" table of each locale, and the screens speak it.
TEST(PlayServices, TheScreensSpeakEveryLocale) {
  std::vector<std::string> keys = {"prompt_title",      "prompt_body",        "accept",  "decline", "close",
                                   "leaderboard_title", "leaderboard_empty",  "rank",    "score",   "date",
                                   "no_date",           "achievements_title", "unlocked"};
  const struct {
    const char* code;
    const char* leaderboard;
    const char* achievements;
    const char* adventurer;
  } locales[] = {
      {"en", "Leaderboard", "Achievements", "Adventurer"},
      {"fr", "Classement", "Succès", "Aventurier"},
      {"de", "Bestenliste", "Erfolge", "Abenteurer"},
  };
  for (const auto& l : locales) {
    SCOPED_TRACE(l.code);
    GamesWorld world({SignInAnswer::Accept, "", l.code, 1});
    ASSERT_TRUE(world.Boot());
    auto* l10n = world.GetEngine().Service<engine::Localization>();
    ASSERT_TRUE(l10n->IsReady());
    EXPECT_EQ(l10n->SelectedLocale()->code, l.code);
    std::vector<std::string> all = keys;
    for (const auto& e : world.Games().Config().leaderboards) all.push_back(e.name);
    for (const auto& e : world.Games().Config().achievements) {
      all.push_back(e.name);
      all.push_back(e.name + "_description");
    }
    for (const std::string& key : all) EXPECT_TRUE(l10n->Has({"Services", key})) << key;
    world.Tap(games_test::kLeaderBoardsBtn);
    EXPECT_EQ(world.TextOf(std::string(games_test::kLeaderboardPanel) + "/Title"), l.leaderboard);
    world.Tap(std::string(games_test::kLeaderboardPanel) + "/CloseButton");
    world.Tap(games_test::kAchievementsBtn);
    EXPECT_EQ(world.TextOf(std::string(games_test::kAchievementsPanel) + "/Title"), l.achievements);
    EXPECT_EQ(world.TextOf(std::string(games_test::kAchievementsPanel) + "/Row5/Title"), l.adventurer);
  }
  // A screen open while the language changes (the settings' language control) follows it.
  GamesWorld world;
  ASSERT_TRUE(world.Boot());
  world.Tap(games_test::kAchievementsBtn);
  ASSERT_TRUE(world.GetEngine().Service<engine::Localization>()->SetSelectedLocale("fr"));
  world.Frames(2);
  EXPECT_EQ(world.TextOf(std::string(games_test::kAchievementsPanel) + "/Title"), "Succès");
  EXPECT_EQ(world.TextOf(std::string(games_test::kAchievementsPanel) + "/CloseButton/Label"), "Fermer");
}

// The README's game-service scripts as it runs them: each run a process of its own on the
// store the last one left (--prefs, and games.db beside it), booted with no --scene.
TEST(PlayServices, TheServicesScriptsPlayAsTheReadmeSays) {
  const std::string store = FreshFolder("readme") + "/games.db";
  struct Stored {
    std::string key;
    bool isFloat;
    std::int32_t i;
    float f;
  };
  std::vector<Stored> stored = {{"FirstGame", false, 1, 0}};
  auto run = [&](const char* script, std::optional<SignInAnswer> answer, float seconds, std::uint64_t seed,
                 const std::function<void(GamesWorld&)>& check) {
    SCOPED_TRACE(script);
    GamesWorld world({answer, store, "en", seed});
    for (const Stored& p : stored) {
      if (p.isFloat)
        world.Prefs().SetFloat(p.key, p.f);
      else
        world.Prefs().SetInt(p.key, p.i);
    }
    ASSERT_TRUE(world.Play(script));
    ASSERT_TRUE(world.Load("LoadingScene"));
    world.Frames(static_cast<int>(std::lround(seconds / GamesWorld::kStep)));
    check(world);
    stored.clear();
    world.Prefs().ForEach([&](std::string_view key, bool isFloat, std::int32_t i, float f) {
      stored.push_back({std::string(key), isFloat, i, f});
    });
  };
  run("services_profile.json", SignInAnswer::Wait, 4, 1, [](GamesWorld& w) {
    EXPECT_FALSE(w.SignedIn());
    EXPECT_EQ(w.Games().PromptsShown(), 2);
    EXPECT_FALSE(w.Games().PromptOpen());
  });
  // Two runs (seeds 1 and 3: with 2 the interstitial, by chance, covers the statistics), with a stored total
  // that the first brings to 250000 and more.
  stored.push_back({"Points", false, 249990, 0});
  std::vector<std::int64_t> scores;
  for (std::uint64_t seed : {1u, 3u})
    run("services_run.json", SignInAnswer::Accept, 52, seed, [&](GamesWorld& w) {
      EXPECT_EQ(w.GetEngine().ActiveScene()->Name(), "MainMenuScene");
      const auto& reports = w.Games().Reports();
      ASSERT_EQ(reports.size(), 2u);
      EXPECT_EQ(reports[0].id, w.Id("leaderboard_points_world_records"));
      EXPECT_GT(reports[0].value, 0);
      EXPECT_EQ(reports[1].id, w.Id("achievement_richie_rich"));
      scores.push_back(static_cast<std::int64_t>(reports[0].value));
    });
  ASSERT_EQ(scores.size(), 2u);
  run("services_leaderboard.json", SignInAnswer::Accept, 2, 1, [&](GamesWorld& w) {
    EXPECT_EQ(w.Games().OpenScreen(), Screen::Leaderboards);
    std::sort(scores.rbegin(), scores.rend());
    for (size_t i = 0; i < scores.size(); ++i) {
      const std::string row = std::string(games_test::kLeaderboardPanel) + "/Row" + std::to_string(i);
      EXPECT_EQ(w.TextOf(row + "/Score"), std::to_string(scores[i]));
      EXPECT_EQ(w.TextOf(row + "/Date").size(), 16u) << w.TextOf(row + "/Date");
    }
  });
  run("services_achievements.json", SignInAnswer::Accept, 2, 1, [](GamesWorld& w) {
    EXPECT_EQ(w.Games().OpenScreen(), Screen::Achievements);
    EXPECT_EQ(w.TextOf(std::string(games_test::kAchievementsPanel) + "/Row4/State"), "2.5%");
  });
}

// A run of 1000 points, from the boot: the death reports the score, the first two run tiers and
// the stored total, and the achievements screen shows them.
TEST(PlayServices, ARunOf1000PointsUnlocksItsTiersOnTheAchievementsScreen) {
  GamesWorld world;
  ASSERT_TRUE(world.Boot());
  ASSERT_TRUE(world.SignedIn());
  world.Tap("Canvas/Play");
  ASSERT_TRUE(
      world.RunUntil([&] { return world.GetEngine().ActiveScene()->Name() == "TheGardenSceneV2"; }, 2));
  auto* wealth = world.Find("GameManager")->FindComponent<game::WealthManager>();
  wealth->SetPlayerPoints(1000);
  world.Find("GameManager")->FindComponent<game::DeathManager>()->OnDeath();
  world.Frames(2);
  ASSERT_TRUE(world.Load("MainMenuScene"));
  world.Frames(2);
  world.Tap(games_test::kAchievementsBtn);
  const std::string list = games_test::kAchievementsPanel;
  EXPECT_EQ(world.TextOf(list + "/Row0/State"), "Unlocked");
  EXPECT_EQ(world.TextOf(list + "/Row1/State"), "Unlocked");
  EXPECT_EQ(world.TextOf(list + "/Row2/State"), "0%");
  EXPECT_EQ(world.TextOf(list + "/Row4/State"), "0%") << "a total of 1000 is 0.01 %, shown to a tenth";
  EXPECT_EQ(world.Games().LeaderboardRows()[0].top.front().score, 1000);
}

}  // namespace
