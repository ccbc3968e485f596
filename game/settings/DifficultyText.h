#pragma once
// The two difficulty setters. Each stores the difficulty under "Difficulty", saves, and logs
// "changed difficulty to 1 (indirect)" (given a SelectedDifficulty, as the chooser's buttons
// do) or "changed difficulty to 1" (given an index). A scene binds the index form to a
// control through the component's operation:
//
//   {"type": "Dropdown", "fields": {"onValueChanged": ["Difficulty:DifficultyText.ChangeDifficulty"]}},
//   {"type": "DifficultyText"}

#include "engine/core/Component.h"
#include "game/shared/Enums.h"

namespace engine {
class Engine;
}

namespace game {

class DifficultyText : public engine::Component {
 public:
  static void ChangeDifficulty(engine::Engine& engine, SelectedDifficulty requestedDifficulty);
  static void ChangeDifficulty(engine::Engine& engine, int requestedDifficultyIdx);

  // The index form, for scene files' value-change and click targets.
  void ChangeDifficultyIdx(int requestedDifficultyIdx);
};

}  // namespace game
