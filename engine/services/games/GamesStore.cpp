#include "engine/services/games/GamesStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace engine {

namespace {

constexpr int kSchemaVersion = 1;

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS profile (id INTEGER PRIMARY KEY CHECK (id = 1), signed_in INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS scores (leaderboard TEXT PRIMARY KEY, best INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS achievements (achievement TEXT PRIMARY KEY, progress REAL NOT NULL);"
    "PRAGMA user_version = 1;";

bool IsBrokenCode(int code) {
  int primary = code & 0xff;
  // Not a database, damaged, or a database whose tables are not ours (SQLITE_ERROR on our SQL).
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
}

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

void GamesStore::Close() {
  // close_v2: a statement still open (an early return while reading) closes with it.
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
  signedIn_ = false;
  scores_.clear();
  progress_.clear();
}

GamesStore::Attached GamesStore::Attach(const std::string& file, std::string& error) {
  auto fail = [&](Attached result, std::string message) {
    error = std::move(message);
    Close();
    return result;
  };
  auto kindOf = [](int code) { return IsBrokenCode(code) ? Attached::Broken : Attached::Other; };
  int code = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (code != SQLITE_OK) return fail(Attached::Other, db_ != nullptr ? sqlite3_errmsg(db_) : "cannot open");
  {
    Statement version(db_, "PRAGMA user_version");
    int found = version.Step() ? static_cast<int>(version.Int(0)) : 0;
    if (!version.Ok()) return fail(kindOf(version.Code()), version.Message());
    if (found > kSchemaVersion)
      return fail(Attached::Newer,
                  "it was written by a newer version of the game (schema " + std::to_string(found) + ")");
  }
  char* message = nullptr;
  code = sqlite3_exec(db_, kSchema, nullptr, nullptr, &message);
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
                           {"SELECT achievement, progress FROM achievements", 2}};
  for (const Query& q : queries) {
    Statement s(db_, q.sql);
    while (s.Step()) {
      if (q.kind == 0) signedIn_ = s.Int(0) != 0;
      if (q.kind == 1) scores_[s.Text(0)] = s.Int(1);
      if (q.kind == 2) progress_[s.Text(0)] = s.Double(1);
    }
    if (!s.Ok()) {
      error = s.Message();
      return IsBrokenCode(s.Code()) ? Attached::Broken : Attached::Other;
    }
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
