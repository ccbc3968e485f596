// The local game service's kept run scores, which its leaderboard screen lists: the ten best
// of a leaderboard with their dates, across reopenings of games.db, and a store written before
// the scores had dates.

#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/games/GameServiceScreens.h"
#include "engine/services/games/GamesStore.h"

namespace {

using engine::GamesStore;
using engine::ScoreEntry;

// Gives a path in a temp folder named after the process id, so test processes running side by side
// never share a database. The file of that name is deleted first, and a missing one is no error;
// creating the database is left to the caller.
std::string FreshStore(const std::string& name) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("backline_score_history_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto path = folder / (name + ".db");
  std::filesystem::remove(path);
  return path.string();
}

std::unique_ptr<GamesStore> Open(const std::string& path) {
  std::string problem;
  auto store = GamesStore::Open(path, problem);
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(store->OnDisk());
  return store;
}

TEST(ScoreHistory, TheTenBestScoresAreKeptBestFirstWithTheirDatesAcrossReopenings) {
  const std::string path = FreshStore("ten_best");
  // Twelve runs: 100, 200, ... 1200, one a minute; then one equal to the fifth best, later.
  {
    // The inner scope destroys this store before the path is opened again, so the scores checked
    // below are read back from the file and not from memory.
    auto store = Open(path);
    std::string error;
    for (int i = 1; i <= 12; ++i)
      ASSERT_TRUE(store->AddScore("board", i * 100, 1000 + i * 60, error)) << error;
    // The twelve runs leave 1200 down to 300 as the ten best. This second 800 pushes out the 300,
    // so the list ends at 400 and the 100 added next falls below it.
    ASSERT_TRUE(store->AddScore("board", 800, 5000, error));
    ASSERT_TRUE(store->AddScore("board", 100, 6000, error)) << "below the ten best: nothing kept, no error";
    // The limit of ten is counted per leaderboard: 7 is lower than every score of "board", yet it
    // is kept under "other".
    ASSERT_TRUE(store->AddScore("other", 7, 7000, error));
  }
  auto store = Open(path);
  const std::vector<ScoreEntry> top = store->TopScores("board");
  // An assertion, because the lines below index both lists by position.
  ASSERT_EQ(top.size(), 10u);
  const std::vector<std::int64_t> scores = {1200, 1100, 1000, 900, 800, 800, 700, 600, 500, 400};
  for (size_t i = 0; i < top.size(); ++i) EXPECT_EQ(top[i].score, scores[i]) << i;
  // The eighth run scored 800 at 1000 + 480 = 1480, ahead of the equal score dated 5000.
  EXPECT_EQ(top[4].at, 1000 + 8 * 60) << "equal scores: the earlier first";
  EXPECT_EQ(top[5].at, 5000);
  EXPECT_EQ(store->TopScores("other"), (std::vector<ScoreEntry>{{7, 7000}}));
  EXPECT_TRUE(store->TopScores("none").empty());
}

TEST(ScoreHistory, AStoreFromBeforeTheDatesKeepsItsBestScoreUndated) {
  const std::string path = FreshStore("version_1");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The older layout holds one best score per leaderboard and no date column, and marks itself
  // with user_version 1.
  const char* v1 =
      "CREATE TABLE profile (id INTEGER PRIMARY KEY CHECK (id = 1), signed_in INTEGER NOT NULL);"
      "CREATE TABLE scores (leaderboard TEXT PRIMARY KEY, best INTEGER NOT NULL);"
      "CREATE TABLE achievements (achievement TEXT PRIMARY KEY, progress REAL NOT NULL);"
      "INSERT INTO scores VALUES ('board', 640); INSERT INTO profile VALUES (1, 1);"
      "PRAGMA user_version = 1;";
  ASSERT_EQ(sqlite3_exec(db, v1, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  {
    auto store = Open(path);
    EXPECT_TRUE(store->SignedIn());
    EXPECT_EQ(store->BestScore("board"), 640);
    EXPECT_EQ(store->TopScores("board"), (std::vector<ScoreEntry>{{640, std::nullopt}}));
    std::string error;
    ASSERT_TRUE(store->AddScore("board", 900, 1773480400, error)) << error;
  }
  // Carried over once: opening it again does not copy the best score a second time.
  auto store = Open(path);
  EXPECT_EQ(store->TopScores("board"), (std::vector<ScoreEntry>{{900, 1773480400}, {640, std::nullopt}}));
}

TEST(ScoreHistory, DatesReadYearFirstAtTheGivenOffset) {
  // The offset is in minutes. 1773480400 is 09:26:40 UTC, and the text drops the seconds without
  // rounding; -600 takes ten hours off and so crosses midnight into the day before.
  const struct {
    std::int64_t at;
    int offset;
    const char* text;
  } cases[] = {
      {1773480400, 0, "2026-03-14 09:26"},
      {1773480400, 120, "2026-03-14 11:26"},
      {1773480400, -600, "2026-03-13 23:26"},
      {0, 0, "1970-01-01 00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::ScoreDateText(c.at, c.offset), c.text) << c.offset;
}

}  // namespace
