/*
 * Exercises the local game service by running small whole processes, each a Process with its own
 * social interface, service and engine. A test sets the client up, signs in and reports through
 * the social interface; an accepted request stays pending until the next engine frame delivers its
 * result. The outcome is read back from the service's rows, prompt state and captured log. The
 * on-disk tests build one Process after another over the same store path, so that a later one
 * shows what the file kept. The last tests parse configurations and need no engine.
 */
#include <sqlite3.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/games/LocalGameService.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The names differ from the ids so that a test can show a name being refused where an id is due.
// The order counts too: tests read achievement row 0 as Novice and row 1 as Rich.
const char* const kGames = R"({
  "leaderboards": [{"name": "leaderboard_points", "id": "lb.points", "title": "Points"}],
  "achievements": [
    {"name": "achievement_novice", "id": "ach.novice", "title": "Novice"},
    {"name": "achievement_rich", "id": "ach.rich", "title": "Rich"}
  ]
})";

// Uses EXPECT_TRUE because the ASSERT macros return without a value and so cannot stand in a
// function that returns one.
GamesConfig TestGames() {
  GamesConfig games;
  std::string error;
  EXPECT_TRUE(GamesConfig::Parse(kGames, "test", games, error)) << error;
  return games;
}

// One run of the game: the services first, so they outlive the engine's objects.
struct Process {
  explicit Process(std::string storePath = "", SignInAnswer answer = SignInAnswer::Accept)
      : games(Config(std::move(storePath), answer), social) {
    engine.SetService<Social>(&social);
    engine.SetService<GameService>(&games);
    // The service is registered a second time as a system so that engine.Frame reaches it; the
    // tests rely on a frame to complete pending sign-ins and reports.
    engine.AddSystem(&games);
  }
  static LocalGameServiceConfig Config(std::string storePath, SignInAnswer answer) {
    LocalGameServiceConfig config;
    config.games = TestGames();
    config.storePath = std::move(storePath);
    config.promptAnswer = answer;
    return config;
  }
  // What the game does once per process when it starts.
  void SetUpClient() {
    games.Initialize(GameClientConfig{});
    games.SetDebugLog(true);
    games.Activate();
  }
  // Asks, runs one frame and returns the status, or nothing if no answer came. The callback writes
  // to a local variable, so the answer must arrive within that frame. A sign-in that is left
  // waiting is therefore started with Authenticate directly, as the test of the Wait answer does.
  std::optional<SignInStatus> SignIn(SignInPrompt mode) {
    std::optional<SignInStatus> status;
    games.Authenticate(mode, [&status](SignInStatus s) { status = s; });
    EXPECT_FALSE(status) << "the sign-in result comes later";
    engine.Frame(1 / 60.f);
    return status;
  }
  // A report through the social interface: (called at once?, result).
  std::pair<bool, std::optional<bool>> ReportScore(std::int64_t score, const std::string& id) {
    std::optional<bool> result;
    social.Active().ReportScore(score, id, [&result](bool ok) { result = ok; });
    // Read between the call and the frame, this tells a synchronous refusal from a delayed result:
    // {true, false} was refused inside the call, {false, true} was accepted and completed by the
    // frame.
    bool atOnce = result.has_value();
    engine.Frame(1 / 60.f);
    return {atOnce, result};
  }
  std::pair<bool, std::optional<bool>> ReportProgress(const std::string& id, double progress) {
    std::optional<bool> result;
    social.Active().ReportProgress(id, progress, [&result](bool ok) { result = ok; });
    bool atOnce = result.has_value();
    engine.Frame(1 / 60.f);
    return {atOnce, result};
  }
  // The order matters: games is constructed from social, so social comes first, and engine comes
  // last because it is given pointers to both and members are destroyed in reverse order.
  Social social;
  LocalGameService games;
  Engine engine;
};

class LocalGamesOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable buffer; afterwards pattern holds
    // the real folder name.
    std::string pattern = (fs::path(::testing::TempDir()) / "games-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  // Runs after the test body's locals are destroyed, so each Process is gone before the folder
  // that holds its store is removed.
  void TearDown() override { fs::remove_all(folder_); }
  std::string folder_;
};

// For Decline the sequence is Canceled, then UiSignInRequired with no second prompt, then Canceled
// again from an Always sign-in, which raises the prompt count from 1 to 2. For Accept the player
// is already signed in, so the count stays at 1 throughout.
TEST(LocalGames, PromptOnceAsksAtMostOncePerProcess) {
  struct Case {
    SignInAnswer answer;
    SignInStatus first;
    SignInStatus secondOnce;  // the next start-up sign-in in the same process
  };
  const std::vector<Case> cases = {
      {SignInAnswer::Accept, SignInStatus::Success, SignInStatus::Success},
      {SignInAnswer::Decline, SignInStatus::Canceled, SignInStatus::UiSignInRequired},
      {SignInAnswer::Fail, SignInStatus::Failed, SignInStatus::UiSignInRequired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SignInStatusName(c.first));
    LogCapture log;
    Process p("", c.answer);
    p.SetUpClient();
    // Called directly rather than through SignIn, so that the open prompt can be seen before the
    // frame closes it. The null callback also covers a caller that wants no answer.
    p.games.Authenticate(SignInPrompt::Once, nullptr);
    EXPECT_TRUE(p.games.PromptOpen());
    p.engine.Frame(1 / 60.f);
    EXPECT_FALSE(p.games.PromptOpen());
    EXPECT_EQ(p.games.LocalUserAuthenticated(), c.first == SignInStatus::Success);

    EXPECT_EQ(p.SignIn(SignInPrompt::Once), c.secondOnce);
    EXPECT_EQ(p.games.PromptsShown(), 1);
    // The buttons' prompt-always sign-in may ask again.
    EXPECT_EQ(p.SignIn(SignInPrompt::Always), c.first);
    EXPECT_EQ(p.games.PromptsShown(), c.first == SignInStatus::Success ? 1 : 2);

    // A new process may ask once more.
    Process next("", c.answer);
    next.SetUpClient();
    EXPECT_EQ(next.SignIn(SignInPrompt::Once), c.first);
    EXPECT_EQ(next.games.PromptsShown(), 1);
  }
}

TEST(LocalGames, TheWindowAnswersThePromptAndAskersMeanwhileWait) {
  Process p("", SignInAnswer::Wait);
  p.SetUpClient();
  std::optional<SignInStatus> first;
  p.games.Authenticate(SignInPrompt::Once, [&first](SignInStatus s) { first = s; });
  // Ten frames without an answer show that passing time alone does not close the prompt.
  for (int i = 0; i < 10; ++i) p.engine.Frame(1 / 60.f);
  EXPECT_TRUE(p.games.PromptOpen());
  EXPECT_FALSE(first);
  // The second asker gets its own result within a frame, while the first request stays pending and
  // is completed by the answer below.
  EXPECT_EQ(p.SignIn(SignInPrompt::Always), SignInStatus::AlreadyInProgress);
  p.games.AnswerPrompt(SignInAnswer::Accept);
  EXPECT_FALSE(first) << "the answer takes effect in the next frame";
  p.engine.Frame(1 / 60.f);
  EXPECT_EQ(first, SignInStatus::Success);
  EXPECT_TRUE(p.games.LocalUserAuthenticated());
}

TEST(LocalGames, ReportsWhileSignedOutAreRefusedAtOnce) {
  LogCapture log;
  Process p;
  // Before activation the social interface has no platform and no user.
  EXPECT_FALSE(p.social.Active().LocalUserAuthenticated());
  EXPECT_EQ(p.ReportScore(100, "lb.points"), std::make_pair(true, std::optional<bool>(false)));
  EXPECT_EQ(log.Count(LogLevel::Warning, "no game service is active"), 1);

  p.SetUpClient();
  // Activation has made the service the active platform. The cast gives the address of its
  // SocialPlatform base, which need not equal the address of the whole object.
  EXPECT_EQ(&p.social.Active(), static_cast<SocialPlatform*>(&p.games));
  EXPECT_EQ(p.ReportScore(100, "lb.points"), std::make_pair(true, std::optional<bool>(false)));
  EXPECT_EQ(p.ReportProgress("ach.novice", 100), std::make_pair(true, std::optional<bool>(false)));
  // One warning for the score and one for the progress report; the refusal before activation
  // logged a different text and is not counted here.
  EXPECT_EQ(log.Count(LogLevel::Warning, "refused: the player is not signed in"), 2);
  p.games.ShowAchievements();
  EXPECT_EQ(p.games.OpenScreen(), LocalGameService::Screen::None);

  ASSERT_EQ(p.SignIn(SignInPrompt::Once), SignInStatus::Success);
  EXPECT_EQ(p.ReportScore(100, "lb.points"), std::make_pair(false, std::optional<bool>(true)))
      << "an accepted report completes in the next frame";
  p.games.SignOut();
  EXPECT_EQ(p.ReportProgress("ach.novice", 100), std::make_pair(true, std::optional<bool>(false)));
  for (const AchievementRow& row : p.games.AchievementRows()) EXPECT_EQ(row.progress, 0) << row.name;
  // Signing out does not clear the leaderboard: the 100 accepted while signed in is still the best
  // score.
  EXPECT_EQ(p.games.LeaderboardRows()[0].best, 100);
}

TEST(LocalGames, BadReportsFailWithAnError) {
  LogCapture log;
  Process p;
  p.SetUpClient();
  ASSERT_EQ(p.SignIn(SignInPrompt::Once), SignInStatus::Success);
  struct Case {
    bool score;
    const char* id;
    double progress;
    const char* error;
  };
  // NaN has its own case because every ordered comparison with it is false, so a check such as
  // progress < 0 would let it through. Values above 100 are missing here because they are
  // accepted, as the on-disk test shows with 150.
  const std::vector<Case> cases = {
      {true, "lb.unknown", 0, "no leaderboard with the id \"lb.unknown\""},
      {true, "leaderboard_points", 0,
       "no leaderboard with the id \"leaderboard_points\""},  // the name, not the id
      {false, "ach.unknown", 50, "no achievement with the id \"ach.unknown\""},
      {false, "ach.novice", -1, "is not a percentage"},
      {false, "ach.novice", std::numeric_limits<double>::quiet_NaN(), "is not a percentage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Each case expects exactly one error, so the messages of the case before must go first.
    log.Clear();
    auto result = c.score ? p.ReportScore(10, c.id) : p.ReportProgress(c.id, c.progress);
    // Only the result is compared, not whether it came at once, so the test leaves the timing of
    // these failures open.
    EXPECT_EQ(result.second, false);
    EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1);
  }
  EXPECT_EQ(p.games.AchievementRows()[0].progress, 0);
}

TEST_F(LocalGamesOnDisk, ScoresProgressAndTheSignInOutliveTheProcess) {
  // The store takes the folder of the given file and its own file name. The test never creates the
  // backline folder, so the StoreOnDisk check below also shows that it gets made.
  const std::string path = GamesStorePathBeside(folder_ + "/backline/prefs.db");
  EXPECT_EQ(path, folder_ + "/backline/games.db");
  {
    Process p(path);
    p.SetUpClient();
    ASSERT_EQ(p.SignIn(SignInPrompt::Once), SignInStatus::Success);
    EXPECT_TRUE(p.games.StoreOnDisk());
    // The best score is third of four, so keeping the first, or the last, would both be caught.
    // The lower scores still report success although they change nothing.
    for (std::int64_t score : {500, 300, 800, 700}) EXPECT_EQ(p.ReportScore(score, "lb.points").second, true);
    for (double progress : {40.0, 20.0}) EXPECT_EQ(p.ReportProgress("ach.rich", progress).second, true);
    // A report of 150 is accepted, yet the row reads 100 in the next process, so progress is
    // capped rather than refused.
    for (double progress : {100.0, 150.0}) EXPECT_EQ(p.ReportProgress("ach.novice", progress).second, true);
  }
  {
    LogCapture log;
    Process again(path);
    again.SetUpClient();
    EXPECT_FALSE(again.games.LocalUserAuthenticated()) << "signed in only once the sign-in completes";
    EXPECT_EQ(again.SignIn(SignInPrompt::Once), SignInStatus::Success);
    EXPECT_EQ(again.games.PromptsShown(), 0) << "a player who stayed signed in is not asked again";
    EXPECT_EQ(again.games.LeaderboardRows()[0].best, 800) << "the best score, not the last";
    auto rows = again.games.AchievementRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "achievement_novice");
    EXPECT_EQ(rows[0].progress, 100);
    EXPECT_TRUE(rows[0].unlocked);
    EXPECT_EQ(rows[1].progress, 40) << "progress never goes down";
    EXPECT_FALSE(rows[1].unlocked);

    again.games.ShowAchievements();
    EXPECT_EQ(again.games.OpenScreen(), LocalGameService::Screen::Achievements);
    EXPECT_TRUE(log.Contains(LogLevel::Plain, "games:   Novice: unlocked"));
    EXPECT_TRUE(log.Contains(LogLevel::Plain, "games:   Rich: 40.0%"));
    again.games.ShowLeaderboards();
    EXPECT_EQ(again.games.OpenScreen(), LocalGameService::Screen::Leaderboards);
    EXPECT_TRUE(log.Contains(LogLevel::Plain, "games:   Points: 800 (Player)"));
    again.games.SignOut();
  }
  // The answer is Decline so that the result tells the two paths apart: a remembered sign-in would
  // give Success, and Canceled can come only from a new prompt.
  Process third(path, SignInAnswer::Decline);
  third.SetUpClient();
  EXPECT_EQ(third.SignIn(SignInPrompt::Once), SignInStatus::Canceled) << "signing out is remembered too";
  EXPECT_EQ(third.games.PromptsShown(), 1);
}

// Opening creates the file when it is missing, which lets a test make a foreign database from
// nothing. The function returns void because it uses ASSERT_EQ.
void RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

TEST_F(LocalGamesOnDisk, AStoreThatIsNotOursIsMovedAsideAndANewerOneLeftAlone) {
  const std::string path = folder_ + "/games.db";
  struct Case {
    const char* name;
    std::function<void()> make;
    bool movedAside;
    const char* error;
  };
  // The temporary ofstream closes at the end of its statement, so the bytes are on disk before the
  // store is opened. Setting user_version writes a database header, so that case has a file with a
  // size to compare although it holds no tables.
  const std::vector<Case> cases = {
      {"not a database", [&] { std::ofstream(path) << "these are not the bytes of a database, not at all"; },
       true, "was not a game-services store"},
      {"foreign tables", [&] { RunSql(path, "CREATE TABLE scores (name TEXT, points REAL);"); }, true,
       "was not a game-services store"},
      {"newer version", [&] { RunSql(path, "PRAGMA user_version = 7;"); }, false,
       "written by a newer version of the game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    // The cases share one path, and a .broken file left by an earlier case would make the
    // newer-version case look as if its store had been moved.
    fs::remove(path + ".broken");
    c.make();
    auto before = fs::file_size(path);
    // Must exist before the Process, because the store is opened, and its errors are logged,
    // during construction.
    LogCapture log;
    {
      Process p(path);
      EXPECT_EQ(log.Count(LogLevel::Error, path), 1);
      EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1);
      EXPECT_EQ(fs::exists(path + ".broken"), c.movedAside);
      // A store moved aside is replaced by a new one on disk, while a newer one stays in place and
      // the service runs without a file.
      EXPECT_EQ(p.games.StoreOnDisk(), c.movedAside);
      if (!c.movedAside) {
        EXPECT_EQ(fs::file_size(path), before) << "left untouched";
      }
      // Either way the service keeps working for this run.
      p.SetUpClient();
      ASSERT_EQ(p.SignIn(SignInPrompt::Once), SignInStatus::Success);
      EXPECT_EQ(p.ReportScore(42, "lb.points").second, true);
    }
    if (c.movedAside) {
      // Neither set up nor signed in: the rows are already filled from the store once the service
      // is constructed.
      Process again(path);
      EXPECT_EQ(again.games.LeaderboardRows()[0].best, 42) << "the new store is a good one";
    }
  }
}

TEST(GamesConfig, BadFilesSayWhatAndWhere) {
  struct Case {
    const char* json;
    const char* error;
  };
  // The messages are matched as substrings, so some cases leave out the file name prefix. The last
  // case shows that an id must be unique across both lists, not just within its own.
  const std::vector<Case> cases = {
      {"[1]", "games.json: expects an object, not a list"},
      {R"({"leaderboard": []})",
       "games.json: \"leaderboard\" is not a key of a game-service configuration (the keys are: "
       "leaderboards, achievements)"},
      {R"({"achievements": [{"name": "a"}]})", "games.json: achievements[0].id: is missing"},
      {R"({"achievements": [{"id": "x"}]})", "achievements[0].name: is missing"},
      {R"({"achievements": [{"name": "a", "id": 7}]})",
       "achievements[0].id: expects a non-empty string, not 7"},
      {R"({"achievements": [{"name": "a", "id": "x"}, {"name": "a", "id": "y"}]})",
       "achievements[1]: the name \"a\" is used twice"},
      {R"({"leaderboards": [{"name": "l", "id": "x"}], "achievements": [{"name": "a", "id": "x"}]})",
       "achievements[0]: the id of \"a\" is another entry's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    GamesConfig config;
    std::string error;
    EXPECT_FALSE(GamesConfig::Parse(c.json, "games.json", config, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }

  // Starts as Accept so that reading Decline afterwards proves the parser wrote the value.
  SignInAnswer answer = SignInAnswer::Accept;
  std::string error;
  EXPECT_TRUE(ParseSignInAnswer("decline", answer, error));
  EXPECT_EQ(answer, SignInAnswer::Decline);
  EXPECT_FALSE(ParseSignInAnswer("yes", answer, error));
  EXPECT_EQ(error, "--sign-in: \"yes\" is not one of accept, decline, fail, wait");
}

TEST(GamesConfig, TheShippedFileHasEveryIdentifierTheGameReports) {
  GamesConfig config;
  std::string error;
  ASSERT_TRUE(GamesConfig::Load(std::string(BACKLINE_CONTENT_DIR) + "/services/games.json", config, error))
      << error;
  for (const char* name :
       {"leaderboard_points_world_records", "achievement_gettin_the_hang_of_it",
        "achievement_novice_survivor", "achievement_experienced_slayer", "achievement_one_man_army",
        "achievement_richie_rich", "achievement_adventurer", "achievement_og_slayer"})
    EXPECT_FALSE(config.IdOf(name).empty()) << name;
  // IdOf finds names of both kinds, so a non-empty id does not show which list an entry is in;
  // this lookup by id confirms that it is a leaderboard.
  EXPECT_NE(config.FindLeaderboard(config.IdOf("leaderboard_points_world_records")), nullptr);
}

}  // namespace
}  // namespace engine
