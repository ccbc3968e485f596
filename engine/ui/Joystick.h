#pragma once
// The on-screen joystick: the finger that presses it drags the handle from the joystick's
// centre; the offset, clamped to `radius`, gives horizontal and vertical values in [-1, 1].
// Both go back to 0 when that finger is lifted (or cancelled). Other fingers that press it
// meanwhile are not followed.

#include "engine/core/Handle.h"
#include "engine/ui/Controls.h"

namespace engine {

class Joystick : public Control {
 public:
  float radius = 0;       // canvas units; 0: half the joystick's width
  Handle<UiRect> handle;  // moved with the finger (its anchoredPosition)
  float horizontal = 0;   // read-only
  float vertical = 0;     // read-only

  float Horizontal() const { return horizontal; }
  float Vertical() const { return vertical; }
  void OnDeactivate() override;

 protected:
  void Pressed(const PointerEvent& event) override;
  void Dragged(const PointerEvent& event) override;
  void Released(const PointerEvent& event, bool overSelf) override;

 private:
  void Follow(Vec2 screenPoint);
  void Reset();
  int finger_ = -1;
};

}  // namespace engine
