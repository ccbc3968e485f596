#pragma once
// Opens the difficulty chooser on a release that counts (over the button, with its click).
//
//   {"type": "OpenDifficultyBtn", "fields": {"chooseDifficultyGO": "SettingsPanel"}}

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class OpenDifficultyBtn : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> chooseDifficultyGO;

  void OnRelease(const engine::PointerEvent& event) override;
};

}  // namespace game
