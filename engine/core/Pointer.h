#pragma once
// The record a press or release hands to the component it reaches.

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class SceneObject;

struct PointerEvent {
  int pointerId = -1;
  Vec2 position{0, 0};       // screen pixels, origin bottom left
  Vec2 delta{0, 0};
  Vec2 pressPosition{0, 0};
  Handle<SceneObject> pressTarget;  // the object that took the press
  Handle<SceneObject> currentHit;   // what lies under the finger now; empty over nothing
};

}  // namespace engine
