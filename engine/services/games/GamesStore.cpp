/*
 * Keeps the sign-in state, best scores, achievement progress and top runs in an SQLite database,
 * with a copy in memory. Open picks the database, Attach brings its tables up to the current
 * schema and Load fills the maps; after that, reads are answered from the maps alone. Each setter
 * writes to the database first and changes its map only if that succeeded, so a failed write does
 * not alter what reads return. When the file cannot be used, Open falls back to a database in
 * memory, and the other methods run the same code on it.
 */
#include "engine/services/games/GamesStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

// 1: the best score only; 2: the best run scores with their dates (runs).
constexpr int kSchemaVersion = 2;

// profile holds one row at most, its id fixed to 1. runs has no key of its own, since one
// leaderboard has many rows; AddScore tells them apart by SQLite's rowid. at is NULL for a score
// without a date.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS profile (id INTEGER PRIMARY KEY CHECK (id = 1), signed_in INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS scores (leaderboard TEXT PRIMARY KEY, best INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS achievements (achievement TEXT PRIMARY KEY, progress REAL NOT NULL);"
    "CREATE TABLE IF NOT EXISTS runs (leaderboard TEXT NOT NULL, score INTEGER NOT NULL, at INTEGER);";

// A store of version 1 kept the best score without a date: it becomes the first dated row.
const char* const kFromVersion1 =
    "INSERT INTO runs (leaderboard, score, at) SELECT leaderboard, best, NULL FROM scores;";

// Higher score first, then the earlier one; no date counts as 0. 500 at time 100 comes before 500
// at time 200. The ORDER BY in AddScore has to give the same order, or the file and memory would
// keep different rows.
bool Before(const ScoreEntry& a, const ScoreEntry& b) {
  if (a.score != b.score) return a.score > b.score;
  return a.at.value_or(0) < b.at.value_or(0);
}

bool IsBrokenCode(int code) {
  // Extended result codes keep the primary code in the low byte: 267 & 0xff is 11, SQLITE_CORRUPT.
  int primary = code & 0xff;
  // Not a database, damaged, or a database whose tables are not ours (SQLITE_ERROR on our SQL).
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
}

// Holds one prepared statement and its latest result code. Once a call has failed, Bind and Step
// do nothing, so callers can prepare, bind and step in a row and check Ok() once at the end.
// Finalizing in the destructor also covers a failed prepare, where stmt_ is null.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return code_ == SQLITE_OK || code_ == SQLITE_ROW || code_ == SQLITE_DONE; }
  int Code() const { return code_; }
  std::string Message() const { return sqlite3_errmsg(db_); }
  void Bind(int index, const std::string& text) {
    if (Ok())
      code_ = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Bind(int index, std::int64_t value) {
    if (Ok()) code_ = sqlite3_bind_int64(stmt_, index, value);
  }
  void BindNull(int index) {
    if (Ok()) code_ = sqlite3_bind_null(stmt_, index);
  }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  void Bind(int index, double value) {
    if (Ok()) code_ = sqlite3_bind_double(stmt_, index, value);
  }
  // True while a row is there; check Ok() afterwards.
  bool Step() {
    if (!Ok()) return false;
    code_ = sqlite3_step(stmt_);
    return code_ == SQLITE_ROW;
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  double Double(int column) const { return sqlite3_column_double(stmt_, column); }
  std::string Text(int column) const {
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    return t != nullptr ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int code_ = SQLITE_OK;
};

}  // namespace

// Tries the file, and only for a broken one moves it aside and starts afresh; the other failures
// end in memory. problem is left untouched when the file opens normally.
std::unique_ptr<GamesStore> GamesStore::Open(const std::string& path, std::string& problem) {
  std::unique_ptr<GamesStore> store(new GamesStore());
  store->path_ = path;
  std::string error;
  auto inMemory = [&](const std::string& why) {
    problem = why;
    store->Close();
    std::string unused;
    store->Attach(":memory:", unused);
    store->onDisk_ = false;
    return std::move(store);
  };
  // An empty path means memory only, and problem is set empty: there is nothing to report.
  if (path.empty()) return inMemory("");

  std::error_code ec;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec)
    return inMemory("games: cannot make the folder of " + path + ": " + ec.message() +
                    "; scores and achievements are kept in memory only");

  Attached attached = store->Attach(path, error);
  if (attached == Attached::Ok) {
    store->onDisk_ = true;
    return store;
  }
  // A file that is locked, cannot be opened or has a newer schema stays where it is, so its
  // contents remain for a later start; only Broken goes on from here.
  if (attached != Attached::Broken)
    return inMemory("games: cannot use " + path + ": " + error +
                    "; scores and achievements are kept in memory only");

  store->Close();
  const std::string aside = path + ".broken";
  std::filesystem::rename(path, aside, ec);
  if (ec)
    return inMemory("games: " + path + " is not a game-services store (" + error +
                    ") and cannot be moved aside: " + ec.message() +
                    "; scores and achievements are kept in memory only");
  std::error_code ignored;
  // The journal moves along: SQLite could take one left under the old name as belonging to the new
  // database and try to roll it back into it.
  if (std::filesystem::exists(path + "-journal", ignored))
    std::filesystem::rename(path + "-journal", aside + "-journal", ignored);
  std::string again;
  if (store->Attach(path, again) != Attached::Ok)
    return inMemory("games: cannot start a new store at " + path + ": " + again +
                    "; scores and achievements are kept in memory only");
  store->onDisk_ = true;
  problem = "games: " + path + " was not a game-services store (" + error + "); moved it to " + aside +
            " and started a new one";
  return store;
}

GamesStore::~GamesStore() {
  Close();
}

// Leaves an empty store that Attach can fill again; Load appends to top_, so old rows must be gone
// by then.
void GamesStore::Close() {
  // close_v2: a statement still open (an early return while reading) closes with it.
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
  signedIn_ = false;
  scores_.clear();
  progress_.clear();
  top_.clear();
}

GamesStore::Attached GamesStore::Attach(const std::string& file, std::string& error) {
  // message is taken by value: SQLite's own text is copied before Close releases the connection it
  // belongs to.
  auto fail = [&](Attached result, std::string message) {
    error = std::move(message);
    Close();
    return result;
  };
  auto kindOf = [](int code) { return IsBrokenCode(code) ? Attached::Broken : Attached::Other; };
  int code = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (code != SQLITE_OK) return fail(Attached::Other, db_ != nullptr ? sqlite3_errmsg(db_) : "cannot open");
  int found = 0;
  {
    // Opening does not read the file's contents yet; this query is the first to do so, and it
    // fails here when the file is no database. A new file reports version 0.
    Statement version(db_, "PRAGMA user_version");
    found = version.Step() ? static_cast<int>(version.Int(0)) : 0;
    if (!version.Ok()) return fail(kindOf(version.Code()), version.Message());
    if (found > kSchemaVersion)
      return fail(Attached::Newer,
                  "it was written by a newer version of the game (schema " + std::to_string(found) + ")");
  }
  // One transaction, so the tables, the copied scores and the new version number arrive together
  // or not at all, and the copy is not made twice. Version 0 creates the tables, 1 also copies
  // scores into runs, and 2 finds its tables already there.
  const std::string schema = std::string("BEGIN;") + kSchema + (found == 1 ? kFromVersion1 : "") +
                             "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";COMMIT;";
  char* message = nullptr;
  code = sqlite3_exec(db_, schema.c_str(), nullptr, nullptr, &message);
  if (code != SQLITE_OK) {
    std::string text = message != nullptr ? message : sqlite3_errstr(code);
    sqlite3_free(message);
    return fail(kindOf(code), text);
  }
  Attached loaded = Load(error);
  if (loaded != Attached::Ok) return fail(loaded, error);
  return Attached::Ok;
}

GamesStore::Attached GamesStore::Load(std::string& error) {
  struct Query {
    const char* sql;
    int kind;
  };
  const Query queries[] = {{"SELECT signed_in FROM profile WHERE id = 1", 0},
                           {"SELECT leaderboard, best FROM scores", 1},
                           {"SELECT achievement, progress FROM achievements", 2},
                           {"SELECT leaderboard, score, at FROM runs", 3}};
  for (const Query& q : queries) {
    Statement s(db_, q.sql);
    while (s.Step()) {
      if (q.kind == 0) signedIn_ = s.Int(0) != 0;
      if (q.kind == 1) scores_[s.Text(0)] = s.Int(1);
      if (q.kind == 2) progress_[s.Text(0)] = s.Double(1);
      if (q.kind == 3) {
        ScoreEntry e{s.Int(1), std::nullopt};
        // Asked before reading the value, because Int() gives 0 for NULL and the score would be
        // dated 1970.
        if (!s.IsNull(2)) e.at = s.Int(2);
        top_[s.Text(0)].push_back(e);
      }
    }
    if (!s.Ok()) {
      error = s.Message();
      return IsBrokenCode(s.Code()) ? Attached::Broken : Attached::Other;
    }
  }
  for (auto& [id, list] : top_) {
    std::sort(list.begin(), list.end(), Before);
    if (list.size() > static_cast<size_t>(kTopScores)) list.resize(kTopScores);
  }
  return Attached::Ok;
}

bool GamesStore::SetSignedIn(bool signedIn, std::string& error) {
  Statement s(db_,
              "INSERT INTO profile (id, signed_in) VALUES (1, ?1) "
              "ON CONFLICT (id) DO UPDATE SET signed_in = excluded.signed_in");
  s.Bind(1, static_cast<std::int64_t>(signedIn ? 1 : 0));
  s.Step();
  if (!s.Ok()) {
    error = s.Message();
    return false;
  }
  signedIn_ = signedIn;
  return true;
}

// Stores the score as given, without comparing: 500 after 900 leaves 500. The caller decides
// whether it is a best.
bool GamesStore::SetBestScore(const std::string& leaderboardId, std::int64_t score, std::string& error) {
  Statement s(db_,
              "INSERT INTO scores (leaderboard, best) VALUES (?1, ?2) "
              "ON CONFLICT (leaderboard) DO UPDATE SET best = excluded.best");
  s.Bind(1, leaderboardId);
  s.Bind(2, score);
  s.Step();
  if (!s.Ok()) {
    error = s.Message();
    return false;
  }
  scores_[leaderboardId] = score;
  return true;
}

// Like SetBestScore, it takes the value as given, so lower progress replaces higher.
bool GamesStore::SetProgress(const std::string& achievementId, double progress, std::string& error) {
  Statement s(db_,
              "INSERT INTO achievements (achievement, progress) VALUES (?1, ?2) "
              "ON CONFLICT (achievement) DO UPDATE SET progress = excluded.progress");
  s.Bind(1, achievementId);
  s.Bind(2, progress);
  s.Step();
  if (!s.Ok()) {
    error = s.Message();
    return false;
  }
  progress_[achievementId] = progress;
  return true;
}

// Works on a copy of the list, which replaces the one in top_ only after both statements succeed.
// The best score in scores_ is not touched; SetBestScore keeps that.
bool GamesStore::AddScore(const std::string& leaderboardId, std::int64_t score, std::int64_t at,
                          std::string& error) {
  std::vector<ScoreEntry> list = TopScores(leaderboardId);
  const ScoreEntry entry{score, at};
  // upper_bound puts the new run after equal ones and keeps the list sorted: 700 into 900, 500
  // gives 900, 700, 500.
  list.insert(std::upper_bound(list.begin(), list.end(), entry, Before), entry);
  if (list.size() > static_cast<size_t>(kTopScores)) {
    if (list.back() == entry) return true;  // not among the best: nothing to keep
    list.pop_back();
  }
  // The new row, then the file keeps only the best rows of that leaderboard, as memory does.
  Statement add(db_, "INSERT INTO runs (leaderboard, score, at) VALUES (?1, ?2, ?3)");
  add.Bind(1, leaderboardId);
  add.Bind(2, score);
  add.Bind(3, at);
  add.Step();
  Statement trim(db_,
                 "DELETE FROM runs WHERE leaderboard = ?1 AND rowid NOT IN (SELECT rowid FROM runs WHERE "
                 "leaderboard = ?1 ORDER BY score DESC, IFNULL(at, 0) ASC LIMIT ?2)");
  trim.Bind(1, leaderboardId);
  trim.Bind(2, static_cast<std::int64_t>(kTopScores));
  if (add.Ok()) trim.Step();
  if (!add.Ok() || !trim.Ok()) {
    error = !add.Ok() ? add.Message() : trim.Message();
    return false;
  }
  top_[leaderboardId] = std::move(list);
  return true;
}

std::vector<ScoreEntry> GamesStore::TopScores(const std::string& leaderboardId) const {
  auto it = top_.find(leaderboardId);
  return it == top_.end() ? std::vector<ScoreEntry>{} : it->second;
}

// nullopt means that no score is stored for the leaderboard, which keeps it apart from a stored
// score of 0.
std::optional<std::int64_t> GamesStore::BestScore(const std::string& leaderboardId) const {
  auto it = scores_.find(leaderboardId);
  if (it == scores_.end()) return std::nullopt;
  return it->second;
}

std::optional<double> GamesStore::Progress(const std::string& achievementId) const {
  auto it = progress_.find(achievementId);
  if (it == progress_.end()) return std::nullopt;
  return it->second;
}

}  // namespace engine
