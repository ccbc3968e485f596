/*
 * Registers the shared camera state; glideOwner, a run-time pointer, is left out.
 */
#include "game/menus/CameraTracker.h"

#include "engine/core/Registry.h"

namespace game {

BACKLINE_COMPONENT(CameraTracker) {
  type.Field("currentCamPosition", &CameraTracker::currentCamPosition);
  type.Field("isMoving", &CameraTracker::isMoving);
}

}  // namespace game
