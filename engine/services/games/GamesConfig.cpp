
#include "engine/core/Files.h"
#include <set>

#include "engine/core/Value.h"
#include "engine/services/games/GameService.h"

namespace engine {

const char* SignInStatusName(SignInStatus status) {
  switch (status) {
    case SignInStatus::Success:
      return "Success";
    case SignInStatus::Canceled:
      return "Canceled";
    case SignInStatus::Failed:
      return "Failed";
    case SignInStatus::UiSignInRequired:
      return "UiSignInRequired";
    case SignInStatus::AlreadyInProgress:
      return "AlreadyInProgress";
    case SignInStatus::NotInitialized:
      return "NotInitialized";
  }
  return "Failed";
}

const std::string& GamesConfig::IdOf(std::string_view name) const {
  static const std::string none;
  for (const auto* list : {&leaderboards, &achievements})
    for (const GameEntry& e : *list)
      if (e.name == name) return e.id;
  return none;
}

const GameEntry* GamesConfig::FindLeaderboard(std::string_view id) const {
  for (const GameEntry& e : leaderboards)
    if (e.id == id) return &e;
  return nullptr;
}

const GameEntry* GamesConfig::FindAchievement(std::string_view id) const {
  for (const GameEntry& e : achievements)
    if (e.id == id) return &e;
  return nullptr;
}

bool GamesConfig::Load(const std::string& path, GamesConfig& out, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text, error)) return false;
  return Parse(text, path, out, error);
}

bool GamesConfig::Parse(std::string_view json, const std::string& where, GamesConfig& out,
                        std::string& error) {
  auto fail = [&](const std::string& what) {
    error = where + ": " + what;
    return false;
  };
  Value root;
  std::string parseError;
  if (!ParseJson(json, root, parseError)) return fail(parseError);
  if (!root.IsMap()) return fail(std::string("expects a map, not ") + root.KindName());
  for (const auto& [key, unused] : root.AsMap())
    if (key != "leaderboards" && key != "achievements") return fail("unknown entry \"" + key + "\"");

  GamesConfig config;
  std::set<std::string> names, ids;
  for (auto [listName, target] :
       {std::pair{"leaderboards", &config.leaderboards}, {"achievements", &config.achievements}}) {
    const Value* list = root.Find(listName);
    if (list == nullptr) continue;
    if (!list->IsList()) return fail(std::string("\"") + listName + "\" expects a list");
    for (size_t i = 0; i < list->Size(); ++i) {
      const Value& entry = list->AsList()[i];
      std::string at = std::string(listName) + "[" + std::to_string(i) + "]";
      if (!entry.IsMap()) return fail(at + ": expects a map");
      GameEntry e;
      for (const auto& [key, value] : entry.AsMap()) {
        std::string* slot = key == "name"          ? &e.name
                            : key == "id"          ? &e.id
                            : key == "title"       ? &e.title
                            : key == "description" ? &e.description
                                                   : nullptr;
        if (slot == nullptr) return fail(at + ": unknown entry \"" + key + "\"");
        if (!value.IsString()) return fail(at + ": \"" + key + "\" expects a text");
        *slot = value.AsString();
      }
      if (e.name.empty()) return fail(at + ": \"name\" is missing");
      if (e.id.empty()) return fail(at + ": \"id\" is missing");
      if (!names.insert(e.name).second) return fail(at + ": the name \"" + e.name + "\" is used twice");
      if (!ids.insert(e.id).second) return fail(at + ": the id of \"" + e.name + "\" is another entry's");
      if (e.title.empty()) e.title = e.name;
      target->push_back(std::move(e));
    }
  }
  out = std::move(config);
  return true;
}

}  // namespace engine
