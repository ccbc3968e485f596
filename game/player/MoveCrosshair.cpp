/*
 * Steers the crosshair from the joystick or the aim keys. Each frame refreshes the limits if the
 * screen size changed, then reads the input into steering, and only a non-zero steering goes on to
 * MoveAimingPoint. That step shifts returnPoint and the element's anchoredPosition by the same
 * move and limits each of them on its own. TakeScreenLimits has to run before the first move,
 * because limits of zero would pin both points to the centre.
 */
#include "game/player/MoveCrosshair.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/input/KeyActions.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"

namespace game {

BACKLINE_COMPONENT(MoveCrosshair) {
  type.Field("joystick", &MoveCrosshair::joystick);
  type.ReadOnly("move", &MoveCrosshair::move);
  type.ReadOnly("newPosition", &MoveCrosshair::newPosition);
  type.Field("moveSpeed", &MoveCrosshair::moveSpeed).AtLeast(0);
  type.ReadOnly("horizontalMove", &MoveCrosshair::horizontalMove);
  type.ReadOnly("verticalMove", &MoveCrosshair::verticalMove);
  type.ReadOnly("maxHorizontal", &MoveCrosshair::maxHorizontal);
  type.ReadOnly("maxVertical", &MoveCrosshair::maxVertical);
  type.Field("returnPoint", &MoveCrosshair::returnPoint);
}

void MoveCrosshair::OnCreate() {
  crosshairRect = Object().FindComponent<engine::UiRect>();
  if (crosshairRect == nullptr)
    engine::Log::Main().Error(Object().Path() + ": MoveCrosshair needs a UiRect on the same object");
}

void MoveCrosshair::OnSceneStart() {
  TakeScreenLimits();
  if (crosshairRect == nullptr) return;
  returnPoint = {crosshairRect->anchoredPosition.x, crosshairRect->anchoredPosition.y, 0};
}

void MoveCrosshair::TakeScreenLimits() {
  limitsWidth = GetEngine().ScreenWidth();
  limitsHeight = GetEngine().ScreenHeight();
  maxHorizontal = static_cast<float>(limitsWidth) * 0.5f;
  maxVertical = static_cast<float>(limitsHeight) * 0.5f;
}

void MoveCrosshair::OnFrame() {
  // A phone's screen keeps its size; a desktop window may be resized.
  if (GetEngine().ScreenWidth() != limitsWidth || GetEngine().ScreenHeight() != limitsHeight)
    TakeScreenLimits();
  if (PlayerWantsToMoveCrosshair()) MoveAimingPoint();
}

bool MoveCrosshair::PlayerWantsToMoveCrosshair() {
  // Cleared first, so that with neither a joystick nor a key table the last frame's deflection
  // does not keep the crosshair moving.
  steering = {0, 0};
  if (const engine::Joystick* stick = joystick.Get()) steering = {stick->Horizontal(), stick->Vertical()};
  if (steering.x != 0 || steering.y != 0) return true;
  // The window installs its key table once the scene is running, so it is asked for here.
  if (const auto* keys = GetEngine().Service<engine::KeyActions>())
    steering = keys->Axis("AimLeft", "AimRight", "AimDown", "AimUp");
  return steering.x != 0 || steering.y != 0;
}

void MoveCrosshair::MoveAimingPoint() {
  const float dt = GetEngine().DeltaTime();
  // At moveSpeed 600, full deflection and a step of 0.02 s, this is 12 units.
  horizontalMove = steering.x * moveSpeed * dt;
  verticalMove = steering.y * moveSpeed * dt;
  move = {horizontalMove, verticalMove, 0};
  // With a limit of 540, a return point at 500 and a crosshair at 530, a move of 20 gives 520 and
  // 540: the offset between them shrinks at the edge.
  returnPoint = LimitNewPosition(returnPoint + move);
  if (crosshairRect == nullptr) return;
  const engine::Vec2 local = crosshairRect->anchoredPosition;
  newPosition = LimitNewPosition(engine::Vec3(local.x, local.y, 0) + move);
  crosshairRect->anchoredPosition = {newPosition.x, newPosition.y};
}

engine::Vec3 MoveCrosshair::LimitNewPosition(engine::Vec3 v) const {
  if (v.x > maxHorizontal)
    v.x = maxHorizontal;
  else if (v.x < -maxHorizontal)
    v.x = -maxHorizontal;
  if (v.y > maxVertical)
    v.y = maxVertical;
  else if (v.y < -maxVertical)
    v.y = -maxVertical;
  return v;
}

}  // namespace game
