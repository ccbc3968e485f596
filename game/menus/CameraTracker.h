#pragma once
// The main menu camera's place along the map carousel, shared by both arrows: its x and
// whether a glide is under way (an arrow pressed meanwhile changes no selection).

#include "engine/core/Component.h"

namespace game {

class CameraTracker : public engine::Component {
 public:
  float currentCamPosition = 0;
  bool isMoving = false;
};

}  // namespace game
