/*
 * Turns key actions into calls on the interface's own buttons once a frame, so a key and a finger
 * end in the same code. Handles are resolved at each use, and a key whose button is missing does
 * nothing.
 */
#include "game/arsenal/ArsenalKeys.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/input/KeyActions.h"
#include "engine/ui/Controls.h"
#include "game/arsenal/FireButton.h"
#include "game/progression/EndOfRunButtons.h"

namespace game {

BACKLINE_COMPONENT(ArsenalKeys) {
  type.Field("fireButton", &ArsenalKeys::fireButton);
  type.Field("reloadButton", &ArsenalKeys::reloadButton);
  type.Field("cycleLeftButton", &ArsenalKeys::cycleLeftButton);
  type.Field("cycleRightButton", &ArsenalKeys::cycleRightButton);
  type.Field("settingsButton", &ArsenalKeys::settingsButton);
  type.Field("closeSettingsButton", &ArsenalKeys::closeSettingsButton);
}

namespace {
void ClickOn(const engine::Handle<engine::Button>& button) {
  if (engine::Button* b = button.Get()) b->Click();
}
}  // namespace

void ArsenalKeys::OnFrame() {
  // The window installs its key table once the scene is running, so it is asked for here.
  const auto* keys = GetEngine().Service<engine::KeyActions>();
  if (keys == nullptr) return;
  if (FireButton* fire = fireButton.Get()) {
    // Two separate tests, press first: a tap that starts and ends within one frame still counts as
    // a press and leaves the button released.
    if (keys->Pressed("Fire")) fire->Hold();
    if (keys->Released("Fire")) fire->Release();
  }
  if (keys->Pressed("Reload")) ClickOn(reloadButton);
  if (keys->Pressed("PreviousWeapon")) ClickOn(cycleLeftButton);
  if (keys->Pressed("NextWeapon")) ClickOn(cycleRightButton);
  if (keys->Pressed("Settings")) {
    InGameSettingBtn* open = settingsButton.Get();
    InGameCloseSettings* close = closeSettingsButton.Get();
    // An active close button means the settings are open. The else keeps one key press from
    // closing and reopening them.
    if (close != nullptr && close->ActiveAndEnabled())
      close->CloseSettings();
    else if (open != nullptr)
      open->OpenSettings();
  }
}

}  // namespace game
