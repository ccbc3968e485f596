/*
 * Keeps int and float preferences in memory and writes the changed ones to an SQLite file. Open
 * goes through Attach, which connects, checks the whole file and loads its rows; a file with
 * broken content is moved aside and replaced by an empty one. Reads use only the entries in
 * memory, writes mark an entry pending, and Save commits the pending entries in one transaction.
 * If the file cannot be used, the store goes on in memory and a later Save with changes tries to
 * connect again. pendingCount_ must match the number of entries marked pending, because Save does
 * nothing when it is 0.
 */
#include "engine/prefs/PrefsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Schema, version 1 (PRAGMA user_version). kind: 0 = int (value INTEGER), 1 = float (value REAL).
// value has no declared type so SQLite keeps each value exactly as bound (no affinity conversion).
constexpr int kSchemaVersion = 1;
// These numbers are stored in the file and repeated in the schema's CHECK, so changing them
// changes the file format.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
// Check compares the file with this layout by table name, column names and version, so the two
// have to change together.
constexpr const char* kCreateSchema =
    "CREATE TABLE prefs ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind INTEGER NOT NULL CHECK (kind IN (0, 1)), "
    "value NOT NULL"
    ") WITHOUT ROWID;"
    "PRAGMA user_version = 1;";
// Replaces the whole row, so a key can change its kind and its value in one go.
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)";

std::string Quoted(std::string_view key) {
  std::string text = "\"";
  text += key;
  text += '"';
  return text;
}

bool IsCorruption(int rc) {
  // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and
  // 267 & 0xff is 11, SQLITE_CORRUPT.
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// SQLite's message, plus the system's reason for errors that come from the file system.
std::string SqliteMessage(sqlite3* db, int rc) {
  // sqlite3_errmsg describes the latest call on the connection, so the message has to be fetched
  // before anything else runs on it.
  std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int primary = rc & 0xff;
  bool fromFileSystem = primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL ||
                        primary == SQLITE_READONLY || primary == SQLITE_PERM;
  int systemError = db != nullptr ? sqlite3_system_errno(db) : 0;
  if (fromFileSystem && systemError != 0) {
    text += " (";
    text += std::strerror(systemError);
    text += ")";
  }
  return text;
}

// fsync on a folder, so a file created or renamed in it survives a power cut.
void SyncFolder(const fs::path& folder) {
  // A bare file name has an empty parent, which means the current folder. A folder that cannot be
  // opened is skipped without an error, as the sync is only an extra.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Owns one prepared statement and finalizes it at the end of its scope. The connection is only
// borrowed and must outlive it. A failed prepare is remembered and comes out of the first Step, so
// callers check in one place.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Prepared() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
  // SQLITE_ROW, SQLITE_DONE or an error code (kept in Code()).
  int Step() {
    // SQL with no statement in it prepares without an error but leaves stmt_ null, hence the
    // separate misuse code.
    if (!Prepared()) return rc_ == SQLITE_OK ? SQLITE_MISUSE : rc_;
    int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) rc_ = rc;
    return rc;
  }
  int Code() const { return rc_; }
  std::string Message() const { return SqliteMessage(db_, rc_); }
  sqlite3_stmt* Get() const { return stmt_; }
  std::string Text(int column) const {
    // The text must be asked for before its size, since the first call may convert the value and
    // so change the byte count. Using the count keeps text that contains zero bytes whole.
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    int bytes = sqlite3_column_bytes(stmt_, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes))
                           : std::string();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// Why a file cannot be used: broken content (moved aside) or a file that cannot be reached.
struct Problem {
  // The kind decides what Attach does: Corrupt moves the file away, Unavailable leaves it where it
  // is. A default Problem means success, which is why `return {}` reports none.
  enum class Kind { None, Corrupt, Unavailable } kind = Kind::None;
  std::string reason;

  static Problem Corrupt(std::string why) { return {Kind::Corrupt, std::move(why)}; }
  static Problem Unavailable(std::string why) { return {Kind::Unavailable, std::move(why)}; }
  // An SQLite error while reading: broken content or a file system problem.
  static Problem FromCode(int rc, std::string why) {
    return {IsCorruption(rc) ? Kind::Corrupt : Kind::Unavailable, std::move(why)};
  }
  bool Ok() const { return kind == Kind::None; }
};

// Moves path (and any journal beside it) to the first free <path>.corrupt-<N>; returns the new
// name, or an empty string (and error) when it cannot be moved. Never replaces an existing file.
std::string MoveAside(const std::string& path, std::error_code& error) {
  for (int n = 1; n < 1000000; ++n) {
    std::string candidate = path + ".corrupt-" + std::to_string(n);
    std::error_code statError;
    // Looks at the link itself, so a dangling symlink also counts as a taken name.
    fs::file_type type = fs::symlink_status(candidate, statError).type();
    // The name could not be examined at all, so the search stops instead of assuming the name is
    // free.
    if (type == fs::file_type::none) {
      error = statError;
      return {};
    }
    // Taken: with .corrupt-1 present, the file goes to .corrupt-2.
    if (type != fs::file_type::not_found) continue;
    fs::rename(path, candidate, error);
    if (error) return {};
    // A journal left behind could be played back into the new file of the same name, and the moved
    // file may need it for recovery. The suffix goes after the new name because SQLite looks for
    // it there. Failures here are ignored.
    for (const char* sidecar : {"-journal", "-wal", "-shm"}) {
      std::error_code ignored;
      if (fs::exists(fs::symlink_status(path + sidecar, ignored)))
        fs::rename(path + sidecar, candidate + sidecar, ignored);
    }
    SyncFolder(fs::path(path).parent_path());
    return candidate;
  }
  error = std::make_error_code(std::errc::file_exists);
  return {};
}

}  // namespace

// One open connection to the store's file.
class PrefsFile {
 public:
  struct Row {
    std::string key;
    bool isFloat;
    std::int32_t intValue;
    float floatValue;
  };

  ~PrefsFile() {
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    // Both calls accept null, so a half-opened connection can be destroyed too.
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
  }

  // Opens path, checks its content and reads all rows. Writes nothing to an existing file before it
  // has passed the checks, so a broken file is moved aside exactly as it was found.
  static Problem Connect(const std::string& path, std::unique_ptr<PrefsFile>& out, std::vector<Row>& rows) {
    fs::path file(path);
    fs::path folder = file.parent_path();
    // Folders we are about to create; each one's parent needs a sync once the file exists.
    std::vector<fs::path> created;
    std::error_code error;
    // Walks up to the first folder that exists. If only /a exists for /a/b/c/prefs.db, `created`
    // holds /a/b/c and /a/b, and later /a/b and /a are synced. The break stops at a root, which is
    // its own parent.
    for (fs::path f = folder; !f.empty() && !fs::exists(f, error); f = f.parent_path()) {
      created.push_back(f);
      if (f == f.parent_path()) break;
    }
    fs::create_directories(folder.empty() ? fs::path(".") : folder, error);  // Open reports failures.
    // Has to be asked before the open below, which may create the file.
    bool isNew = fs::symlink_status(file, error).type() == fs::file_type::not_found;

    auto connection = std::unique_ptr<PrefsFile>(new PrefsFile());
    int rc =
        sqlite3_open_v2(path.c_str(), &connection->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a connection even when opening fails. It supplies the message
    // here, and the destructor closes it.
    if (rc != SQLITE_OK) return Problem::Unavailable(SqliteMessage(connection->db_, rc));
    sqlite3* db = connection->db_;
    sqlite3_extended_result_codes(db, 1);

    bool fresh = false;
    Problem problem = Check(db, fresh, rows);
    if (!problem.Ok()) return problem;

    // Durable commits: see docs/engine/prefs.md ("Durability").
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    {
      Statement mode(db, "PRAGMA journal_mode = TRUNCATE");
      if (mode.Step() != SQLITE_ROW) return Problem::FromCode(mode.Code(), mode.Message());
      // SQLite answers with the mode really in force and may keep another one without reporting an
      // error, so the answer is compared.
      if (mode.Text(0) != "truncate")
        return Problem::Unavailable("cannot use the truncate journal: got " + mode.Text(0));
    }
    if (int sync = sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        sync != SQLITE_OK)
      return Problem::FromCode(sync, SqliteMessage(db, sync));

    if (fresh) {
      if (Problem init = connection->InTransaction(kCreateSchema, nullptr); !init.Ok()) return init;
      // `fresh` means an empty database, which may be an existing file of zero length. Only a file
      // that was not there before adds a folder entry that needs a sync.
      if (isNew) {
        SyncFolder(folder);
        for (const fs::path& f : created) SyncFolder(f.parent_path());
      }
    }
    // Preparing looks up the table, so this has to follow the creation of the schema.
    rc = sqlite3_prepare_v2(db, kUpsert, -1, &connection->upsert_, nullptr);
    if (rc != SQLITE_OK) return Problem::FromCode(rc, SqliteMessage(db, rc));
    // Set only on full success. On each earlier return `out` is untouched and the connection
    // closes itself.
    out = std::move(connection);
    return {};
  }

  // Writes the rows in one transaction; all or nothing.
  template <typename Rows>
  Problem Commit(const Rows& pending) {
    return InTransaction(nullptr, [&]() -> int {
      // Unpacks by position, so the row type must declare key, isFloat, intValue and floatValue in
      // this order. The key is a pointer.
      for (const auto& [key, isFloat, intValue, floatValue] : pending) {
        sqlite3_reset(upsert_);
        // SQLITE_STATIC makes no copy, so the key string must stay alive and unchanged until the
        // binding is replaced or cleared.
        sqlite3_bind_text(upsert_, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, isFloat ? kKindFloat : kKindInt);
        if (isFloat)
          sqlite3_bind_double(upsert_, 3, static_cast<double>(floatValue));
        else
          sqlite3_bind_int(upsert_, 3, intValue);
        int rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        if (rc != SQLITE_DONE) return rc;
      }
      // The statement outlives this call and the caller's strings may not, so no pointer to them
      // is kept.
      sqlite3_clear_bindings(upsert_);
      return SQLITE_OK;
    });
  }

 private:
  PrefsFile() = default;

  // Integrity, schema version, schema shape and every row.
  static Problem Check(sqlite3* db, bool& fresh, std::vector<Row>& rows) {
    {
      Statement check(db, "PRAGMA integrity_check");
      int rc = check.Step();
      // A file that is no SQLite database fails at this first read with SQLITE_NOTADB, which
      // FromCode turns into Corrupt.
      if (rc != SQLITE_ROW) return Problem::FromCode(check.Code(), check.Message());
      if (std::string verdict = check.Text(0); verdict != "ok")
        return Problem::Corrupt("integrity check failed: " + verdict);
    }
    int version = 0;
    {
      Statement get(db, "PRAGMA user_version");
      if (get.Step() != SQLITE_ROW) return Problem::FromCode(get.Code(), get.Message());
      version = sqlite3_column_int(get.Get(), 0);
    }
    std::vector<std::string> objects;
    {
      Statement list(db, "SELECT type || ' ' || name FROM sqlite_master ORDER BY name");
      int rc;
      while ((rc = list.Step()) == SQLITE_ROW) objects.push_back(list.Text(0));
      if (rc != SQLITE_DONE) return Problem::FromCode(list.Code(), list.Message());
    }
    // SQLite starts a database at version 0, so version 0 without objects is an empty file to be
    // set up. Version 0 with objects belongs to something else and is refused below.
    if (version == 0 && objects.empty()) {
      fresh = true;
      return {};
    }
    if (version > kSchemaVersion)
      return Problem::Corrupt("schema version " + std::to_string(version) + " is newer than this build's " +
                              std::to_string(kSchemaVersion));
    if (version != kSchemaVersion)
      return Problem::Corrupt("not a preference store (schema version " + std::to_string(version) + ", " +
                              std::to_string(objects.size()) + " schema objects)");
    if (objects != std::vector<std::string>{"table prefs"}) {
      std::string found;
      for (const std::string& object : objects) found += (found.empty() ? "" : ", ") + object;
      return Problem::Corrupt("wrong schema: expected only table prefs, found " + found);
    }
    {
      Statement columns(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid");
      std::string shape;
      int rc;
      // Builds a one-line picture of the columns, with a star on those in the primary key and a
      // space after each. The expected text therefore ends in a space.
      while ((rc = columns.Step()) == SQLITE_ROW)
        shape += columns.Text(0) + (sqlite3_column_int(columns.Get(), 1) != 0 ? "* " : " ");
      if (rc != SQLITE_DONE) return Problem::FromCode(columns.Code(), columns.Message());
      if (shape != "key* kind value ")
        return Problem::Corrupt("wrong schema: table prefs has columns " + shape +
                                "(expected key* kind value)");
    }
    // In key order, and one row past the limit at most: the store reads no more than it keeps.
    Statement select(db, "SELECT key, kind, value FROM prefs ORDER BY key");
    int rc = SQLITE_DONE;
    // Stops at kMaxKeys + 1 rows; the extra row is how Attach learns that there are more. The size
    // is tested first, so no further row is fetched once the limit is passed.
    while (rows.size() <= PrefsStore::kMaxKeys && (rc = select.Step()) == SQLITE_ROW) {
      // Types first: reading a column as text or number may convert it.
      sqlite3_stmt* s = select.Get();
      int keyType = sqlite3_column_type(s, 0);
      int kindType = sqlite3_column_type(s, 1);
      int valueType = sqlite3_column_type(s, 2);
      Row row{select.Text(0), false, 0, 0.0f};
      if (keyType != SQLITE_TEXT) return Problem::Corrupt("a key that is not text: " + Quoted(row.key));
      std::int64_t kind = sqlite3_column_int64(s, 1);
      if (kindType != SQLITE_INTEGER || (kind != kKindInt && kind != kKindFloat))
        return Problem::Corrupt("key " + Quoted(row.key) + " has unknown kind " + select.Text(1));
      if (kind == kKindInt) {
        std::int64_t value = sqlite3_column_int64(s, 2);
        // Compared in 64 bits before narrowing: 3000000000 is refused instead of wrapping to a
        // negative number.
        if (valueType != SQLITE_INTEGER || value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max())
          return Problem::Corrupt("int key " + Quoted(row.key) + " holds " + select.Text(2));
        row.intValue = static_cast<std::int32_t>(value);
      } else {
        double value = sqlite3_column_double(s, 2);
        bool numeric = valueType == SQLITE_INTEGER || valueType == SQLITE_FLOAT;
        // Whole numbers are accepted as floats, and infinities pass. A finite value beyond the
        // float range is refused, because the cast below could not represent it.
        if (!numeric || (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()))
          return Problem::Corrupt("float key " + Quoted(row.key) + " holds " + select.Text(2));
        row.isFloat = true;
        row.floatValue = static_cast<float>(value);
      }
      rows.push_back(std::move(row));
    }
    // Leaving the loop at the limit keeps rc at SQLITE_ROW, which the next line would take for an
    // error.
    if (rows.size() > PrefsStore::kMaxKeys) return {};
    if (rc != SQLITE_DONE) return Problem::FromCode(select.Code(), select.Message());
    return {};
  }

  // Runs sql and/or body between BEGIN IMMEDIATE and COMMIT; rolls back on any failure.
  template <typename Body>
  Problem InTransaction(const char* sql, Body body) {
    // IMMEDIATE takes the write lock at once, so a file locked by another process fails here,
    // before a row is written.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && sql != nullptr) rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    // A null body cannot be called, so the call must not even be compiled when only sql is given.
    if constexpr (!std::is_same_v<Body, std::nullptr_t>) {
      if (rc == SQLITE_OK) rc = body();
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return {};
    // Read before the rollback, which would replace the connection's last error. A failed
    // transaction counts as Unavailable whatever the cause, so it does not by itself get the file
    // moved aside.
    Problem problem = Problem::Unavailable(SqliteMessage(db_, rc));
    // Autocommit is back on if BEGIN failed or if SQLite has already rolled back by itself, as it
    // may on a full disk. A ROLLBACK would then be an error.
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return problem;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

std::string PrefsStore::DefaultPath() {
  fs::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Only an absolute path counts, as the XDG rules demand; a relative value is ignored and the
  // home folder is used.
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    std::string homeFolder = home != nullptr ? home : "";
    if (homeFolder.empty()) {
      // Holds the strings that `entry` points to, so the folder name is copied out before the
      // buffer goes away.
      std::vector<char> buffer(16384);
      passwd entry{};
      passwd* found = nullptr;
      if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
          found->pw_dir != nullptr)
        homeFolder = found->pw_dir;
    }
    // An empty result tells Open that there is no place for a file, and the store then stays in
    // memory.
    if (homeFolder.empty()) return {};
    base = fs::path(homeFolder) / ".local" / "share";
  }
  return (base / "backline" / "prefs.db").string();
}

PrefsStore::PrefsStore(std::string path) : path_(std::move(path)) {}
// Defined here because destroying the connection needs the complete PrefsFile. It does not save,
// so changes made after the last Save are lost.
PrefsStore::~PrefsStore() = default;

std::unique_ptr<PrefsStore> PrefsStore::InMemory() {
  auto store = std::unique_ptr<PrefsStore>(new PrefsStore(std::string()));
  store->memoryOnly_ = true;
  return store;
}

// Returns a usable store in every case. After a failed Attach, loadedFromDisk_ is left unset, and
// Reconnect uses that to tell that the file's values were never seen.
std::unique_ptr<PrefsStore> PrefsStore::Open(const std::string& path) {
  auto store = std::unique_ptr<PrefsStore>(new PrefsStore(path));
  if (path.empty()) {
    Log::Main().Warning(
        "prefs: no file given to keep preferences in (no home folder known); they stay in memory");
    store->memoryOnly_ = true;
    return store;
  }
  Entries loaded;
  if (std::string failure = store->Attach(loaded); !failure.empty()) {
    store->ReportFailure(failure);
    return store;
  }
  store->entries_ = std::move(loaded);
  store->loadedFromDisk_ = true;
  return store;
}

// Returns an empty string on success, else the reason. The file is replaced at most once: a second
// failure is returned, whatever its kind.
std::string PrefsStore::Attach(Entries& loaded) {
  std::vector<PrefsFile::Row> rows;
  Problem problem = PrefsFile::Connect(path_, file_, rows);
  if (problem.kind == Problem::Kind::Corrupt) {
    file_.reset();
    std::error_code error;
    std::string movedTo = MoveAside(path_, error);
    if (movedTo.empty())
      return "it is unreadable (" + problem.reason + ") and cannot be moved aside (" + error.message() + ")";
    Log::Main().Warning("prefs: " + path_ + " is unreadable (" + problem.reason + "); moved it to " +
                        movedTo + " and starting with empty preferences");
    // Rows read before the broken one are still in the list; with a bad third row there would be
    // two. They must not leak into the empty store.
    rows.clear();
    problem = PrefsFile::Connect(path_, file_, rows);
  }
  if (!problem.Ok()) {
    file_.reset();
    return problem.reason;
  }
  if (rows.size() > kMaxKeys) {
    rows.resize(kMaxKeys);
    Log::Main().Warning("prefs: " + path_ + " holds more than " + std::to_string(kMaxKeys) +
                        " keys; only the first " + std::to_string(kMaxKeys) +
                        " in key order are read, the others stay in the file unread");
  }
  for (PrefsFile::Row& row : rows) {
    Entry& entry = loaded[std::move(row.key)];
    entry.isFloat = row.isFloat;
    entry.intValue = row.intValue;
    entry.floatValue = row.floatValue;
  }
  return {};
}

void PrefsStore::ReportFailure(const std::string& what) {
  // Logs each reason once, so a Save repeated on a full disk does not fill the log. A successful
  // save clears the set, and the same reason can then be logged again.
  if (!reportedFailures_.insert(what).second) return;
  Log::Main().Warning("prefs: cannot keep preferences in " + path_ + ": " + what +
                      "; they stay in memory until a save succeeds");
}

bool PrefsStore::HasKey(std::string_view key) const {
  return entries_.find(key) != entries_.end();
}

std::int32_t PrefsStore::GetInt(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return 0;
  const Entry& entry = it->second;
  // Kinds are not converted: a mismatch reads as 0, as a missing key does. The warning comes once
  // per entry until Write resets the mark.
  if (entry.isFloat) {
    if (!entry.mismatchWarned)
      Log::Main().Warning("prefs: key " + Quoted(key) + " holds a float; reading it as an int gives 0");
    entry.mismatchWarned = true;
    return 0;
  }
  return entry.intValue;
}

float PrefsStore::GetFloat(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return 0.0f;
  const Entry& entry = it->second;
  if (!entry.isFloat) {
    if (!entry.mismatchWarned)
      Log::Main().Warning("prefs: key " + Quoted(key) + " holds an int; reading it as a float gives 0.0");
    entry.mismatchWarned = true;
    return 0.0f;
  }
  return entry.floatValue;
}

// Finds or creates the entry, gives it the kind and clears both values, so the one that does not
// belong to the kind is 0. The caller puts the new value in through the returned reference.
PrefsStore::Entry& PrefsStore::Write(std::string_view key, bool isFloat) {
  auto it = entries_.find(key);
  if (it == entries_.end()) it = entries_.emplace(std::string(key), Entry{}).first;
  Entry& entry = it->second;
  entry.isFloat = isFloat;
  entry.intValue = 0;
  entry.floatValue = 0.0f;
  entry.mismatchWarned = false;
  // Counts entries, not writes: setting one key twice before a Save adds 1.
  if (!entry.pending) ++pendingCount_;
  entry.pending = true;
  return entry;
}

void PrefsStore::SetInt(std::string_view key, std::int32_t value) {
  Write(key, false).intValue = value;
}

void PrefsStore::SetFloat(std::string_view key, float value) {
  // SQLite turns a bound NaN into NULL, which the NOT NULL column refuses. One such entry would
  // make the whole transaction fail at each Save.
  if (std::isnan(value)) {
    Log::Main().Warning("prefs: refusing to store NaN in key " + Quoted(key) + "; it keeps its value");
    return;
  }
  Write(key, true).floatValue = value;
}

void PrefsStore::Save() {
  if (pendingCount_ == 0 || frozen_) return;
  if (memoryOnly_) {
    // There is nothing to write, but the marks and the count must still be cleared together.
    for (auto& [key, entry] : entries_) entry.pending = false;
    pendingCount_ = 0;
    return;
  }
  // Must run before the list below is built, because Reconnect may mark further entries pending.
  if (file_ == nullptr && !Reconnect()) return;

  struct Pending {
    // Points at the key inside entries_, which does not change while Commit runs.
    const std::string* key;
    bool isFloat;
    std::int32_t intValue;
    float floatValue;
  };
  std::vector<Pending> pending;
  pending.reserve(static_cast<size_t>(pendingCount_));
  for (const auto& [key, entry] : entries_)
    if (entry.pending) pending.push_back({&key, entry.isFloat, entry.intValue, entry.floatValue});

  // On failure the pending marks stay as they are, so the next Save offers the same changes again.
  if (Problem problem = file_->Commit(pending); !problem.Ok()) {
    ReportFailure(problem.reason);
    // Reconnect next time: the file may have been opened read-only, or changed since.
    file_.reset();
    return;
  }
  for (auto& [key, entry] : entries_) entry.pending = false;
  pendingCount_ = 0;
  if (!reportedFailures_.empty()) {
    Log::Main().Plain("prefs: saved to " + path_ + " again");
    reportedFailures_.clear();
  }
}

bool PrefsStore::Reconnect() {
  Entries found;
  if (std::string failure = Attach(found); !failure.empty()) {
    ReportFailure(failure);
    return false;
  }
  // An empty file holds nothing to lose, so it is accepted even if Open failed.
  if (!loadedFromDisk_ && !found.empty()) {
    // The file was out of reach at Open and now holds values this session never saw: keep them
    // rather than overwrite them with values (defaults, most likely) written while they looked
    // missing.
    file_.reset();
    // From now on Save returns at once, while reads and writes in memory go on working.
    frozen_ = true;
    Log::Main().Warning("prefs: " + path_ +
                        " became readable after the game started without its values; leaving it unchanged, "
                        "this session's changes stay in memory");
    return false;
  }
  // From here `found` is dropped and memory wins. Keys that exist only in the file stay there,
  // since Save replaces rows but deletes none.
  loadedFromDisk_ = true;
  // Memory holds the session's truth; the file may have been replaced in between (a broken file
  // moved aside, say), so all of it is written, not only the latest changes.
  for (auto& [key, entry] : entries_) {
    // Entries already pending are counted already: with 5 entries and 2 pending, the count goes
    // from 2 to 5.
    if (!entry.pending) ++pendingCount_;
    entry.pending = true;
  }
  return true;
}

void PrefsStore::ForEach(const Visitor& visit) const {
  // Passes both values; isFloat tells which one counts, and the other is 0.
  for (const auto& [key, entry] : entries_) visit(key, entry.isFloat, entry.intValue, entry.floatValue);
}

}  // namespace engine
