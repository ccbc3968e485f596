/*
 * Turns the moves of one finger into a handle offset and two axis values. A press claims the
 * finger by its id, and Follow then recomputes everything from the finger's absolute position, so
 * no error builds up between drags. Reset gives up the claim.
 */
#include "engine/ui/Joystick.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

BACKLINE_COMPONENT(Joystick) {
  type.Base<Control>();
  type.Field("radius", &Joystick::radius);
  type.Field("handle", &Joystick::handle);
  type.ReadOnly("horizontal", &Joystick::horizontal);
  type.ReadOnly("vertical", &Joystick::vertical);
}

void Joystick::OnDeactivate() {
  Control::OnDeactivate();
  // Otherwise a finger still held would keep its claim, and Pressed would refuse the next one.
  Reset();
}

void Joystick::Pressed(const PointerEvent& event) {
  if (finger_ >= 0) return;  // already follows a finger
  finger_ = event.pointerId;
  Follow(event.position);
}

void Joystick::Dragged(const PointerEvent& event) {
  if (event.pointerId == finger_) Follow(event.position);
}

void Joystick::Released(const PointerEvent& event, bool) {
  if (event.pointerId == finger_) Reset();
}

void Joystick::Follow(Vec2 screenPoint) {
  const UiRect* rect = Object().FindComponent<UiRect>();
  if (rect == nullptr) return;
  UiFrame frame = rect->Frame();
  if (frame.scale.x == 0 || frame.scale.y == 0) return;
  // The offset from the centre in the joystick's own units, clamped to the radius.
  Vec2 offset = (screenPoint - frame.ScreenRect().Center()) / frame.scale;
  float r = radius > 0 ? radius : frame.rect.width * 0.5f;
  if (r <= 0) return;
  float length = glm::length(offset);
  // With r 50, an offset of (60, 80) has length 100 and becomes (30, 40), so the axes read 0.6 and
  // 0.8.
  if (length > r) offset *= r / length;
  horizontal = offset.x / r;
  vertical = offset.y / r;
  if (UiRect* h = handle.Get()) h->anchoredPosition = offset;
}

void Joystick::Reset() {
  finger_ = -1;
  horizontal = vertical = 0;
  if (UiRect* h = handle.Get()) h->anchoredPosition = {0, 0};
}

}  // namespace engine
