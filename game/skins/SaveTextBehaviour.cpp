/*
 * Activating the object schedules Disable by its registered name, enableTime later; Disable then
 * switches off the whole object, not just this component.
 */
#include "game/skins/SaveTextBehaviour.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace game {

BACKLINE_COMPONENT(SaveTextBehaviour) {
  type.Field("enableTime", &SaveTextBehaviour::enableTime).AtLeast(0);
  type.Operation("Disable", &SaveTextBehaviour::Disable);
}

void SaveTextBehaviour::OnActivate() {
  CallLater("Disable", enableTime);
}

void SaveTextBehaviour::Disable() {
  Object().SetActive(false);
}

}  // namespace game
