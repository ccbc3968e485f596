#pragma once
// Crosshair steering, on the crosshair interface element. The crosshair joystick moves the
// crosshair across the screen at moveSpeed canvas units a second at full deflection, within
// half the screen each way from the centre. It keeps the return point: where the crosshair
// would be without gun kick, in the crosshair's local coordinates. The gun kick pushes the
// crosshair away from it and glides it back; the joystick moves both by the same amount.
// In the window the aim keys (arrows or WASD) steer it while the joystick is at rest.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class Joystick;
class UiRect;
}  // namespace engine

namespace game {

class MoveCrosshair : public engine::Component {
 public:
  engine::Handle<engine::Joystick> joystick;
  float moveSpeed = 600;
  engine::Vec3 returnPoint{0, 0, 0};

  // Running state (the dump shows it).
  engine::Vec3 move{0, 0, 0};
  engine::Vec3 newPosition{0, 0, 0};
  float horizontalMove = 0, verticalMove = 0;
  float maxHorizontal = 0, maxVertical = 0;  // half the screen, in pixels

  void OnCreate() override;
  // The return point starts where the scene puts the crosshair; the limits are taken from
  // the screen (and taken again whenever the screen changes size).
  void OnSceneStart() override;
  void OnFrame() override;

  // x kept within [-maxHorizontal, maxHorizontal], y within [-maxVertical, maxVertical], z kept.
  engine::Vec3 LimitNewPosition(engine::Vec3 v) const;

 private:
  bool PlayerWantsToMoveCrosshair();
  void MoveAimingPoint();
  void TakeScreenLimits();

  engine::UiRect* crosshairRect = nullptr;
  engine::Vec2 steering{0, 0};
  int limitsWidth = 0, limitsHeight = 0;
};

}  // namespace game
