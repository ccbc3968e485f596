#pragma once
// The run's statistics that the kills alone do not give: the gun shots fired (every shot
// of an ordinary gun, hit or miss; the rocket launcher's are not counted) and the time the
// run started; with the progression's kill count it gives the accuracy and the time
// survived of the game-over screen. Lives on the game manager object of the arena scene.

#include <string>

#include "engine/core/Component.h"

namespace game {

class ProgressionManager;

class StatTracker : public engine::Component {
 public:
  int totalShotsFired = 0;
  float startTime = 0;  // the scaled game clock when the scene started

  // One gun shot.
  void IncrementShotsFired();
  // Kills per gun shot in per cent, rounded to two decimals (halves to even); 0 without a
  // kill or without a gun shot. Not capped: a rocket kills without a gun shot.
  float GetAccuracy() const;
  // The game time since the scene started as "hh:mm:ss" (whole seconds; days not shown).
  std::string GetTimeSurvived() const;

  // The shortest decimal text that reads back as `value` ("25", "5.5", "33.33").
  static std::string ShortestText(float value);

  void OnCreate() override;
  void OnSceneStart() override;

 private:
  ProgressionManager* progression = nullptr;
};

}  // namespace game
