#pragma once
// A small range for the power-up boxes, built from the game's own templates: the player with
// the weapon holder and the WeaponManager, the game manager (spawn director, ledger,
// progression, interface sounds), the arena interface with the shared pop-up label, and a
// pool of boxes waiting at the director's power-up spawn point, level with the crosshair
// ray 8 m ahead. The World of the arsenal tests drives it.

#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "game/arena/InGamePowerUpPopUp.h"
#include "game/arena/PowerUpHitReg.h"
#include "game/arena/PowerUpMove.h"
#include "game/arena/SpawnManager.h"
#include "game/progression/WealthManager.h"
#include "tests/game_powerups/World.h"

namespace powerup_test {

inline constexpr const char* kSpawnPoint = "[0, 1.65, 8]";
inline constexpr float kPopUpTime = 2;

struct RangeOptions {
  int boxes = 1;
  float minWait = 20, maxWait = 20;  // the director's power-up period
  // 'Path:Component.field=value' assignments applied before the creation steps, as --set does.
  std::vector<std::string> set;
};

// "PowerUps/PowerUp (1)", ...
std::string BoxPath(int index);
std::string RangeText(const RangeOptions& options);
bool LoadRange(World& world, const RangeOptions& options = {});

// Lookups in a loaded range.
game::SpawnManager& Director(World& world);
game::WealthManager& Ledger(World& world);
game::PowerUpHitReg& HitOf(World& world, int index = 1);
engine::SceneObject& PopUp(World& world);
std::string PopUpText(World& world);

// How many times an object stands in a list.
int CountIn(const game::SpawnManager::ObjectList& list, const engine::SceneObject* object);

}  // namespace powerup_test
