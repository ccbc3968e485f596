/*
 * Checks a key-value preference store kept in an SQLite file: what reads return, what reaches the
 * disk and when, and what happens when the file is broken, locked or out of reach. The fixture
 * gives a test a temporary folder, a store path in it and a log capture. Set calls stay in memory
 * until Save, so opening a second store on the same path shows what is on disk. Tests that kill
 * the process, drop root or limit file sizes run their body in a forked child and judge it by its
 * wait status.
 */
#include "engine/prefs/PrefsStore.h"

#include <grp.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened yields an empty string, not an error.
// ReadOnlyFileOrFolderKeepsValuesInMemory relies on this to compare before and after in the case
// without a store.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on a file with a connection of its own, to build files the store did not write.
void RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Stays null unless the SQL fails, and sqlite3_free accepts null, so the message can be freed
  // either way.
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// isFloat tells which of the two values counts; the test tables leave the other at 0.
struct Dump {
  std::string key;
  bool isFloat;
  std::int32_t intValue;
  float floatValue;
};

std::vector<Dump> DumpOf(const PrefsStore& store) {
  std::vector<Dump> dump;
  store.ForEach([&](std::string_view key, bool isFloat, std::int32_t intValue, float floatValue) {
    dump.push_back({std::string(key), isFloat, intValue, floatValue});
  });
  return dump;
}

// A store at path holding Points = 500 and Sensitivity = 3.25 on disk.
void Seed(const std::string& path) {
  // The store is closed when this function returns, so the caller can cut, lock or replace the
  // file afterwards.
  auto store = PrefsStore::Open(path);
  store->SetInt("Points", 500);
  store->SetFloat("Sensitivity", 3.25f);
  store->Save();
}

bool SameBits(float a, float b) {
  // Plain == would take -0.0f for 0.0f and hide a lost sign; comparing the bytes does not.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Runs body in a forked child; the child's test failures come back through its exit status.
// With dropPrivileges a root child becomes nobody, so file permissions apply to it.
constexpr int kChildCannotDrop = 77;
int RunInChild(const std::function<void()>& body, bool dropPrivileges = false) {
  // Output still in the buffers would be copied into the child by fork and then be printed by both
  // processes.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // The group calls come before setuid, because a process that has given up root may no longer
    // change its groups.
    if (dropPrivileges && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(kChildCannotDrop);
    body();
    // _exit skips the flush of a normal exit, so the messages of failed checks are written out
    // here. It also skips destructors and the fixture's TearDown, which leaves the folder to the
    // parent.
    std::fflush(nullptr);
    // HasFailure starts from the state copied at the fork, so a failure recorded in this test
    // before the fork also gives 1.
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  // The raw wait status goes back to the caller, who has to use WIFEXITED or WIFSIGNALED to tell
  // an exit from a kill.
  waitpid(pid, &status, 0);
  return status;
}

class PrefsStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so this must be a writable array and not a pointer to a
    // literal.
    char folder[] = "/tmp/backline-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    caseDir_ = dir_;
    path_ = dir_ + "/prefs.db";
  }
  void TearDown() override {
    std::error_code error;
    // Tests may leave folders locked, and a locked folder cannot be emptied. The top folder is
    // opened first; below it, an entry gets its rights back before increment steps into it. The
    // error code keeps a failed step from throwing out of the cleanup.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, error);
    for (auto it = fs::recursive_directory_iterator(dir_, error); it != fs::recursive_directory_iterator();
         it.increment(error))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(dir_, error);
  }

  // Starts a fresh folder for one case of a table; path_ is the store inside it.
  void NewCase(int index) {
    // Separate folders keep the files and .corrupt copies of one case from affecting the next.
    // path_ changes here, so a test must call this before it builds or opens the case's store.
    caseDir_ = dir_ + "/case" + std::to_string(index);
    fs::create_directory(caseDir_);
    path_ = caseDir_ + "/prefs.db";
  }

  void SeedStore() { Seed(path_); }

  // Runs body as an unprivileged child that owns the test folder.
  void RunUnprivileged(const std::function<void()>& body) {
    // Root hands the tree to user 65534 so that the child, having become that user, owns the files
    // and may change their permissions. Without root the child already runs as the owner.
    if (geteuid() == 0) {
      ASSERT_EQ(chown(dir_.c_str(), 65534, 65534), 0);
      for (const auto& entry : fs::recursive_directory_iterator(dir_))
        ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
    }
    int status = RunInChild(body, true);
    // Failing to drop root says nothing about the store, so the test counts as skipped and not as
    // failed.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kChildCannotDrop) GTEST_SKIP() << "cannot drop root";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }

  std::string dir_;
  std::string caseDir_;
  std::string path_;
  // Collects lines for the whole test, so tests call Clear to leave out those of their setup.
  LogCapture log_;
};

TEST_F(PrefsStoreTest, EmptyStoreReadsZeroAndHasNoKeys) {
  // The file store and the memory store must behave alike here. The reads must also leave no
  // trace: no key appears and nothing becomes unsaved.
  std::unique_ptr<PrefsStore> stores[] = {PrefsStore::Open(path_), PrefsStore::InMemory()};
  for (const auto& store : stores) {
    EXPECT_FALSE(store->HasKey("Points"));
    EXPECT_FALSE(store->HasKey(""));
    EXPECT_EQ(store->GetInt("Points"), 0);
    EXPECT_EQ(store->GetFloat("Sensitivity"), 0.0f);
    EXPECT_TRUE(DumpOf(*store).empty());
    EXPECT_FALSE(store->HasUnsavedChanges());
  }
  EXPECT_TRUE(log_.Lines().empty());
}

// Each key keeps the type of its last write, in memory and on disk.
TEST_F(PrefsStoreTest, KeyKeepsTheTypeOfItsLastWrite) {
  struct Write {
    bool isFloat;
    std::int32_t intValue;
    float floatValue;
  };
  struct Case {
    const char* name;
    std::vector<Write> writes;
  };
  // The last case keeps the value at zero and changes only the type, so a store that compared just
  // the numbers would miss the write.
  const Case cases[] = {
      {"int", {{false, 7, 0}}},
      {"float", {{true, 0, 2.5f}}},
      {"int then float", {{false, 7, 0}, {true, 0, -80.0f}}},
      {"float then int", {{true, 0, 3.25f}, {false, 1, 0}}},
      {"int zero then float zero", {{false, 0, 0}, {true, 0, 0.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string key = std::string("Key ") + c.name;
    const Write& last = c.writes.back();
    auto store = PrefsStore::Open(path_);
    for (const Write& w : c.writes)
      w.isFloat ? store->SetFloat(key, w.floatValue) : store->SetInt(key, w.intValue);
    store->Save();

    for (auto reopened : {false, true}) {
      SCOPED_TRACE(reopened ? "after reopening" : "in memory");
      // The new store is opened before the assignment lets go of the old one, so for a moment two
      // are open on one file.
      if (reopened) store = PrefsStore::Open(path_);
      log_.Clear();
      EXPECT_TRUE(store->HasKey(key));
      EXPECT_EQ(store->GetInt(key), last.isFloat ? 0 : last.intValue);
      EXPECT_EQ(store->GetFloat(key), last.isFloat ? last.floatValue : 0.0f);
      // In the case "int", with 7 stored, GetFloat above has returned 0 with a warning. This
      // second GetFloat must return 0 again without another.
      EXPECT_EQ(last.isFloat ? store->GetInt(key) : store->GetFloat(key), 0) << "read the wrong way again";
      EXPECT_EQ(log_.Count(LogLevel::Warning, key), 1) << "one warning for the mismatched reads";
      EXPECT_EQ(log_.Lines().size(), 1u);
      auto dump = DumpOf(*store);
      auto found = std::find_if(dump.begin(), dump.end(), [&](const Dump& d) { return d.key == key; });
      ASSERT_NE(found, dump.end());
      EXPECT_EQ(found->isFloat, last.isFloat);
    }
  }
}

TEST_F(PrefsStoreTest, MismatchWarnsAgainAfterTheKeyIsRewritten) {
  auto store = PrefsStore::InMemory();
  store->SetFloat("Music", -80.0f);
  store->GetInt("Music");
  // Writing the key again arms the warning anew. The three reads thus give two warnings: one
  // before this write, one after it, and none for the last read.
  store->SetFloat("Music", 0.0f);
  store->GetInt("Music");
  store->GetInt("Music");
  EXPECT_EQ(log_.Count(LogLevel::Warning, "\"Music\""), 2);
}

// Keys are outside input: any bytes, quotes and SQL included, and values keep every bit.
TEST_F(PrefsStoreTest, KeysAndValuesSurviveDiskExactly) {
  using Limits = std::numeric_limits<std::int32_t>;
  using FloatLimits = std::numeric_limits<float>;
  const std::string longKey(2000, 'k');
  // The length is given because a string built from the literal alone would stop at the NUL and
  // become the key "a", which is in the table too. If the store cut keys at the NUL, the two would
  // merge and the size check below would fail.
  const std::string withNul("a\0b", 3);
  const std::vector<Dump> values = {
      {"", false, 42, 0},
      {"a", false, Limits::min(), 0},
      {withNul, false, Limits::max(), 0},
      {"x'); DROP TABLE prefs; --", false, -1, 0},
      {"it's \"quoted\" ?1 :name", true, 0, 0.1f},
      {"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", true, 0, -0.0f},
      {"Uzi_Skin2_Owned", false, 1, 0},
      {"inf", true, 0, FloatLimits::infinity()},
      {"minus inf", true, 0, -FloatLimits::infinity()},
      {"denormal", true, 0, FloatLimits::denorm_min()},
      {"max", true, 0, FloatLimits::max()},
      {"lowest", true, 0, FloatLimits::lowest()},
      {longKey, true, 0, 3.25f},
  };
  {
    auto store = PrefsStore::Open(path_);
    for (const Dump& v : values)
      v.isFloat ? store->SetFloat(v.key, v.floatValue) : store->SetInt(v.key, v.intValue);
    store->Save();
  }
  auto store = PrefsStore::Open(path_);
  auto dump = DumpOf(*store);
  ASSERT_EQ(dump.size(), values.size());
  // std::string compares bytes as unsigned values, so keys that start with a byte above 127 come
  // after the ASCII ones. Strictly less also rules out duplicates.
  for (size_t i = 1; i < dump.size(); ++i) EXPECT_LT(dump[i - 1].key, dump[i].key) << "listed in key order";
  for (const Dump& v : values) {
    SCOPED_TRACE(v.key.substr(0, 40));
    EXPECT_TRUE(store->HasKey(v.key));
    if (v.isFloat)
      EXPECT_TRUE(SameBits(store->GetFloat(v.key), v.floatValue)) << store->GetFloat(v.key);
    else
      EXPECT_EQ(store->GetInt(v.key), v.intValue);
  }
  EXPECT_TRUE(store->HasKey(std::string_view("a\0b", 3)));
  // The first two bytes of a stored key are not a key themselves: the lookup must use the exact
  // length of the view.
  EXPECT_FALSE(store->HasKey(std::string_view("a\0", 2)));
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(PrefsStoreTest, NanIsRefusedAndTheKeyKeepsItsValue) {
  auto store = PrefsStore::InMemory();
  store->SetFloat("Sensitivity", 5.0f);
  // A refused write must leave the old value, 5, and for a key that does not exist, as with Fresh,
  // it must not create one. Both refusals are logged.
  store->SetFloat("Sensitivity", std::numeric_limits<float>::quiet_NaN());
  store->SetFloat("Fresh", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(store->GetFloat("Sensitivity"), 5.0f);
  EXPECT_FALSE(store->HasKey("Fresh"));
  EXPECT_EQ(log_.Count(LogLevel::Warning, "\"Sensitivity\""), 1);
  EXPECT_EQ(log_.Count(LogLevel::Warning, "\"Fresh\""), 1);
}

TEST_F(PrefsStoreTest, WritesReachTheFileOnlyThroughSave) {
  SeedStore();
  auto store = PrefsStore::Open(path_);
  store->SetInt("Points", 900);
  store->SetInt("FirstGame", 1);
  EXPECT_EQ(store->GetInt("Points"), 900) << "reads see pending writes";
  EXPECT_TRUE(store->HasKey("FirstGame"));
  EXPECT_TRUE(store->HasUnsavedChanges());
  {
    // A second store on the same path reads what is on disk, so it shows the seeded 500 while the
    // first one holds 900.
    auto other = PrefsStore::Open(path_);
    EXPECT_EQ(other->GetInt("Points"), 500);
    EXPECT_FALSE(other->HasKey("FirstGame"));
  }
  // Destroying a store must not save it, or the next open would find 900.
  store.reset();  // dropped without saving
  store = PrefsStore::Open(path_);
  EXPECT_EQ(store->GetInt("Points"), 500);
  EXPECT_FALSE(store->HasKey("FirstGame"));

  store->SetInt("Points", 900);
  store->SetInt("FirstGame", 1);
  store->Save();
  EXPECT_FALSE(store->HasUnsavedChanges());
  auto other = PrefsStore::Open(path_);
  EXPECT_EQ(other->GetInt("Points"), 900);
  EXPECT_EQ(other->GetInt("FirstGame"), 1);
  EXPECT_EQ(other->GetFloat("Sensitivity"), 3.25f) << "keys not written again are kept";
  EXPECT_TRUE(log_.Lines().empty());
}

// A saved value survives the process dying right after Save returns.
TEST_F(PrefsStoreTest, SavedValueSurvivesSigkillRightAfterSave) {
  // The closure runs in the child, and SIGKILL ends it before a destructor or exit handler can
  // run, so what the parent reads afterwards must have been written by Save itself. NotSaved is
  // pending at that moment and has to be lost.
  int status = RunInChild([&] {
    auto store = PrefsStore::Open(path_);
    store->SetInt("Points", 1234);
    store->SetFloat("Sensitivity", 5.5f);
    store->Save();
    store->SetInt("NotSaved", 1);
    kill(getpid(), SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
  auto store = PrefsStore::Open(path_);
  EXPECT_EQ(store->GetInt("Points"), 1234);
  EXPECT_EQ(store->GetFloat("Sensitivity"), 5.5f);
  EXPECT_FALSE(store->HasKey("NotSaved"));
  EXPECT_TRUE(log_.Lines().empty());
}

// A broken file is moved aside untouched and an empty, working store takes its place.
TEST_F(PrefsStoreTest, BrokenFileIsMovedAsideAndReplaced) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* reason;
  };
  // The store's own table without its CHECK, so rows the store never writes can be put in.
  const std::string kTable =
      "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL) WITHOUT "
      "ROWID;";
  const Case cases[] = {
      {"garbage bytes",
       [](const std::string& path) {
         // This makes about 8.5 kB of text, far more than a database header, so the file is
         // refused for its content and not for being short.
         std::string junk;
         for (int i = 0; i < 300; ++i) junk += "zombies at the back line " + std::to_string(i) + "\n";
         WriteBytes(path, junk);
       },
       "not a database"},
      {"truncated to one page",
       [](const std::string& path) {
         Seed(path);
         // The first page survives with its header, so the file still looks like a database and
         // only the missing pages give it away.
         fs::resize_file(path, 4096);
       },
       "malformed"},
      {"truncated inside the header",
       [](const std::string& path) {
         Seed(path);
         // An SQLite header takes 100 bytes, so this cut goes right through it.
         fs::resize_file(path, 60);
       },
       "malformed"},
      {"another program's database",
       [](const std::string& path) { RunSql(path, "CREATE TABLE settings (name TEXT, value INTEGER);"); },
       "not a preference store"},
      {"prefs table with the wrong columns",
       [](const std::string& path) {
         // The version matches that of the other tables here, 1, so only a look at the table
         // itself can tell that it is wrong.
         RunSql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value); PRAGMA user_version = 1;");
       },
       "wrong schema"},
      {"extra table",
       [kTable](const std::string& path) {
         RunSql(path, kTable + "CREATE TABLE extra (x); PRAGMA user_version = 1;");
       },
       "wrong schema"},
      {"newer schema version",
       [kTable](const std::string& path) { RunSql(path, kTable + "PRAGMA user_version = 2;"); }, "newer"},
      {"unknown kind",
       [kTable](const std::string& path) {
         // The other rows in these cases pair kind 0 with an int and kind 1 with a float; 7 is
         // neither.
         RunSql(path, kTable + "INSERT INTO prefs VALUES ('Points', 7, 1); PRAGMA user_version = 1;");
       },
       "unknown kind"},
      {"int out of range",
       [kTable](const std::string& path) {
         // The value fits SQLite's 64-bit integer but not a 32-bit one, whose maximum is
         // 2147483647, so it must be refused and not cut down.
         RunSql(path,
                kTable + "INSERT INTO prefs VALUES ('Points', 0, 5000000000); PRAGMA user_version = 1;");
       },
       "\"Points\" holds 5000000000"},
      {"float stored as text",
       [kTable](const std::string& path) {
         // The value column has no declared type, so SQLite stores the text as it is and the store
         // has to check the type when it reads.
         RunSql(path, kTable + "INSERT INTO prefs VALUES ('Music', 1, 'loud'); PRAGMA user_version = 1;");
       },
       "\"Music\" holds loud"},
  };
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    NewCase(i);
    c.make(path_);
    const std::string original = ReadBytes(path_);
    // An empty file counts as a new store and not as a broken one, so the case would test nothing.
    ASSERT_FALSE(original.empty());
    log_.Clear();

    auto store = PrefsStore::Open(path_);
    // A single line must name the old path, the reason and the new name. ASSERT stops the test if
    // that line is absent, since the next check may print Lines()[0].
    ASSERT_EQ(log_.Count(LogLevel::Warning, path_), 1);
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, c.reason)) << log_.Lines()[0].text;
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, path_ + ".corrupt-1"));
    EXPECT_EQ(ReadBytes(path_ + ".corrupt-1"), original) << "moved aside byte for byte";
    EXPECT_TRUE(DumpOf(*store).empty());

    store->SetInt("Points", 77);
    store->Save();
    // Opening again must find the replacement in order, with no further warning and no second copy
    // set aside.
    store = PrefsStore::Open(path_);
    EXPECT_EQ(store->GetInt("Points"), 77);
    EXPECT_EQ(log_.Lines().size(), 1u) << "the new file is healthy";
    EXPECT_FALSE(fs::exists(path_ + ".corrupt-2"));
  }
}

TEST_F(PrefsStoreTest, BrokenFileTakesTheFirstFreeNumberAndKeepsEarlierOnes) {
  WriteBytes(path_ + ".corrupt-1", "first");
  WriteBytes(path_ + ".corrupt-3", "third");
  // Numbers 1 and 3 are taken, so 2 is the first free one. Counting on from the highest number
  // would give 4 and fail.
  WriteBytes(path_, std::string(5000, '\x7f'));
  auto store = PrefsStore::Open(path_);
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, path_ + ".corrupt-2"));
  EXPECT_EQ(ReadBytes(path_ + ".corrupt-1"), "first");
  EXPECT_EQ(ReadBytes(path_ + ".corrupt-2"), std::string(5000, '\x7f'));
  EXPECT_EQ(ReadBytes(path_ + ".corrupt-3"), "third");
}

TEST_F(PrefsStoreTest, EmptyFileIsAnEmptyStoreNotABrokenOne) {
  // SQLite takes a file of zero length for an empty database, so nothing is moved aside.
  WriteBytes(path_, "");
  auto store = PrefsStore::Open(path_);
  store->SetInt("Points", 3);
  store->Save();
  EXPECT_EQ(PrefsStore::Open(path_)->GetInt("Points"), 3);
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
}

// Locations that cannot hold a file: the game goes on in memory, warns once, and saves once the
// obstacle is gone.
TEST_F(PrefsStoreTest, UnusableLocationKeepsValuesInMemoryUntilItClears) {
  struct Case {
    const char* name;
    std::string relativePath;
    std::function<void(const std::string& dir)> block;
    std::function<void(const std::string& dir)> clear;
  };
  const Case cases[] = {
      {"path is a folder", "prefs.db",
       [](const std::string& dir) { fs::create_directories(dir + "/prefs.db/inside"); },
       [](const std::string& dir) { fs::remove_all(dir + "/prefs.db"); }},
      {"parent is a file", "data/prefs.db",
       [](const std::string& dir) { WriteBytes(dir + "/data", "not a folder"); },
       [](const std::string& dir) { fs::remove(dir + "/data"); }},
  };
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    NewCase(i);
    // Built here because the second case puts the store one folder deeper than path_ does.
    const std::string path = caseDir_ + "/" + c.relativePath;
    c.block(caseDir_);
    log_.Clear();

    auto store = PrefsStore::Open(path);
    ASSERT_EQ(log_.Count(LogLevel::Warning, path), 1);
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "unable to open database file")) << log_.Lines()[0].text;
    store->SetInt("Points", 10);
    store->SetFloat("Sensitivity", 4.0f);
    // This save and the next one fail while the obstacle stands. Values stay readable and pending,
    // and the warning given at Open is not repeated.
    store->Save();
    store->SetInt("Points", 20);
    store->Save();
    EXPECT_EQ(store->GetInt("Points"), 20);
    EXPECT_EQ(store->GetFloat("Sensitivity"), 4.0f);
    EXPECT_TRUE(store->HasUnsavedChanges());
    EXPECT_EQ(log_.Lines().size(), 1u) << "retries stay quiet";
    EXPECT_FALSE(fs::exists(path + ".corrupt-1")) << "an obstacle is not a broken file";

    c.clear(caseDir_);
    // In the second case the folder data does not exist once the obstacle is gone, so this Save
    // has to create it as well. The later value, 20, is the one that lands on disk.
    store->Save();
    EXPECT_FALSE(store->HasUnsavedChanges());
    EXPECT_TRUE(log_.Contains(LogLevel::Plain, "saved to " + path + " again"));
    auto reopened = PrefsStore::Open(path);
    EXPECT_EQ(reopened->GetInt("Points"), 20);
    EXPECT_EQ(reopened->GetFloat("Sensitivity"), 4.0f);
  }
}

// A file that was out of reach at start but turns up later with values is not overwritten with
// the defaults the game wrote while the values looked missing.
TEST_F(PrefsStoreTest, FileThatTurnsUpLaterIsNotOverwritten) {
  // A folder at the store's path makes the first Save fail, and the default 0 stays pending. It is
  // empty, so fs::remove can take it away below.
  fs::create_directory(path_);
  auto store = PrefsStore::Open(path_);
  store->SetInt("Points", 0);
  store->Save();
  fs::remove(path_);
  SeedStore();
  log_.Clear();

  // Writing the pending 0 now would replace the seeded 500. The store has to notice a file it has
  // not read, warn once and keep its own writes in memory. The Save after it leaves the file alone
  // too, without a second line.
  store->Save();
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, path_ + " became readable"));
  store->SetInt("Points", 1);
  store->Save();
  EXPECT_EQ(log_.Lines().size(), 1u);
  EXPECT_EQ(store->GetInt("Points"), 1);
  EXPECT_EQ(PrefsStore::Open(path_)->GetInt("Points"), 500);
}

// Permission problems, seen by an unprivileged process: values stay readable, the file stays as it
// was, and the first save after permissions come back stores everything.
TEST_F(PrefsStoreTest, ReadOnlyFileOrFolderKeepsValuesInMemory) {
  struct Case {
    const char* name;
    bool seed;
    bool lockFile;
    bool lockFolder;
    const char* message;
  };
  const Case cases[] = {
      {"read-only file", true, true, false, "readonly database"},
      // A store copied in without its (empty) journal: a save needs to create one.
      {"read-only folder with a store", true, false, true, "readonly database"},
      {"read-only folder without a store", false, false, true, "unable to open database file"},
  };
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    NewCase(i);
    // Root is not bound by permission bits, so the body runs as an ordinary user. Being in a
    // child, it changes only that process's copies of the store and the log; the files are what
    // both processes share.
    RunUnprivileged([&] {
      if (c.seed) SeedStore();
      // Removing a file that is not there is no error, so this also works for the case without a
      // store.
      fs::remove(path_ + "-journal");
      const std::string before = ReadBytes(path_);
      if (c.lockFile) fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read);
      // Read and execute let the child reach and read files in the folder, but without write
      // permission it cannot create one, not even a journal.
      if (c.lockFolder) fs::permissions(caseDir_, fs::perms::owner_read | fs::perms::owner_exec);
      log_.Clear();

      auto store = PrefsStore::Open(path_);
      EXPECT_EQ(store->GetInt("Points"), c.seed ? 500 : 0);
      store->SetInt("Points", 600);
      store->Save();
      store->SetFloat("Sensitivity", 8.0f);
      store->Save();
      ASSERT_EQ(log_.Count(LogLevel::Warning, path_), 1);
      EXPECT_TRUE(log_.Contains(LogLevel::Warning, c.message)) << log_.Lines()[0].text;
      EXPECT_EQ(store->GetInt("Points"), 600);
      EXPECT_EQ(store->GetFloat("Sensitivity"), 8.0f);
      EXPECT_EQ(ReadBytes(path_), before);

      fs::permissions(caseDir_, fs::perms::owner_all);
      // Without a seed no file exists yet, and setting permissions on it would throw.
      if (c.seed) fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
      store->Save();
      EXPECT_FALSE(store->HasUnsavedChanges());
      auto reopened = PrefsStore::Open(path_);
      EXPECT_EQ(reopened->GetInt("Points"), 600);
      EXPECT_EQ(reopened->GetFloat("Sensitivity"), 8.0f);
    });
  }
}

// A save that fails half way (the file cannot grow) leaves the file as it was, keeps every write
// pending, and the next save after the obstacle clears commits them all.
TEST_F(PrefsStoreTest, FailedSaveIsAllOrNothingAndRetried) {
  SeedStore();
  int status = RunInChild([&] {
    // By default SIGXFSZ ends a process that writes past its limit. When it is ignored, the write
    // fails with an error that the store can handle.
    signal(SIGXFSZ, SIG_IGN);
    auto store = PrefsStore::Open(path_);
    store->SetInt("Points", 999);
    for (int i = 0; i < 400; ++i)
      store->SetInt("Weapon" + std::to_string(i) + std::string(40, '_') + "Owned", i);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Kept to undo the change. Only the soft limit is lowered, so it can be raised again without
    // root.
    const rlimit original = limit;
    // Room for a small transaction, not for the 400 new rows.
    limit.rlim_cur = static_cast<rlim_t>(fs::file_size(path_) * 5 / 2);
    // The 400 keys alone hold 21490 bytes. For a seeded file of two 4096-byte pages the limit
    // would be 8192 * 5 / 2 = 20480, too little for them.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    store->Save();
    store->Save();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &original), 0);
    EXPECT_EQ(log_.Count(LogLevel::Warning, path_), 1) << "one warning for the same failure";
    EXPECT_EQ(store->GetInt("Points"), 999);
    EXPECT_TRUE(store->HasUnsavedChanges());
    {
      // Opened with the limit lifted, so it shows the file as the failed saves left it: the two
      // seeded keys and nothing of the 401 writes.
      auto onDisk = PrefsStore::Open(path_);
      EXPECT_EQ(onDisk->GetInt("Points"), 500);
      EXPECT_FALSE(onDisk->HasKey("Weapon0" + std::string(40, '_') + "Owned"));
      EXPECT_EQ(DumpOf(*onDisk).size(), 2u);
    }
    store->Save();
    EXPECT_FALSE(store->HasUnsavedChanges());
    auto onDisk = PrefsStore::Open(path_);
    EXPECT_EQ(onDisk->GetInt("Points"), 999);
    EXPECT_EQ(onDisk->GetInt("Weapon399" + std::string(40, '_') + "Owned"), 399);
    // The 400 new keys join Points and Sensitivity. Points is replaced and not added, which gives
    // 402.
    EXPECT_EQ(DumpOf(*onDisk).size(), 402u);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
}

class EnvironmentGuard {
 public:
  explicit EnvironmentGuard(const char* name) : name_(name) {
    // getenv points into the environment, which a later setenv may change, so the value is copied.
    // old_ stays empty if the variable was not set, which is different from being set to an empty
    // string.
    if (const char* value = std::getenv(name)) old_ = value;
  }
  // A variable that did not exist before is removed again, not left behind as an empty one.
  ~EnvironmentGuard() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(PrefsStoreTest, DefaultPathFollowsXdgDataHomeThenHome) {
  EnvironmentGuard xdg("XDG_DATA_HOME");
  EnvironmentGuard home("HOME");
  setenv("HOME", (dir_ + "/home").c_str(), 1);

  setenv("XDG_DATA_HOME", (dir_ + "/xdg").c_str(), 1);
  EXPECT_EQ(PrefsStore::DefaultPath(), dir_ + "/xdg/backline/prefs.db");
  // A relative path, and the empty value tried next, are treated as if the variable were not set,
  // so the result falls back to HOME.
  setenv("XDG_DATA_HOME", "relative/data", 1);
  EXPECT_EQ(PrefsStore::DefaultPath(), dir_ + "/home/.local/share/backline/prefs.db");
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(PrefsStore::DefaultPath(), dir_ + "/home/.local/share/backline/prefs.db");
  unsetenv("XDG_DATA_HOME");
  const std::string path = PrefsStore::DefaultPath();
  EXPECT_EQ(path, dir_ + "/home/.local/share/backline/prefs.db");
  EXPECT_FALSE(fs::exists(dir_ + "/home")) << "computing the path creates nothing";

  auto store = PrefsStore::Open(path);
  store->SetInt("Language", 2);
  store->Save();
  EXPECT_TRUE(fs::is_regular_file(path)) << "Open creates the folders";
  EXPECT_EQ(PrefsStore::Open(path)->GetInt("Language"), 2);
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(PrefsStoreTest, AFileOfTooManyKeysIsReadUpToTheLimitInKeyOrderAndKeepsTheRest) {
  const std::size_t keys = PrefsStore::kMaxKeys + 5;
  auto Key = [](std::size_t i) {
    // Padding to six digits turns 42 into 000042. This holds for numbers up to 999999; a longer
    // one would make 6 - digits.size() wrap around.
    std::string digits = std::to_string(i);
    return "key " + std::string(6 - digits.size(), '0') + digits;  // byte order is number order
  };
  {
    auto store = PrefsStore::Open(path_);
    for (std::size_t i = 0; i < keys; ++i) store->SetInt(Key(i), static_cast<std::int32_t>(i));
    store->Save();
  }
  log_.Clear();
  {
    auto store = PrefsStore::Open(path_);
    EXPECT_EQ(DumpOf(*store).size(), PrefsStore::kMaxKeys);
    // Keys are numbered from 0, so the last one read is kMaxKeys - 1, and kMaxKeys is the first
    // one left out.
    EXPECT_EQ(store->GetInt(Key(PrefsStore::kMaxKeys - 1)),
              static_cast<std::int32_t>(PrefsStore::kMaxKeys - 1));
    EXPECT_FALSE(store->HasKey(Key(PrefsStore::kMaxKeys)));
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "holds more than " + std::to_string(PrefsStore::kMaxKeys) +
                                                     " keys; only the first"));
    EXPECT_EQ(log_.Lines().size(), 1u);
    // A key past the limit is written like any other, and the unread ones stay in the file.
    store->SetInt(Key(keys - 1), -1);
    store->Save();
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  // A store would show only part of the file, so SQLite is asked directly. The values first
  // written start at 0, so a minimum of -1 can come only from the rewritten key. The unchanged
  // count shows that it replaced its row and that no unread row was lost.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*), min(value) FROM prefs", -1, &count, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(count, 0), static_cast<std::int64_t>(keys));
  EXPECT_EQ(sqlite3_column_int(count, 1), -1);
  // sqlite3_close refuses to close while a statement is open, so the statement is finalized first.
  sqlite3_finalize(count);
  sqlite3_close(db);
}

}  // namespace
}  // namespace engine
