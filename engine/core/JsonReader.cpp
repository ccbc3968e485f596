/*
 * Walks a parsed tree with small cursors, each holding a pointer to its value (null when missing)
 * and the path that led there. Stepping to a child never fails by itself: the child is just
 * missing, and the kind checks and reads report it later with its full path. Failures go through
 * one function that writes the shared error string and gives false, so that a caller can return
 * the result directly. The tree, file name and error string are borrowed and must outlive the
 * cursors.
 */
#include "engine/core/JsonReader.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Files.h"
#include "engine/core/Value.h"

namespace engine {

namespace {

// One shared null value, so that Ref() can give a reference even for a missing cursor.
const Value& Null() {
  static const Value none;
  return none;
}

}  // namespace

JsonReader::JsonReader(const Value& root, const std::string& file, std::string& error)
    : value_(&root), file_(&file), error_(&error) {}

bool JsonReader::Parse(std::string_view text, const std::string& file, Value& out, std::string& error) {
  std::string parseError;
  if (ParseJson(text, out, parseError)) return true;
  error = file + ": " + parseError;
  return false;
}

bool JsonReader::ParseFile(const std::string& path, Value& out, std::string& error) {
  std::string text;
  // The && stops before parsing when the file cannot be read, which leaves the reader's own
  // message in `error`.
  return ReadTextFile(path, text, error) && Parse(text, path, out, error);
}

JsonReader JsonReader::operator[](std::string_view key) const {
  // A missing cursor gives missing children, so lookups can be chained without checks. The path
  // still grows: "a" and then "b" report "a.b" even if "a" is absent.
  const Value* child = value_ != nullptr ? value_->Find(key) : nullptr;
  std::string path = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
  return JsonReader(child, file_, error_, std::move(path));
}

JsonReader JsonReader::operator[](size_t index) const {
  // An index past the end, or a value that is not a list, gives a missing cursor and no error.
  const Value* child =
      value_ != nullptr && value_->IsList() && index < value_->Size() ? &value_->AsList()[index] : nullptr;
  return JsonReader(child, file_, error_, path_ + "[" + std::to_string(index) + "]");
}

JsonReader JsonReader::Labelled(std::string_view label) const {
  return JsonReader(value_, file_, error_, path_ + " (" + std::string(label) + ")");
}

JsonReader JsonReader::WithPath(std::string path) const {
  return JsonReader(value_, file_, error_, std::move(path));
}

const Value& JsonReader::Ref() const {
  return value_ != nullptr ? *value_ : Null();
}

size_t JsonReader::Size() const {
  // Other kinds count as 0, so a loop over Size() skips them.
  return value_ != nullptr && (value_->IsList() || value_->IsMap()) ? value_->Size() : 0;
}

std::string JsonReader::Where() const {
  if (file_->empty()) return path_;
  return path_.empty() ? *file_ : *file_ + ": " + path_;
}

bool JsonReader::Fail(std::string_view what) const {
  const std::string where = Where();
  *error_ = where.empty() ? std::string(what) : where + ": " + std::string(what);
  return false;
}

bool JsonReader::FailIfMissing() const {
  return Has() ? false : Fail("is missing");
}

std::string JsonReader::Number(double value) {
  // %g keeps six significant digits, so 32 characters hold even -1.79769e+308.
  char text[32];
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}

std::string JsonReader::Describe(const Value& value) {
  if (value.IsNumber()) return Number(value.AsDouble());
  if (value.IsBool()) return value.AsBool() ? "true" : "false";
  return value.KindName();
}

// Gives false in both cases, which lets the checks write `test || Expects(...)`.
bool JsonReader::Expects(std::string_view what) const {
  if (!Has()) return Fail("is missing");
  return Fail("expects " + std::string(what) + ", not " + Describe(*value_));
}

bool JsonReader::IsMap() const {
  return (Has() && value_->IsMap()) || Expects("an object");
}

bool JsonReader::IsList() const {
  return (Has() && value_->IsList()) || Expects("a list");
}

bool JsonReader::Keys(std::initializer_list<std::string_view> keys, std::string_view what) const {
  return Keys(keys.begin(), keys.size(), what);
}

bool JsonReader::Keys(const std::string_view* keys, size_t count, std::string_view what) const {
  if (!IsMap()) return false;
  // Stops at the first unknown key. The list of allowed keys is built only then, so valid objects
  // don't pay for it.
  for (const auto& [key, value] : value_->AsMap()) {
    bool known = false;
    for (size_t i = 0; i < count && !known; ++i) known = keys[i] == key;
    if (known) continue;
    std::string list;
    for (size_t i = 0; i < count; ++i) list += (i == 0 ? "" : ", ") + std::string(keys[i]);
    return Fail("\"" + key + "\" is not a key of " + std::string(what) + " (the keys are: " + list + ")");
  }
  return true;
}

const std::string& JsonReader::KeyAt(size_t i) const {
  // Needs a present object and an index below Size(); EachKey checks both before it calls.
  return value_->AsMap()[i].first;
}

JsonReader JsonReader::ValueAt(size_t i) const {
  // Binds by reference because the new cursor keeps the address of `value`; a copy would leave it
  // dangling.
  const auto& [key, value] = value_->AsMap()[i];
  return JsonReader(&value, file_, error_, path_.empty() ? key : path_ + "." + key);
}

bool JsonReader::Read(bool& out) const {
  if (!Has() || !value_->IsBool()) return Expects("true or false");
  out = value_->AsBool();
  return true;
}

bool JsonReader::Read(std::int64_t& out) const {
  if (Has() && value_->IsInt()) {
    out = value_->AsInt();
    return true;
  }
  if (Has() && value_->IsNumber()) {
    const double d = value_->AsDouble();
    // A number stored as a double passes if it is whole: 3.0 reads as 3, 3.5 is refused. The 9e18
    // bound stays below 2^63 (about 9.22e18), past which the cast would be undefined.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9e18) {
      out = static_cast<std::int64_t>(d);
      return true;
    }
  }
  return Expects("a whole number");
}

bool JsonReader::Read(int& out) const {
  // Reads through 64 bits first, so that 3000000000 gets a message about its range and isn't cut
  // to fit.
  std::int64_t i = 0;
  if (!Read(i)) return false;
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
    return Fail("expects a whole number, not " + std::to_string(i) + ", which is out of range");
  out = static_cast<int>(i);
  return true;
}

bool JsonReader::Read(double& out) const {
  if (!Has() || !value_->IsNumber() || !std::isfinite(value_->AsDouble())) return Expects("a number");
  out = value_->AsDouble();
  return true;
}

bool JsonReader::Read(float& out) const {
  double d = 0;
  if (!Read(d)) return false;
  // Checked before the cast, since a double such as 1e39 has no float to become.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    return Expects("a number within the range of a float (about 3.4e38 either way)");
  out = static_cast<float>(d);
  return true;
}

bool JsonReader::Read(std::string& out) const {
  if (!Has() || !value_->IsString()) return Expects("a string");
  out = value_->AsString();
  return true;
}

bool JsonReader::Text(std::string& out) const {
  // The empty string comes first because the general message names only the kind, and would say a
  // string was found where a string was expected.
  if (Has() && value_->IsString() && value_->AsString().empty()) return Fail("expects a non-empty string");
  if (!Has() || !value_->IsString()) return Expects("a non-empty string");
  out = value_->AsString();
  return true;
}

}  // namespace engine
