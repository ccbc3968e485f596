/*
 * Converts references between the struct and their scene-file forms. Read turns a reference into a
 * Value; Write accepts null, text or a map, leaving text to ParseLocalizedString. A failed
 * conversion leaves the output reference unchanged.
 */
#include "engine/l10n/LocalizedString.h"

namespace engine {

std::string LocalizedString::ToText() const {
  if (IsEmpty()) return {};
  return table + "/" + key;
}

bool ParseLocalizedString(std::string_view text, LocalizedString& out, std::string& error) {
  size_t slash = text.find('/');
  // "Game/menu/start" gives table "Game" and key "menu/start"; "/start" (slash at 0) and "Game/"
  // (4 + 1 equals the size) are refused.
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == text.size()) {
    error = "expects \"table/key\", not \"" + std::string(text) + "\"";
    return false;
  }
  out.table = std::string(text.substr(0, slash));
  out.key = std::string(text.substr(slash + 1));
  return true;
}

Value FieldCodec<LocalizedString>::Read(const LocalizedString& v) {
  if (v.IsEmpty()) return Value();
  return Value(v.ToText());
}

bool FieldCodec<LocalizedString>::Write(LocalizedString& out, const Value& v, FieldContext&,
                                        std::string& err) {
  if (v.IsNull()) {
    out = {};
    return true;
  }
  if (v.IsString()) return ParseLocalizedString(v.AsString(), out, err);
  if (!v.IsMap()) {
    err = std::string("expects \"table/key\" or {\"table\": ..., \"key\": ...}, not ") + v.KindName();
    return false;
  }
  // Collected apart from `out`, so an error in a later entry cannot leave half a reference.
  LocalizedString parsed;
  for (const auto& [name, item] : v.AsMap()) {
    std::string* slot = name == "table" ? &parsed.table : name == "key" ? &parsed.key : nullptr;
    if (slot == nullptr) {
      err = "has no entry \"" + name + "\" (only \"table\" and \"key\")";
      return false;
    }
    if (!item.IsString() || item.AsString().empty()) {
      err = "\"" + name + "\" expects a non-empty text";
      return false;
    }
    *slot = item.AsString();
  }
  // Empty values were refused above, so an empty part means its entry is absent.
  if (parsed.table.empty() || parsed.key.empty()) {
    err = parsed.table.empty() ? "\"table\" is missing" : "\"key\" is missing";
    return false;
  }
  out = std::move(parsed);
  return true;
}

}  // namespace engine
