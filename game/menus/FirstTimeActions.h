#pragma once
// The first visit: when the main menu starts on a store without "FirstGame", the tutorial and
// the difficulty chooser are shown and "FirstGame" = 1 is stored and saved at once, so a player
// who leaves without choosing is not shown them by themselves again. Which panel lies on top is
// the scene's order.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class FirstTimeActions : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> tutorialGO;
  engine::Handle<engine::SceneObject> difficultyGO;

  void OnSceneStart() override;
};

}  // namespace game
