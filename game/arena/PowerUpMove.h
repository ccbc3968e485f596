#pragma once
// A power-up box's flight: it drifts along world -z at forwardSpeed while it sways sideways,
// its sideways speed a sine of the time since its release (first towards +x), so it swings
// between its starting x and that x + 2 * waveHeight / waveSpeed. At scene start it
// deactivates the box, which then waits in the director's backstage pool.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class PowerUpMove : public engine::Component {
 public:
  float forwardSpeed = 1.5f;   // world units per second along -z
  float waveHeight = 1;        // peak sideways speed, world units per second
  float waveSpeed = 1;         // angular frequency of the sway, radians per second
  engine::Vec3 move{0, 0, 0};  // the displacement of the last frame
  float runtimeZeroTime = 0;   // scaled game clock at the last activation

  void OnSceneStart() override;
  void OnActivate() override;
  void OnFrame() override;
};

}  // namespace game
