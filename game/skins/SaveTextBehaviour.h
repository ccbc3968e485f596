#pragma once
// The skins scene's saved notice: each time it is shown it hides itself enableTime seconds of
// game time later (a delayed call, Disable).

#include "engine/core/Component.h"

namespace game {

class SaveTextBehaviour : public engine::Component {
 public:
  float enableTime = 1.5f;

  void OnActivate() override;
  void Disable();
};

}  // namespace game
