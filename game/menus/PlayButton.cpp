/*
 * Loads the scene named after the selected map when a release passes PointerUpOnButton; the
 * selection is a public field that the map arrows change beforehand.
 */
#include "game/menus/PlayButton.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Controls.h"
#include "game/menus/PointerUpFunc.h"

namespace game {

BACKLINE_COMPONENT(PlayButton) {
  type.Field("currentSelectedMap", &PlayButton::currentSelectedMap);
}

void PlayButton::OnCreate() {
  // OnRelease does not read this pointer, so a missing Button is logged and shows up only as null
  // from Control().
  m_Button = Object().FindComponent<engine::Button>();
  if (m_Button == nullptr)
    engine::Log::Main().Error(Object().Path() + ": PlayButton needs a Button on the same object");
}

void PlayButton::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  // An unknown scene is logged by the engine and the menu stays.
  GetEngine().LoadScene(NameOf(currentSelectedMap));
}

}  // namespace game
