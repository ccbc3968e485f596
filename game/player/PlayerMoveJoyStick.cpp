/*
 * Clamps the player's x and z to the rectangle every frame, whatever moved the player, and writes
 * the position only when clamping changed it.
 */
#include "game/player/PlayerMoveJoyStick.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace game {

BACKLINE_COMPONENT(PlayerMoveJoyStick) {
  type.Field("minHorizontalZ", &PlayerMoveJoyStick::minHorizontalZ);
  type.Field("maxHorizontalZ", &PlayerMoveJoyStick::maxHorizontalZ);
  type.Field("minHorizontalX", &PlayerMoveJoyStick::minHorizontalX);
  type.Field("maxHorizontalX", &PlayerMoveJoyStick::maxHorizontalX);
}

// The outer max decides for an inverted range: with a minimum of 2 and a maximum of -2, every
// input gives 2.
engine::Vec3 PlayerMoveJoyStick::CapNewPosition(engine::Vec3 position) const {
  // max before min, so that a rectangle set up inside out still gives one answer.
  position.x = std::max(std::min(position.x, maxHorizontalX), minHorizontalX);
  position.z = std::max(std::min(position.z, maxHorizontalZ), minHorizontalZ);
  return position;
}

void PlayerMoveJoyStick::OnFrame() {
  engine::SceneObject& player = Object();
  const engine::Vec3 position = player.Position();
  const engine::Vec3 capped = CapNewPosition(position);
  if (capped != position) player.SetPosition(capped);
}

}  // namespace game
