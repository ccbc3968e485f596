/*
 * Activates the assigned panel when PointerUpFunc accepts the release for this object; if the
 * handle yields no object, the release has no effect.
 */
#include "game/settings/OpenDifficultyBtn.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/menus/PointerUpFunc.h"

namespace game {

BACKLINE_COMPONENT(OpenDifficultyBtn) {
  type.Field("chooseDifficultyGO", &OpenDifficultyBtn::chooseDifficultyGO);
}

void OpenDifficultyBtn::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  if (engine::SceneObject* panel = chooseDifficultyGO.Get()) panel->SetActive(true);
}

}  // namespace game
