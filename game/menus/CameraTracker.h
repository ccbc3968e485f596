#pragma once
// The main menu camera's place along the map carousel, shared by both arrows: its x and
// whether a glide is under way (an arrow pressed meanwhile changes no selection).

#include "engine/core/Component.h"

namespace game {

class CameraTracker : public engine::Component {
 public:
  float currentCamPosition = 0;
  bool isMoving = false;
  // The arrow whose glide moves the camera: the latest to start one. A press taken while
  // another arrow still glides takes the camera over from where that glide left it, so two
  // glides never pull the camera both ways.
  const engine::Component* glideOwner = nullptr;
};

}  // namespace game
