#pragma once
// The sensitivity slider of the in-run settings panel: as SensSliderSettings, and when the
// finger is lifted the player's look reads the stored sensitivity again, so the next swipes
// turn the view at the new speed; it logs "saved Sensitivity as 4.74 IN GAME".
//
//   {"type": "InGameSliderSens", "fields": {"sliderValueTxt": "...", "player": "/Player"}}

#include "engine/core/Handle.h"
#include "game/settings/SensSliderSettings.h"

namespace engine {
class SceneObject;
}

namespace game {

class PlayerLook;

class InGameSliderSens : public SensSliderSettings {
 public:
  engine::Handle<engine::SceneObject> player;  // the object with the PlayerLook

  void OnCreate() override;
  void OnRelease(const engine::PointerEvent& event) override;

 private:
  engine::Handle<PlayerLook> playerLook;
};

}  // namespace game
