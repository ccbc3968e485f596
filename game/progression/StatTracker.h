#pragma once
// The run's statistics that the kills alone do not give: the gun shots fired (every shot
// of an ordinary gun, hit or miss; the rocket launcher's are not counted) and the time the
// run started. Lives on the game manager object of the arena scene.

#include "engine/core/Component.h"

namespace game {

class ProgressionManager;

class StatTracker : public engine::Component {
 public:
  int totalShotsFired = 0;
  float startTime = 0;  // the scaled game clock when the scene started

  // One gun shot.
  void IncrementShotsFired();

  void OnCreate() override;
  void OnSceneStart() override;

 private:
  ProgressionManager* progression = nullptr;
};

}  // namespace game
