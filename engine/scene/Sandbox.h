#pragma once
// Small general-purpose components: the sandbox scene shows the engine working with them,
// and designers use them for props (a spinning fan, a blinking light, a drifting object).

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

// Turns its object about an axis.
class Spinner : public Component {
 public:
  Vec3 axis{0, 1, 0};
  float degreesPerSecond = 90;
  void OnFrame() override;
};

// Shows and hides a target object on a period, through a resumable routine.
class Blinker : public Component {
 public:
  Handle<SceneObject> target;
  float period = 0.5f;
  int blinks = 0;  // how many times the target was switched
  void OnSceneStart() override;

 private:
  Routine Blink();
};

// Wanders to random points of a square on the engine's random generator, and schedules
// its next pick as a delayed call.
class Wanderer : public Component {
 public:
  float halfSize = 5;
  float speed = 2;
  float pause = 1;
  Vec3 goal{0, 0, 0};
  int picks = 0;
  void OnSceneStart() override;
  void OnFrame() override;
  void PickGoal();
};

}  // namespace engine
