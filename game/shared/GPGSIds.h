#pragma once
// The game-service identifiers: one per leaderboard and achievement. Their values are
// assigned by the game service; they are configuration, read from the service's own file
// (content/services/games.json, keyed by the names below), never written in code.

#include <array>
#include <string>
#include <string_view>

namespace engine {
class Engine;
struct GamesConfig;
}  // namespace engine

namespace game {

struct GPGSIds {
  std::string leaderboard_points_world_records;   // run points
  std::string achievement_gettin_the_hang_of_it;  // run points of at least 100
  std::string achievement_novice_survivor;        // ... 1000
  std::string achievement_experienced_slayer;     // ... 5000
  std::string achievement_one_man_army;           // ... 10000
  std::string achievement_richie_rich;            // progress from the stored points total
  std::string achievement_adventurer;             // the second map unlocked
  std::string achievement_og_slayer;              // declared; reported by nothing

  static constexpr std::array<std::string_view, 8> kNames = {
      "leaderboard_points_world_records", "achievement_gettin_the_hang_of_it",
      "achievement_novice_survivor",      "achievement_experienced_slayer",
      "achievement_one_man_army",         "achievement_richie_rich",
      "achievement_adventurer",           "achievement_og_slayer"};

  // The identifier held under one of kNames ("" for another name).
  const std::string& ByName(std::string_view name) const;

  // Fills every identifier from the configuration. False, with the names the configuration
  // lacks, when any is missing; those stay empty and their reports are refused by the service.
  static bool FromConfig(const engine::GamesConfig& config, GPGSIds& out, std::string& error);
  // The identifiers of the engine's game service; empty ones, with an error in the log,
  // when the engine has no game service or its configuration lacks some.
  static GPGSIds Resolve(engine::Engine& engine);
};

}  // namespace game
