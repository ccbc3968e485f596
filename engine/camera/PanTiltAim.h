#pragma once
// The pan/tilt aim: two axis values in degrees, the horizontal one (pan, a turn about the
// world's up axis) and the vertical one (tilt, positive looks down), that set the rotation
// of the object it drives once per frame, after every component's per-frame step. Code may
// write an axis value directly (a swipe adds to it) or hold an input in [-1, 1] that moves
// the value at up to maxSpeed degrees per second, reached over accelTime and left over
// decelTime. Scene files write an axis as a map:
//   "verticalAxis": {"value": 0, "min": -70, "max": 70, "wrap": false,
//                    "maxSpeed": 300, "accelTime": 0.1, "decelTime": 0.1}

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class CameraSystem;
class SceneObject;

struct AimAxis {
  float value = 0;        // degrees
  float minValue = -180;  // the range: a wrapping axis wraps over it, any other clamps to it
  float maxValue = 180;
  bool wrap = true;
  float maxSpeed = 300;    // degrees per second at full input
  float accelTime = 0.1f;  // seconds from rest to maxSpeed (0: at once)
  float decelTime = 0.1f;  // seconds from maxSpeed to rest (0: at once)
  float input = 0;         // held input in [-1, 1]; stays until changed
  float speed = 0;         // degrees per second now (running state)
  float settled = 0;       // the value after the last step: a value that is not finite goes back to it

  // Moves the value by the held input over `dt` seconds, then keeps it in its range.
  void Advance(float dt);
  // Wraps or clamps the value into the range; a value that is not finite is ignored (the
  // axis goes back to its last settled value).
  void ApplyRange();
};

// The axis defaults: a full turn that wraps, and a tilt clamped to 70 degrees up and down.
AimAxis HorizontalAimAxis();
AimAxis VerticalAimAxis();

template <>
struct FieldCodec<AimAxis> {
  static const char* TypeName() { return "aim axis"; }
  static Value Read(const AimAxis& axis);
  // A map of any of value, min, max, wrap, maxSpeed, accelTime, decelTime, input; the
  // keys left out keep their values.
  static bool Write(AimAxis& out, const Value& v, FieldContext&, std::string& err);
};

class PanTiltAim : public Component {
 public:
  AimAxis horizontalAxis = HorizontalAimAxis();
  AimAxis verticalAxis = VerticalAimAxis();
  Handle<SceneObject> target;  // the object it turns; empty: its own object

  // Advances both axes by `dt` seconds and sets the driven object's world rotation:
  // tilt about x by the vertical value, then pan about y by the horizontal value, no roll.
  void Advance(float dt);
  Quat AimRotation() const;
  SceneObject& Driven() const;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  CameraSystem* system_ = nullptr;
};

}  // namespace engine
