#pragma once
// Closes a settings panel (the main menu's) on a release that counts (over the button, with its click).
//
//   {"type": "CloseSettingsBtn", "fields": {"settingsContainer": "SettingsPanel"}}

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class CloseSettingsBtn : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> settingsContainer;

  void OnRelease(const engine::PointerEvent& event) override;
};

}  // namespace game
