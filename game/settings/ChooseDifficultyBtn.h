#pragma once
// A button of the difficulty chooser: a release that counts (over the button, with its click)
// stores its difficulty ("changed difficulty to 1 (indirect)") and hides the chooser.
//
//   {"type": "ChooseDifficultyBtn", "fields": {"buttonDifficulty": "Hard", "chooseDifficultyGO": "Chooser"}}

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/shared/Enums.h"

namespace engine {
class SceneObject;
}

namespace game {

class ChooseDifficultyBtn : public engine::Component {
 public:
  SelectedDifficulty buttonDifficulty = SelectedDifficulty::Normal;
  engine::Handle<engine::SceneObject> chooseDifficultyGO;  // the chooser panel

  void OnRelease(const engine::PointerEvent& event) override;
};

}  // namespace game
