#pragma once
// The difficulty dropdown, on the object of its Dropdown, whose entries are Normal, Hard and
// Impossible in that order (an entry's index is the difficulty). When its scene starts it
// stands on the stored "Difficulty" (a missing key is stored as 0, Normal; a stored value
// outside the entries is kept inside them); every choice is stored and saved.

#include <string>

#include "engine/core/Component.h"

namespace engine {
class Dropdown;
class Engine;
}  // namespace engine

namespace game {

class DifficultyDropdown : public engine::Component {
 public:
  std::string difficultyKey;  // "Difficulty", set at creation

  void OnCreate() override;
  void OnSceneStart() override;
  void OnDestroy() override;

 private:
  static void DifficultySelected(engine::Engine& engine, int index);
  engine::Dropdown* dropdown = nullptr;
  int listener_ = 0;
};

}  // namespace game
