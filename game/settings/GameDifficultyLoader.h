#pragma once
// Turns the stored difficulty into the spawn director's exponent when an arena starts: the
// stage target grows as 3 + callNumber^spawnRate x 0.05 (SpawnManager), and each difficulty
// has its own exponent. "Difficulty" holds a SelectedDifficulty value (0 Normal, 1 Hard,
// 2 Impossible); a missing key gives the Normal rate and stores 0, a value outside 0 to 2 is
// clamped with a warning (ClampStoredIndex) and left as it is in the store.
//
//   {"type": "GameDifficultyLoader", "fields": {"spawnManager": "GameManager",
//     "normalSpawnRate": 1, "hardSpawnRate": 1.2, "impossibleSpawnRate": 1.4}}
//
// The director first reads spawnRate at its first schedule tick, so the two may start in
// either order.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/arena/SpawnManager.h"

namespace game {

class GameDifficultyLoader : public engine::Component {
 public:
  engine::Handle<SpawnManager> spawnManager;
  float normalSpawnRate = 1;
  float hardSpawnRate = 1;
  float impossibleSpawnRate = 1;
  // [normal, hard, impossible], by SelectedDifficulty value; made at creation.
  std::vector<float> spawnRates;

  void OnCreate() override;
  void OnSceneStart() override;
};

}  // namespace game
