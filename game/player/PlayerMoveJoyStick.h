#pragma once
// Keeps the player object inside a rectangle of the ground plane. Its rear edge,
// minHorizontalZ, is the back limit: a zombie's swing kills a player standing within one
// unit of it (PlayerHealthManager).

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class PlayerMoveJoyStick : public engine::Component {
 public:
  float minHorizontalZ = -2;
  float maxHorizontalZ = 2;
  float minHorizontalX = -2;
  float maxHorizontalX = 2;

  // x clamped to [minHorizontalX, maxHorizontalX], z to [minHorizontalZ, maxHorizontalZ], y kept.
  engine::Vec3 CapNewPosition(engine::Vec3 position) const;

  // Every frame the player object's world position is put back inside the rectangle.
  void OnFrame() override;
};

}  // namespace game
