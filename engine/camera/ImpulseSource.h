#pragma once
// An impulse source: GenerateImpulse(velocity) gives the main camera a short shake along the
// velocity that swings and dies away. The camera system plays it on unscaled time, so a
// shake never freezes the view while the game is paused. The aim's axis values are never
// touched.

#include "engine/camera/CameraSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class ImpulseSource : public Component {
 public:
  float duration = 0.2f;           // seconds, above 0
  float frequency = 12;            // swings per second
  float amplitudeGain = 0.05f;     // world units of displacement per unit of velocity
  float angularGain = 1.5f;        // degrees of tilt per unit of velocity
  Vec3 defaultVelocity{0, 0, -1};  // for GenerateDefaultImpulse (animation events, delayed calls)

  void GenerateImpulse(Vec3 velocity);
  void GenerateDefaultImpulse() { GenerateImpulse(defaultVelocity); }

  void OnCreate() override;

 private:
  CameraSystem* system_ = nullptr;
  bool reportedBadSettings_ = false;
};

}  // namespace engine
