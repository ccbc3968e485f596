#pragma once
// The pop-up label that names a box's reward, shared by every box of the arena. Each time it
// is shown it hides popUpTime seconds of game time later; a reward while it shows only
// replaces its text, so it still hides popUpTime after it was first shown.

#include "engine/core/Component.h"

namespace game {

class InGamePowerUpPopUp : public engine::Component {
 public:
  float popUpTime = 2;  // how long the label shows

  void OnActivate() override;
  // Run by name popUpTime after the label was shown.
  void DeactivatePopUp();
};

}  // namespace game
