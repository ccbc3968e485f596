/*
 * Reads the leaderboard and achievement lists from JSON and looks entries up by constant name or
 * by identifier. Load hands the file's text to Parse, which fills a configuration of its own and
 * passes it on only when both lists were read without an error, so a failure leaves the caller's
 * object as it was. Lookups walk the lists in order and stop at the first match.
 */
#include <set>

#include "engine/core/Files.h"
#include "engine/core/JsonReader.h"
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
  // Reached only by a value without a case, such as a status added to the enum and not here.
  return "Failed";
}

const std::string& GamesConfig::IdOf(std::string_view name) const {
  // Static, because the function returns a reference that has to stay valid after the call.
  static const std::string none;
  for (const auto* list : {&leaderboards, &achievements})
    for (const GameEntry& e : *list)
      if (e.name == name) return e.id;
  return none;
}

// The pointer goes into the vector and is good only until the list changes, as when Parse fills
// this object again.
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
  Value root;
  if (!JsonReader::Parse(json, where, root, error)) return false;
  JsonReader r(root, where, error);
  if (!r.Keys({"leaderboards", "achievements"}, "a game-service configuration")) return false;

  GamesConfig config;
  // Shared by both lists: an achievement may not reuse a leaderboard's name, since IdOf searches
  // the two together.
  std::set<std::string> names, ids;
  for (auto [listName, target] :
       {std::pair{"leaderboards", &config.leaderboards}, {"achievements", &config.achievements}}) {
    const bool read = r[listName].EachItem([&](const JsonReader& at) {
      GameEntry e;
      if (!at.Keys({"name", "id", "title", "description"}, "an entry") || !at["name"].Text(e.name) ||
          !at["id"].Text(e.id) || !at["title"].Optional(e.title) ||
          !at["description"].Optional(e.description))
        return false;
      if (!names.insert(e.name).second) return at.Fail("the name \"" + e.name + "\" is used twice");
      if (!ids.insert(e.id).second) return at.Fail("the id of \"" + e.name + "\" is another entry's");
      if (e.title.empty()) e.title = e.name;
      target->push_back(std::move(e));
      return true;
    });
    if (!read) return false;
  }
  out = std::move(config);
  return true;
}

}  // namespace engine
