/*
 * Ties a toggle to a stored integer and to the camera's aim axes. OnCreate finds the toggle, the
 * store and the aim and adds the listener; OnSceneStart then sets the toggle from the store.
 * ToggleValueChanged carries a change on to the axes, to toggledFlag and to the store.
 */
#include "game/settings/AccelerationToggle.h"

#include <string>

#include "engine/camera/PanTiltAim.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Controls.h"
#include "game/settings/PrefKeys.h"

namespace game {

BACKLINE_COMPONENT(AccelerationToggle) {
  type.ReadOnly("toggledFlag", &AccelerationToggle::toggledFlag);
  type.Field("vcam", &AccelerationToggle::vcam);
}

void AccelerationToggle::OnCreate() {
  m_Toggle = Object().FindComponent<engine::Toggle>();
  prefs = GetEngine().Service<engine::PrefsStore>();
  if (m_Toggle == nullptr) {
    engine::Log::Main().Error(Object().Path() + ": AccelerationToggle needs a Toggle on its object");
    return;
  }
  // The callback holds this component, so OnDestroy has to take it off the toggle.
  m_Toggle->onValueChangedListeners.Add([this](bool) { ToggleValueChanged(m_Toggle); });
  if (engine::SceneObject* camera = vcam.Get()) {
    pov = engine::Handle<engine::PanTiltAim>(camera->FindComponent<engine::PanTiltAim>());
    if (!pov)
      engine::Log::Main().Error(Object().Path() + ": AccelerationToggle.vcam " + camera->Path() +
                                " has no PanTiltAim; only the stored value changes");
  }
}

void AccelerationToggle::OnSceneStart() {
  if (m_Toggle == nullptr) return;
  // A stored value other than 1, or no preference store at all, leaves the toggle off.
  const bool on = prefs != nullptr && prefs->GetInt(SettingKey(SettingsType::Acceleration)) == 1;
  m_Toggle->SetIsOn(on);
}

void AccelerationToggle::OnDestroy() {
  if (m_Toggle != nullptr) m_Toggle->onValueChangedListeners.RemoveAll();
}

void AccelerationToggle::ToggleValueChanged(engine::Toggle* toggle) {
  if (toggle == nullptr) return;
  // The camera is optional: without one, or without its aim, the axes are skipped but the choice
  // is still stored below.
  if (vcam) {
    if (engine::PanTiltAim* aim = pov.Get()) {
      const float t = toggle->isOn ? accelToggled : accelNotToggled;
      aim->verticalAxis.accelTime = t;
      aim->verticalAxis.decelTime = t;
      aim->horizontalAxis.accelTime = t;
      aim->horizontalAxis.decelTime = t;
    }
  }
  toggledFlag = toggle->isOn ? 1 : 0;
  if (prefs != nullptr) {
    prefs->SetInt(SettingKey(SettingsType::Acceleration), toggledFlag);
    prefs->Save();
  }
}

}  // namespace game
