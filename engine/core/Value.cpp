#include "engine/core/Value.h"

#include <nlohmann/json.hpp>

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

Value* Value::Find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Value*>(this)->Find(key));
}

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

bool operator==(const Value& a, const Value& b) {
  if (a.IsNumber() && b.IsNumber()) {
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

Value FromJson(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return Value();
    case Json::value_t::boolean: return Value(j.get<bool>());
    case Json::value_t::number_integer: return Value(j.get<std::int64_t>());
    case Json::value_t::number_unsigned: return Value(j.get<std::uint64_t>());
    case Json::value_t::number_float: return Value(j.get<double>());
    case Json::value_t::string: return Value(j.get<std::string>());
    case Json::value_t::array: {
      Value v = Value::MakeList();
      for (const auto& item : j) v.Push(FromJson(item));
      return v;
    }
    case Json::value_t::object: {
      Value v = Value::MakeMap();
      for (auto it = j.begin(); it != j.end(); ++it) v.AsMap().emplace_back(it.key(), FromJson(it.value()));
      return v;
    }
    default: return Value();
  }
}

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

bool ParseJson(std::string_view text, Value& out, std::string& error) {
  try {
    out = FromJson(Json::parse(text.begin(), text.end()));
    return true;
  } catch (const Json::parse_error& e) {
    // The library's message carries "at line L, column C".
    error = e.what();
    auto pos = error.find("parse error");
    if (pos != std::string::npos) error = error.substr(pos);
    return false;
  }
}

std::string ToJson(const Value& value, int indent) {
  return ToJsonTree(value).dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace engine
