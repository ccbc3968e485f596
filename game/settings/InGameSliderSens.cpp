/*
 * Adds a live effect to the shared sensitivity slider: lifting the finger stores the value and
 * makes the player's look take it up at once.
 */
#include "game/settings/InGameSliderSens.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Controls.h"
#include "game/player/PlayerLook.h"
#include "game/settings/PrefKeys.h"

namespace game {

BACKLINE_COMPONENT(InGameSliderSens) {
  // Registers the base's fields for this type too, so scene files can set them here.
  type.Base<SensSliderSettings>();
  type.Field("player", &InGameSliderSens::player);
}

void InGameSliderSens::OnCreate() {
  engine::SceneObject* p = player.Get();
  playerLook = engine::Handle<PlayerLook>(p != nullptr ? p->FindComponent<PlayerLook>() : nullptr);
  if (!playerLook)
    engine::Log::Main().Error(Object().Path() +
                              ": InGameSliderSens.player has no PlayerLook; the view keeps its speed");
}

void InGameSliderSens::OnRelease(const engine::PointerEvent&) {
  if (sensSlider == nullptr) return;
  // Storing must come first, because UpdateLookSpeed reads the stored value.
  const float stored = StoreSensitivity();
  if (PlayerLook* look = playerLook.Get()) look->UpdateLookSpeed();
  engine::Log::Main().Plain("saved " + std::string(SettingKey(SettingsType::Sensitivity)) + " as " +
                            DecimalText(stored) + " IN GAME");
}

}  // namespace game
