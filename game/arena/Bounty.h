#pragma once
// The points a zombie pays when it dies, through the points ledger on its game manager.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class WealthManager;

class Bounty : public engine::Component {
 public:
  int bountyReward = 10;                            // before the points multiplier
  engine::Handle<engine::SceneObject> gameManager;  // the AIController's, taken at creation

  // Adds pointsAmount × the multiplier to the run's points and shows the cue of that amount.
  void IncreasePoints(int pointsAmount);

  void OnCreate() override;

 private:
  WealthManager* wealthManager = nullptr;
};

}  // namespace game
