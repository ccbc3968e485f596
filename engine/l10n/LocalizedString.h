#pragma once
// A reference to one localized text: a table name and a key in it. Scene files write it as
// {"table": "Game", "key": "replenish_ammo"} or as "Game/replenish_ammo"; null is the empty
// reference.

#include <string>
#include <string_view>

#include "engine/core/FieldCodec.h"

namespace engine {

struct LocalizedString {
  std::string table;
  std::string key;

  bool IsEmpty() const { return table.empty() && key.empty(); }
  // "table/key"; empty for the empty reference.
  std::string ToText() const;
  friend bool operator==(const LocalizedString&, const LocalizedString&) = default;
};

// Parses "table/key" (split at the first '/'); false with a message when either part is empty.
bool ParseLocalizedString(std::string_view text, LocalizedString& out, std::string& error);

template <>
struct FieldCodec<LocalizedString> {
  static const char* TypeName() { return "localized string"; }
  static Value Read(const LocalizedString& v);
  static bool Write(LocalizedString& out, const Value& v, FieldContext& ctx, std::string& err);
};

}  // namespace engine
