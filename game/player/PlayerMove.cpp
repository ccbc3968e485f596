/*
 * Slides the player along z with vertical swipes. Each frame walks the touches: one over the
 * interface only updates the ignore list, one over the world may become the active swipe or move
 * the player. A single last position, currentTouchPos, serves the active finger alone. MovePlayer
 * turns the change in y into a step along z and limits it by where the player stands.
 */
#include "game/player/PlayerMove.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/EventSystem.h"

namespace game {

BACKLINE_COMPONENT(PlayerMove) {
  type.Field("moveSpeed", &PlayerMove::moveSpeed).AtLeast(0);
  type.ReadOnly("touchIdx", &PlayerMove::touchIdx);
  type.ReadOnly("activeSwipeTouchIdx", &PlayerMove::activeSwipeTouchIdx);
  type.ReadOnly("ignoreTouchIDs", &PlayerMove::ignoreTouchIDs);
  type.ReadOnly("currentTouchPos", &PlayerMove::currentTouchPos);
  type.ReadOnly("verticalTouchDelta", &PlayerMove::verticalTouchDelta);
  type.ReadOnly("movementZ", &PlayerMove::movementZ);
}

void PlayerMove::OnCreate() {
  touchInput = GetEngine().Service<engine::TouchInput>();
  eventSystem = GetEngine().Service<engine::EventSystem>();
  if (touchInput == nullptr)
    engine::Log::Main().Error(Object().Path() +
                              ": PlayerMove: the engine has no touch input; touches are not read");
  if (eventSystem == nullptr)
    engine::Log::Main().Error(
        Object().Path() + ": PlayerMove: the engine has no event system; every touch counts as in the world");
}

void PlayerMove::OnSceneStart() {
  ignoreTouchIDs.clear();
  ignoreTouchIDs.reserve(10);
}

engine::Vec3 PlayerMove::CapNewPosition(engine::Vec3 position) {
  position.z = std::clamp(position.z, minPositionZ, maxPositionZ);
  return position;
}

void PlayerMove::OnFrame() {
  if (touchInput == nullptr || touchInput->TouchCount() == 0) return;
  for (const engine::Touch& t : touchInput->Touches()) {
    touchIdx = t.fingerId;
    // Tested before the phase is handled, so a Began adds the id at most once and a finger that
    // slid off the interface is still recognised as ignored.
    const bool ignored =
        std::find(ignoreTouchIDs.begin(), ignoreTouchIDs.end(), touchIdx) != ignoreTouchIDs.end();
    if (eventSystem != nullptr && eventSystem->IsPointerOverUi(touchIdx)) {
      if (t.phase == engine::TouchPhase::Began && !ignored) ignoreTouchIDs.push_back(touchIdx);
      if (t.phase == engine::TouchPhase::Ended)
        ignoreTouchIDs.erase(std::remove(ignoreTouchIDs.begin(), ignoreTouchIDs.end(), touchIdx),
                             ignoreTouchIDs.end());
      continue;  // the player does not move while the finger is over the interface
    }
    switch (t.phase) {
      case engine::TouchPhase::Began:
        currentTouchPos = t.position.y;
        // The newest finger takes over, and the previous one does not get the swipe back when this
        // one lifts, since Ended leaves activeSwipeTouchIdx as it is.
        activeSwipeTouchIdx = touchIdx;
        break;
      case engine::TouchPhase::Moved:
        if (touchIdx == activeSwipeTouchIdx && !ignored) {
          verticalTouchDelta = t.position.y - currentTouchPos;
          currentTouchPos = t.position.y;
          MovePlayer();
        }
        break;
      case engine::TouchPhase::Ended:
        // A finger that began over the interface can lift over the world; without this removal a
        // later touch with the same id would be ignored.
        ignoreTouchIDs.erase(std::remove(ignoreTouchIDs.begin(), ignoreTouchIDs.end(), touchIdx),
                             ignoreTouchIDs.end());
        break;
      case engine::TouchPhase::Stationary:
      case engine::TouchPhase::Cancelled:
        break;
    }
  }
}

// At moveSpeed 0.25, a 20 pixel swipe with a step of 0.02 s moves the player 0.1 units. With the
// time scale at 0 the step is zero and the position is not written.
void PlayerMove::MovePlayer() {
  movementZ = engine::kForward * moveSpeed * verticalTouchDelta * GetEngine().DeltaTime();
  engine::SceneObject& player = Object();
  const engine::Vec3 from = player.Position();
  // This result stands when the player starts inside the range; outside it, one of the two cases
  // below replaces z. From z -3, a step of +0.5 gives -2.5 where the plain cap would give -2, and
  // a step of -1 leaves the player at -3.
  engine::Vec3 to = CapNewPosition(from + movementZ);
  // Zombie swings may push the player back past minPositionZ, towards the back limit of
  // PlayerMoveJoyStick. A swipe then moves them from where they stand, the way it goes; it
  // never snaps them back inside the range.
  if (from.z < minPositionZ) to.z = std::clamp(from.z + movementZ.z, from.z, std::max(from.z, maxPositionZ));
  // The mirror case: from z 21, a step of -0.5 gives 20.5 and a step forward leaves 21.
  if (from.z > maxPositionZ) to.z = std::clamp(from.z + movementZ.z, std::min(from.z, minPositionZ), from.z);
  if (to != from) player.SetPosition(to);
}

}  // namespace game
