/*
 * Hides one settings panel when a release passes the shared button test; with no panel set, such a
 * release changes nothing.
 */
#include "game/settings/CloseSettingsBtn.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/menus/PointerUpFunc.h"

namespace game {

BACKLINE_COMPONENT(CloseSettingsBtn) {
  type.Field("settingsContainer", &CloseSettingsBtn::settingsContainer);
}

void CloseSettingsBtn::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  if (engine::SceneObject* panel = settingsContainer.Get()) panel->SetActive(false);
}

}  // namespace game
