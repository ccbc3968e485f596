#pragma once
// The one way data files are read: a cursor over a parsed Value that knows the file and the
// path it stands at, so that every loader words its errors alike:
//   content/animation/zombie.json: states[3].events[0].time: expects a number, not a string
//   content/scenes/arena.json: Player: "positon" is not a key of an object (the keys are: ...)
//
//   JsonReader root(value, path, error);
//   if (!root.IsMap() || !root.Keys({"name", "states"}, "a controller")) return false;
//   std::string name;
//   if (!root["name"].Read(name)) return false;
//   return root["states"].EachItem([&](const JsonReader& state) { return ReadState(state); });
//
// A cursor on a missing key reads as missing (Has() is false); required reads fail with
// "is missing", optional reads leave their target alone. The first failure is kept in `error`.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Value;

class JsonReader {
 public:
  // The root of `file`'s tree; `file` and `error` must outlive the cursor and its children.
  JsonReader(const Value& root, const std::string& file, std::string& error);

  // Parses `text` into `out`; false with "<file>: <parse error with line and column>", also for
  // a number beyond a double and for lists and objects nested deeper than kMaxFileDepth.
  static bool Parse(std::string_view text, const std::string& file, Value& out, std::string& error);
  // Reads and parses a file; false with "<path>: cannot be read" or its parse error.
  static bool ParseFile(const std::string& path, Value& out, std::string& error);

  // The value under a key of this object, or an item of this list (missing when absent).
  JsonReader operator[](std::string_view key) const;
  JsonReader operator[](size_t index) const;
  // The same value with a label after its path's last step, "events[3] (hold)".
  JsonReader Labelled(std::string_view label) const;
  // The same value under a path the caller words, for files whose entries are named rather
  // than placed (a scene object by its object path: "Player/Main Camera: Camera.fieldOfView").
  JsonReader WithPath(std::string path) const;

  bool Has() const { return value_ != nullptr; }
  const Value* Get() const { return value_; }
  const Value& Ref() const;  // a null value when missing
  size_t Size() const;
  const std::string& Path() const { return path_; }
  const std::string& File() const { return *file_; }
  // "<file>: <path>" (just the file at the root; just the path for a cursor without a file,
  // whose messages another message goes round).
  std::string Where() const;

  // Sets the error "<file>: <path>: <what>" and gives false.
  bool Fail(std::string_view what) const;
  // Fails with "<what>" when this value is missing, false when it is present.
  bool FailIfMissing() const;

  // The kind checks: "expects an object, not a list" (and "is missing").
  bool IsMap() const;
  bool IsList() const;
  // Every key of this object is one of `keys`; else fails with
  // "\"positon\" is not a key of <what> (the keys are: name, position, ...)".
  bool Keys(std::initializer_list<std::string_view> keys, std::string_view what) const;
  bool Keys(const std::string_view* keys, size_t count, std::string_view what) const;

  // Required reads of this value; a missing value fails with "is missing", another kind with
  // "expects a number, not a string". Text() also refuses an empty string.
  bool Read(bool& out) const;
  bool Read(int& out) const;  // a whole number within int
  bool Read(std::int64_t& out) const;
  bool Read(float& out) const;  // finite numbers within the range of a float only
  bool Read(double& out) const;
  bool Read(std::string& out) const;
  bool Text(std::string& out) const;

  // Optional reads: true and `out` untouched when the value is missing.
  template <typename T>
  bool Optional(T& out) const {
    return !Has() || Read(out);
  }
  bool OptionalText(std::string& out) const { return !Has() || Text(out); }

  // Calls `f(item)` for each item of this list (a missing list has none) until one gives false.
  template <typename F>
  bool EachItem(F&& f) const {
    if (!Has()) return true;
    if (!IsList()) return false;
    for (size_t i = 0, n = Size(); i < n; ++i)
      if (!f((*this)[i])) return false;
    return true;
  }
  // Calls `f(key, value)` for each key of this object (a missing object has none).
  template <typename F>
  bool EachKey(F&& f) const {
    if (!Has()) return true;
    if (!IsMap()) return false;
    for (size_t i = 0, n = Size(); i < n; ++i)
      if (!f(KeyAt(i), ValueAt(i))) return false;
    return true;
  }

  // "a string", "a list", "3.5": what a value is, for "expects ..., not <this>".
  static std::string Describe(const Value& value);
  static std::string Number(double value);  // %g

 private:
  JsonReader(const Value* value, const std::string* file, std::string* error, std::string path)
      : value_(value), file_(file), error_(error), path_(std::move(path)) {}
  bool Expects(std::string_view what) const;
  const std::string& KeyAt(size_t i) const;
  JsonReader ValueAt(size_t i) const;

  const Value* value_;
  const std::string* file_;
  std::string* error_;
  std::string path_;
};

// What a loader offers the readers it hands a value to (a scene file's field writers, through
// their FieldContext): the cursor at that value, so that a reader given it goes on from the
// loader's file and path. A loader that offers one takes a failure written through it as the
// whole message.
class ReaderContext {
 public:
  // The cursor at `value` (or at an item of the value under the cursor), or nullptr; it
  // stays valid until the next call.
  virtual const JsonReader* CursorAt(const Value& value) = 0;

 protected:
  ~ReaderContext() = default;
};

}  // namespace engine
