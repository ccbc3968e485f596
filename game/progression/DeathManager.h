#pragma once
// The end of a run: on the player's death the world stops (time scale 0), the in-run
// interface gives way to the end-of-run screens, the run's new points go into the stored
// total and are reported. Lives on the game manager object of the arena scene.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class WealthManager;

class DeathManager : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> gameOverPanel;
  engine::Handle<engine::SceneObject> backgroundImg;
  engine::Handle<engine::SceneObject> keepPlayingPanel;
  engine::Handle<engine::SceneObject> gameOverStatsPanel;
  engine::Handle<engine::SceneObject> doubleUpPanel;
  engine::Handle<engine::SceneObject> aliveUI;
  int keepPlayingChances = 1;     // how many deaths of a run offer a continue
  int deathCountThisSession = 0;  // deaths in this run
  int pointsAlreadyGiven = 0;     // how much of the run's points the stored total holds

  // The player has died (called by the player's health component).
  void OnDeath();
  void UnPauseGame();

  void OnCreate() override;

 private:
  void PauseGame();

  WealthManager* wealthManager = nullptr;
};

}  // namespace game
