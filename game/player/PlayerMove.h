#pragma once
// Moves the player along the world's forward axis with vertical swipes that begin outside
// the interface: moveSpeed world units per pixel per second of the frame's scaled step, an
// upward swipe towards +z, the player's z kept within [minPositionZ, maxPositionZ]. A swipe
// that began over the interface never moves the player, however far it slides.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class EventSystem;
class TouchInput;
}  // namespace engine

namespace game {

class PlayerMove : public engine::Component {
 public:
  static constexpr float minPositionZ = -2;
  static constexpr float maxPositionZ = 20;

  float moveSpeed = 0.25f;

  // Running state (the dump shows it).
  int touchIdx = 0;
  int activeSwipeTouchIdx = 0;      // the last finger that began outside the interface
  std::vector<int> ignoreTouchIDs;  // fingers that began over the interface (no repeats)
  float currentTouchPos = 0;        // the moving finger's last screen y, pixels
  float verticalTouchDelta = 0;
  engine::Vec3 movementZ{0, 0, 0};

  void OnCreate() override;
  void OnSceneStart() override;
  void OnFrame() override;

  // z clamped to [minPositionZ, maxPositionZ]; x and y kept.
  static engine::Vec3 CapNewPosition(engine::Vec3 position);

 private:
  void MovePlayer();

  engine::TouchInput* touchInput = nullptr;
  engine::EventSystem* eventSystem = nullptr;
};

}  // namespace game
