#include "game/arena/Bounty.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/arena/AIController.h"
#include "game/progression/WealthManager.h"

namespace game {

BACKLINE_COMPONENT(Bounty) {
  type.Field("bountyReward", &Bounty::bountyReward).AtLeast(0);
  type.ReadOnly("gameManager", &Bounty::gameManager);
  type.Operation("IncreasePoints", &Bounty::IncreasePoints);
}

void Bounty::OnCreate() {
  if (auto* ai = Object().FindComponent<AIController>()) gameManager = ai->gameManager;
  if (engine::SceneObject* manager = gameManager.Get())
    wealthManager = manager->FindComponent<WealthManager>();
  if (wealthManager == nullptr)
    engine::Log::Main().Error(
        Object().Path() +
        ": Bounty finds no WealthManager on the gameManager of its AIController; kills pay nothing");
}

void Bounty::IncreasePoints(int pointsAmount) {
  if (wealthManager == nullptr) return;
  const int amount = pointsAmount * wealthManager->pointsMult;
  wealthManager->SetPlayerPoints(wealthManager->PlayerPoints() + amount);
  wealthManager->ActivateVisualCue(amount);
}

}  // namespace game
