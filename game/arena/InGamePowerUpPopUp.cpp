/*
 * Hides the label popUpTime after each activation; CallLater finds the method by name, so its
 * string must match the operation registered here.
 */
#include "game/arena/InGamePowerUpPopUp.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace game {

BACKLINE_COMPONENT(InGamePowerUpPopUp) {
  type.Field("popUpTime", &InGamePowerUpPopUp::popUpTime);
  type.Operation("DeactivatePopUp", &InGamePowerUpPopUp::DeactivatePopUp);
}

void InGamePowerUpPopUp::OnActivate() {
  CallLater("DeactivatePopUp", popUpTime);
}

void InGamePowerUpPopUp::DeactivatePopUp() {
  Object().SetActive(false);
}

}  // namespace game
