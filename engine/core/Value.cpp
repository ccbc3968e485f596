/*
 * Builds, compares and looks into the plain value tree, and turns JSON text into such a tree and
 * back. Reading runs in two steps: ParseJson has TooDeep scan the raw text for nesting, then lets
 * the library's parser send events to a ValueBuilder, which writes each value straight into its
 * final place in the tree. Writing goes the other way, through ToJsonTree and the library's dump.
 * Maps are lists of pairs, so lookups walk them in written order and that order survives both
 * directions.
 */
#include "engine/core/Value.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace engine {

Value Value::MakeList(List items) {
  Value v;
  v.kind_ = Kind::List;
  v.list_ = std::move(items);
  return v;
}

Value Value::MakeMap() {
  Value v;
  v.kind_ = Kind::Map;
  return v;
}

const char* Value::KindName() const {
  switch (kind_) {
    case Kind::Null: return "null";
    case Kind::Bool: return "a boolean";
    case Kind::Int: return "an integer";
    case Kind::Float: return "a number";
    case Kind::String: return "a string";
    case Kind::List: return "a list";
    case Kind::Map: return "an object";
  }
  return "?";
}

const Value* Value::Find(std::string_view key) const {
  if (kind_ != Kind::Map) return nullptr;
  for (const auto& [k, v] : map_)
    if (k == key) return &v;
  return nullptr;
}

// The cast is sound because this overload runs on a non-const object, so the value found is not
// const either.
Value* Value::Find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Value*>(this)->Find(key));
}

// A missing key is appended with a null value. Appending can move the map's storage, so a
// reference from an earlier call must not be kept across one that adds a key.
Value& Value::operator[](std::string_view key) {
  if (kind_ == Kind::Null) kind_ = Kind::Map;
  if (Value* v = Find(key)) return *v;
  map_.emplace_back(std::string(key), Value());
  return map_.back().second;
}

void Value::Push(Value v) {
  if (kind_ == Kind::Null) kind_ = Kind::List;
  list_.push_back(std::move(v));
}

// Numbers compare by value across the two number kinds, so integer 1 equals 1.0. Maps compare pair
// by pair in order: the same keys written in another order make them unequal.
bool operator==(const Value& a, const Value& b) {
  if (a.IsNumber() && b.IsNumber()) {
    // Two integers are compared as integers, since a double cannot tell 9007199254740992 from
    // 9007199254740993.
    if (a.kind_ == Value::Kind::Int && b.kind_ == Value::Kind::Int) return a.int_ == b.int_;
    return a.AsDouble() == b.AsDouble();
  }
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Value::Kind::Null: return true;
    case Value::Kind::Bool: return a.int_ == b.int_;
    case Value::Kind::String: return a.string_ == b.string_;
    case Value::Kind::List: return a.list_ == b.list_;
    case Value::Kind::Map: return a.map_ == b.map_;
    default: return false;
  }
}

namespace {

using Json = nlohmann::ordered_json;

// Recurses once per nesting level. The ordered JSON type keeps the keys of a map in the order they
// have here.
Json ToJsonTree(const Value& v) {
  switch (v.GetKind()) {
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Bool: return v.AsBool();
    case Value::Kind::Int: return v.AsInt();
    case Value::Kind::Float: return v.AsDouble();
    case Value::Kind::String: return v.AsString();
    case Value::Kind::List: {
      Json j = Json::array();
      for (const auto& item : v.AsList()) j.push_back(ToJsonTree(item));
      return j;
    }
    case Value::Kind::Map: {
      Json j = Json::object();
      for (const auto& [k, item] : v.AsMap()) j[k] = ToJsonTree(item);
      return j;
    }
  }
  return nullptr;
}

}  // namespace

namespace {

// "line L, column C" of a byte offset in `text`.
std::string LineAndColumn(std::string_view text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The first place where lists and objects nest deeper than `maxDepth`, or npos. Strings are
// skipped, so brackets inside them do not count; malformed text is left to the parser.
size_t TooDeep(std::string_view text, int maxDepth) {
  // With a limit of 1, "[[1]]" gives offset 1, where the second bracket raises the depth to 2.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// Builds the Value tree straight from the parser's events, without recursion. A repeated key
// keeps its first place and takes the later value, as the library's own tree does.
class ValueBuilder final : public nlohmann::json_sax<Json> {
 public:
  // Holds the text as a view and the root by reference, so both must outlive the builder.
  ValueBuilder(std::string_view text, Value& root) : text_(text), root_(root) {}

  bool null() override { return Put(Value()); }
  bool boolean(bool b) override { return Put(Value(b)); }
  bool number_integer(number_integer_t i) override { return Put(Value(static_cast<std::int64_t>(i))); }
  // The parser reports integers without a minus sign here, so ordinary positive numbers take this
  // path too and become Int when they fit.
  bool number_unsigned(number_unsigned_t u) override {
    // Beyond int64 the number is kept as a double, as JSON readers commonly do.
    if (u > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
      return Put(Value(static_cast<double>(u)));
    return Put(Value(static_cast<std::int64_t>(u)));
  }
  bool number_float(number_float_t f, const string_t&) override { return Put(Value(f)); }
  bool string(string_t& s) override { return Put(Value(std::move(s))); }
  bool binary(binary_t&) override { return Put(Value()); }
  bool start_object(std::size_t) override { return Open(Value::MakeMap()); }
  // Finds or adds the key and points the frame's slot at its value. In {"a":1,"b":2,"a":3} the
  // third key finds position 0, so 3 replaces 1 and the order stays a, b.
  bool key(string_t& k) override {
    Frame& f = stack_.back();
    Value::Map& map = f.container->AsMap();
    // Small maps are scanned; from 32 entries on a hash index takes over, so a large object does
    // not cost a full scan for each key. It holds positions, which stay right when the map's
    // storage moves.
    if (f.index == nullptr && map.size() >= 32) {
      f.index = std::make_unique<std::unordered_map<std::string, size_t>>();
      for (size_t i = 0; i < map.size(); ++i) f.index->emplace(map[i].first, i);
    }
    size_t at = map.size();
    if (f.index != nullptr) {
      // For a new key this records the position that the append below will fill; for a known key
      // it leaves the index alone and gives the old position.
      auto [it, added] = f.index->emplace(k, map.size());
      at = it->second;
    } else {
      for (size_t i = 0; i < map.size() && at == map.size(); ++i)
        if (map[i].first == k) at = i;
    }
    if (at == map.size()) map.emplace_back(std::move(k), Value());
    f.slot = &map[at].second;
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Value::MakeList()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& e) override {
    if (e.id == 406) {
      // A number beyond a double ("1e400"): where it starts, and what it is.
      const size_t start = position >= token.size() ? position - token.size() : 0;
      error_ = "parse error at " + LineAndColumn(text_, start) + ": the number " + token +
               " is beyond the range of numbers (about 1.8e308 either way)";
      return false;
    }
    // The library's message carries "at line L, column C".
    error_ = e.what();
    // Drops the library's bracketed exception name in front of the message.
    if (auto pos = error_.find("parse error"); pos != std::string::npos) error_ = error_.substr(pos);
    return false;
  }

  const std::string& Error() const { return error_; }

 private:
  // One list or object still being read. The index stays null until an object has 32 entries.
  struct Frame {
    Value* container;
    Value* slot = nullptr;  // an object's value for the key just read
    std::unique_ptr<std::unordered_map<std::string, size_t>> index;
  };

  // Where the next value goes: the root, the list on top, or the key just read.
  Value* Next() {
    if (stack_.empty()) return &root_;
    Frame& f = stack_.back();
    if (f.container->IsList()) {
      // Growing the list may move its items, but no frame points into them then: a nested
      // container's frame is popped before the next item comes.
      f.container->AsList().emplace_back();
      return &f.container->AsList().back();
    }
    return f.slot;
  }
  bool Put(Value v) {
    Value* at = Next();
    if (at == nullptr) return false;
    *at = std::move(v);
    return true;
  }
  // Puts the empty container in its place first and then pushes a pointer to that place, so its
  // contents are never copied upwards when it closes.
  bool Open(Value v) {
    Value* at = Next();
    if (at == nullptr) return false;
    *at = std::move(v);
    stack_.push_back({at, nullptr, nullptr});
    return true;
  }
  bool Close() {
    if (stack_.empty()) return false;
    stack_.pop_back();
    return true;
  }

  std::string_view text_;
  Value& root_;
  std::vector<Frame> stack_;
  std::string error_;
};

}  // namespace

// The depth check comes before parsing because other work on the tree, such as ToJsonTree and
// NestingDepth, recurses once per level.
bool ParseJson(std::string_view text, Value& out, std::string& error, int maxDepth, bool* beyondLimits) {
  if (beyondLimits != nullptr) *beyondLimits = false;
  if (const size_t deep = TooDeep(text, maxDepth); deep != std::string_view::npos) {
    error = "parse error at " + LineAndColumn(text, deep) + ": lists and objects nest deeper than " +
            std::to_string(maxDepth) + " levels";
    if (beyondLimits != nullptr) *beyondLimits = true;
    return false;
  }
  // Parsed into a local tree, so a failure leaves the caller's value as it was.
  Value root;
  ValueBuilder builder(text, root);
  if (!Json::sax_parse(text.begin(), text.end(), &builder) || !builder.Error().empty()) {
    error = builder.Error().empty() ? "parse error: malformed JSON" : builder.Error();
    // Matches the wording that parse_error gives to an oversized number; changing one text means
    // changing the other.
    if (beyondLimits != nullptr) *beyondLimits = error.find("is beyond the range") != std::string::npos;
    return false;
  }
  out = std::move(root);
  return true;
}

// An empty list counts 1. For {"a": [1, 2]} the numbers give 0, the list 1 and the map 2, the same
// count TooDeep uses.
int NestingDepth(const Value& value) {
  int deepest = 0;
  if (value.IsList())
    for (const auto& item : value.AsList()) deepest = std::max(deepest, NestingDepth(item));
  else if (value.IsMap())
    for (const auto& [key, item] : value.AsMap()) deepest = std::max(deepest, NestingDepth(item));
  else
    return 0;
  return deepest + 1;
}

// Invalid UTF-8 in a string is written as the replacement character instead of throwing, and other
// non-ASCII text is written unescaped.
std::string ToJson(const Value& value, int indent) {
  return ToJsonTree(value).dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace engine
