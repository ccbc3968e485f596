#pragma once
// Opens a settings panel (the main menu's) on a release that counts (over the button, with its click).
//
//   {"type": "SettingsButton", "fields": {"settingsContainer": "SettingsPanel"}}

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class SettingsButton : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> settingsContainer;

  void OnRelease(const engine::PointerEvent& event) override;
};

}  // namespace game
