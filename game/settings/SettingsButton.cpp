/*
 * Activates the assigned settings panel when PointerUpFunc accepts the release for this object; if
 * the handle yields no object, the release has no effect.
 */
#include "game/settings/SettingsButton.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/menus/PointerUpFunc.h"

namespace game {

BACKLINE_COMPONENT(SettingsButton) {
  type.Field("settingsContainer", &SettingsButton::settingsContainer);
}

void SettingsButton::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  if (engine::SceneObject* panel = settingsContainer.Get()) panel->SetActive(true);
}

}  // namespace game
