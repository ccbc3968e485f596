#pragma once
// A small tree of plain values (null, bool, number, text, list, map): what scene files,
// the state dump and --set exchange with the component registry. Kept apart from any
// JSON library so that component code does not pull one in.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Value {
 public:
  enum class Kind { Null, Bool, Int, Float, String, List, Map };
  using List = std::vector<Value>;
  using Map = std::vector<std::pair<std::string, Value>>;  // keeps the written order

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : kind_(Kind::Bool), int_(b ? 1 : 0) {}
  Value(int i) : kind_(Kind::Int), int_(i) {}
  Value(std::int64_t i) : kind_(Kind::Int), int_(i) {}
  Value(std::uint64_t i) : kind_(Kind::Int), int_(static_cast<std::int64_t>(i)) {}
  Value(float f) : kind_(Kind::Float), float_(f) {}
  Value(double f) : kind_(Kind::Float), float_(f) {}
  Value(const char* s) : kind_(Kind::String), string_(s) {}
  Value(std::string s) : kind_(Kind::String), string_(std::move(s)) {}
  Value(std::string_view s) : kind_(Kind::String), string_(s) {}
  static Value MakeList(List items = {});
  static Value MakeMap();

  Kind GetKind() const { return kind_; }
  const char* KindName() const;
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsBool() const { return kind_ == Kind::Bool; }
  bool IsNumber() const { return kind_ == Kind::Int || kind_ == Kind::Float; }
  bool IsInt() const { return kind_ == Kind::Int; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsList() const { return kind_ == Kind::List; }
  bool IsMap() const { return kind_ == Kind::Map; }

  bool AsBool() const { return int_ != 0; }
  std::int64_t AsInt() const { return kind_ == Kind::Float ? static_cast<std::int64_t>(float_) : int_; }
  double AsDouble() const { return kind_ == Kind::Int ? static_cast<double>(int_) : float_; }
  const std::string& AsString() const { return string_; }
  const List& AsList() const { return list_; }
  List& AsList() { return list_; }
  const Map& AsMap() const { return map_; }
  Map& AsMap() { return map_; }

  // Map access; Find gives nullptr for a missing key or a non-map value.
  const Value* Find(std::string_view key) const;
  Value* Find(std::string_view key);
  Value& operator[](std::string_view key);  // turns a null into a map
  void Push(Value v);                       // turns a null into a list
  size_t Size() const { return kind_ == Kind::List ? list_.size() : map_.size(); }

  friend bool operator==(const Value& a, const Value& b);

 private:
  Kind kind_ = Kind::Null;
  std::int64_t int_ = 0;
  double float_ = 0;
  std::string string_;
  List list_;
  Map map_;
};

// JSON text <-> Value (implemented on the JSON library in one place).
// ParseJson gives false and a message with line and column when the text is malformed, holds
// a number beyond a double ("1e400") or nests lists and objects deeper than `maxDepth`;
// `beyondLimits` (when given) tells those last two from plain syntax errors.
constexpr int kMaxFileDepth = 1000;  // data files: deep enough for any hierarchy of objects
constexpr int kMaxValueDepth = 64;   // one field's value (--set, a scene file's field)
bool ParseJson(std::string_view text, Value& out, std::string& error, int maxDepth = kMaxFileDepth,
               bool* beyondLimits = nullptr);
// How deeply lists and objects nest in `value` (a number or a string: 0).
int NestingDepth(const Value& value);
std::string ToJson(const Value& value, int indent = 2);

}  // namespace engine
