#pragma once
// The local game service's file: the player's profile, the best score per leaderboard and the
// progress per achievement, and the best run scores of each leaderboard with their dates (the top
// kTopScores), in one SQLite file (normally games.db beside prefs.db). Values are
// loaded when it opens; writes go to the file at once (one statement each) and then to memory.
//
// A file that is not a store of ours (not a database, or damaged) is moved aside to
// "<path>.broken" and a new one is started; a file from a newer version is left untouched and
// the store works in memory only. Either way the caller gets a message saying so.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace engine {

// One kept run score: the score and when it was reported (seconds since 1970, UTC; empty for
// a score kept before the store had dates).
struct ScoreEntry {
  std::int64_t score = 0;
  std::optional<std::int64_t> at;
  friend bool operator==(const ScoreEntry&, const ScoreEntry&) = default;
};

class GamesStore {
 public:
  // The run scores kept per leaderboard, best first.
  static constexpr int kTopScores = 10;

  // An empty path keeps everything in memory. Never null; `problem` is set when the file could
  // not be used as it was (its text names the file).
  static std::unique_ptr<GamesStore> Open(const std::string& path, std::string& problem);
  ~GamesStore();
  GamesStore(const GamesStore&) = delete;
  GamesStore& operator=(const GamesStore&) = delete;

  // False (and nothing changes in memory) when the write fails; `error` says why.
  bool SetSignedIn(bool signedIn, std::string& error);
  bool SetBestScore(const std::string& leaderboardId, std::int64_t score, std::string& error);
  bool SetProgress(const std::string& achievementId, double progress, std::string& error);
  // Keeps a run's score when it is among the kTopScores best of its leaderboard.
  bool AddScore(const std::string& leaderboardId, std::int64_t score, std::int64_t at, std::string& error);

  bool SignedIn() const { return signedIn_; }
  std::optional<std::int64_t> BestScore(const std::string& leaderboardId) const;
  std::optional<double> Progress(const std::string& achievementId) const;
  // Best first; equal scores, the earlier first.
  std::vector<ScoreEntry> TopScores(const std::string& leaderboardId) const;
  const std::string& Path() const { return path_; }
  bool OnDisk() const { return onDisk_; }

 private:
  // What went wrong while attaching, to choose between moving the file aside and leaving it be.
  enum class Attached { Ok, Broken, Newer, Other };

  GamesStore() = default;
  Attached Attach(const std::string& file, std::string& error);
  Attached Load(std::string& error);
  void Close();

  std::string path_;
  sqlite3* db_ = nullptr;
  bool onDisk_ = false;
  bool signedIn_ = false;
  std::map<std::string, std::int64_t, std::less<>> scores_;
  std::map<std::string, double, std::less<>> progress_;
  std::map<std::string, std::vector<ScoreEntry>, std::less<>> top_;
};

}  // namespace engine
