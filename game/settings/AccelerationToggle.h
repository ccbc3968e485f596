#pragma once
// The camera acceleration toggle, on the object of its Toggle. When its scene starts it stands
// on the stored "Acceleration" (on exactly when it holds 1). Every flip stores 1 or 0 and saves;
// with a camera (`vcam`, the object of the pan/tilt aim) it also gives both aim axes 0.1 s of
// acceleration and deceleration when on, none when off.
//
//   {"type": "Toggle", "fields": {"graphic": "Acceleration/Box/Check"}},
//   {"type": "AccelerationToggle", "fields": {"vcam": "/Player/Main Camera"}}

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class PanTiltAim;
class PrefsStore;
class SceneObject;
class Toggle;
}  // namespace engine

namespace game {

class AccelerationToggle : public engine::Component {
 public:
  static constexpr float accelToggled = 0.1f;
  static constexpr float accelNotToggled = 0.0f;

  std::int32_t toggledFlag = 0;              // 1 while the toggle is on
  engine::Handle<engine::SceneObject> vcam;  // may be left empty

  void OnCreate() override;
  void OnSceneStart() override;
  void OnDestroy() override;

 private:
  void ToggleValueChanged(engine::Toggle* toggle);
  engine::Toggle* m_Toggle = nullptr;
  engine::Handle<engine::PanTiltAim> pov;
  engine::PrefsStore* prefs = nullptr;
};

}  // namespace game
