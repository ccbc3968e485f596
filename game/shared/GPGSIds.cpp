/*
 * Copies the game service's identifiers from its configuration into a GPGSIds and looks them up by
 * name. kMembers pairs each entry of kNames with the member at the same index, so ByName and
 * FromConfig use one index for both tables. Resolve fetches the service, runs FromConfig, logs its
 * error and returns whatever identifiers were found.
 */
#include "game/shared/GPGSIds.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/services/games/GameService.h"

namespace game {

namespace {

// The members in the order of GPGSIds::kNames.
constexpr std::string GPGSIds::*kMembers[] = {
    &GPGSIds::leaderboard_points_world_records, &GPGSIds::achievement_gettin_the_hang_of_it,
    &GPGSIds::achievement_novice_survivor,      &GPGSIds::achievement_experienced_slayer,
    &GPGSIds::achievement_one_man_army,         &GPGSIds::achievement_richie_rich,
    &GPGSIds::achievement_adventurer,           &GPGSIds::achievement_og_slayer};
// Compares only the lengths: a swapped pair still compiles and puts an identifier in the wrong
// member, so both lists must be edited together.
static_assert(std::size(kMembers) == GPGSIds::kNames.size());

}  // namespace

const std::string& GPGSIds::ByName(std::string_view name) const {
  static const std::string none;
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return this->*kMembers[i];
  return none;
}

bool GPGSIds::FromConfig(const engine::GamesConfig& config, GPGSIds& out, std::string& error) {
  out = GPGSIds();
  std::string missing;
  // Carries on past a missing identifier, so the error names each one and the others are still
  // filled.
  for (size_t i = 0; i < kNames.size(); ++i) {
    const std::string& id = config.IdOf(kNames[i]);
    if (id.empty()) missing += (missing.empty() ? "" : ", ") + std::string(kNames[i]);
    out.*kMembers[i] = id;
  }
  if (missing.empty()) return true;
  error = "the game-services configuration has no identifier for " + missing;
  return false;
}

GPGSIds GPGSIds::Resolve(engine::Engine& engine) {
  GPGSIds ids;
  auto* games = engine.Service<engine::GameService>();
  if (games == nullptr) {
    engine::Log::Main().Error(
        "GPGSIds: no game service is installed; leaderboard and achievement reports are dropped");
    return ids;
  }
  std::string error;
  if (!FromConfig(games->Config(), ids, error)) engine::Log::Main().Error("GPGSIds: " + error);
  return ids;
}

}  // namespace game
