#pragma once
// The preference store: named 32-bit integers and floats kept between launches in one SQLite file.
//
// All values are loaded when the store is opened; reads and writes only touch memory. Writes stay
// pending until Save, which commits every pending write in one durable transaction. Nothing here
// throws or reports errors to the caller: a broken file is moved aside and replaced by an empty
// store, and a file that cannot be written leaves the store working in memory (see
// docs/engine/prefs.md).
//
// Type rule: a key keeps the type it was last written with. Reading it with the other getter gives
// 0 / 0.0 and logs one warning naming the key (until the key is written again); it is never
// converted. Writing a key with the other setter is allowed and changes its type: the last writer
// wins.
//
// Not thread-safe: the game uses it from the main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class PrefsFile;  // The open SQLite file; defined in PrefsStore.cpp.

class PrefsStore {
 public:
  // The most keys a file is read with: the game keeps a few dozen; a file with more (a broken
  // or hostile one) has its first kMaxKeys keys in byte order read, with one warning, and the
  // others left in the file unread. Writes are not limited.
  static constexpr size_t kMaxKeys = 10000;

  using Visitor =
      std::function<void(std::string_view key, bool isFloat, std::int32_t intValue, float floatValue)>;

  // $XDG_DATA_HOME/backline/prefs.db, or $HOME/.local/share/backline/prefs.db when XDG_DATA_HOME
  // is unset or not absolute. Empty when no home folder is known. Creates nothing.
  static std::string DefaultPath();

  // Opens (or creates, with its folders) the store at path. Never null.
  static std::unique_ptr<PrefsStore> Open(const std::string& path);
  // A store without a file: Save only clears the pending marks.
  static std::unique_ptr<PrefsStore> InMemory();

  // Writes not yet saved are dropped: the game saves explicitly after writing.
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  bool HasKey(std::string_view key) const;
  // 0 when the key is missing or holds a float.
  std::int32_t GetInt(std::string_view key) const;
  // 0.0 when the key is missing or holds an integer.
  float GetFloat(std::string_view key) const;
  void SetInt(std::string_view key, std::int32_t value);
  // NaN cannot be stored: it is refused with a warning and the key keeps its value.
  void SetFloat(std::string_view key, float value);
  // Commits all pending writes in one transaction; on disk when it returns. On failure the writes
  // stay pending (and readable) and the next Save tries again.
  void Save();

  // Every key in byte order of its text, with its current (possibly unsaved) value; the value of
  // the other type is 0.
  void ForEach(const Visitor& visit) const;

  // The file behind the store; empty for InMemory().
  const std::string& Path() const { return path_; }
  bool HasUnsavedChanges() const { return pendingCount_ > 0; }

 private:
  struct Entry {
    bool isFloat = false;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    bool pending = false;
    mutable bool mismatchWarned = false;
  };
  using Entries = std::map<std::string, Entry, std::less<>>;

  explicit PrefsStore(std::string path);
  Entry& Write(std::string_view key, bool isFloat);
  // Connects file_ to path_, moving a broken file aside; fills loaded with the stored values.
  // Returns an empty string on success, else why the file cannot be used.
  std::string Attach(Entries& loaded);
  // Connects again before a save (after Open or the last save failed); false when the file cannot
  // (or must not) be written.
  bool Reconnect();
  // Warns about a failure unless the same one was already reported since the last good save.
  void ReportFailure(const std::string& what);

  std::string path_;
  std::unique_ptr<PrefsFile> file_;
  Entries entries_;
  int pendingCount_ = 0;
  bool memoryOnly_ = false;      // InMemory(), or no path at all.
  bool loadedFromDisk_ = false;  // Memory started from the file's values (or the file was empty).
  bool frozen_ = false;          // Never write to the file again in this session.
  std::set<std::string> reportedFailures_;
};

}  // namespace engine
