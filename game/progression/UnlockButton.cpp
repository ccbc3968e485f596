/*
 * Turns a valid release on the unlock button into a weapon unlock or an ammo refill, then resets
 * the progression.
 */
#include "game/progression/UnlockButton.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/menus/PointerUpFunc.h"
#include "game/progression/ProgressionManager.h"
#include "game/shared/IWeaponUnlocks.h"

namespace game {

BACKLINE_COMPONENT(UnlockButton) {
  type.Field("player", &UnlockButton::player);
  type.Field("gameManager", &UnlockButton::gameManager);
}

void UnlockButton::OnCreate() {
  if (engine::SceneObject* o = player.Get()) weaponManager = o->FindComponent<IWeaponUnlocks>();
  if (engine::SceneObject* o = gameManager.Get()) progressionManager = o->FindComponent<ProgressionManager>();
}

void UnlockButton::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  if (progressionManager == nullptr || weaponManager == nullptr || progressionManager->btnBlocked) return;
  // The flag is read before DisableUnlockButton, which may set it: the use that sets it still
  // unlocks a gun, and the next one refills.
  if (progressionManager->isDoneUnlockingWeapons) {
    weaponManager->MaxAmmo();
  } else {
    weaponManager->UnlockNextWeapon();
    // The unlock must come first, so that count minus one is the index of the newest gun.
    weaponManager->ChangeWeaponInHands(weaponManager->UnlockedCount() - 1);
  }
  progressionManager->DisableUnlockButton();
}

}  // namespace game
