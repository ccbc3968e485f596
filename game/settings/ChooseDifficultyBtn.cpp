/*
 * Turns a counted release on the button into a stored difficulty, then hides the chooser panel if
 * one is set.
 */
#include "game/settings/ChooseDifficultyBtn.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/menus/PointerUpFunc.h"
#include "game/settings/DifficultyText.h"

namespace game {

BACKLINE_COMPONENT(ChooseDifficultyBtn) {
  type.Field("buttonDifficulty", &ChooseDifficultyBtn::buttonDifficulty);
  type.Field("chooseDifficultyGO", &ChooseDifficultyBtn::chooseDifficultyGO);
}

void ChooseDifficultyBtn::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  // The enum argument picks the overload that stores without an index check and logs "(indirect)".
  DifficultyText::ChangeDifficulty(GetEngine(), buttonDifficulty);
  if (engine::SceneObject* panel = chooseDifficultyGO.Get()) panel->SetActive(false);
}

}  // namespace game
