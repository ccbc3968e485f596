/*
 * Pays a zombie's kill reward into the run's points. HealthManager::Die calls IncreasePoints with
 * bountyReward; the amount is scaled by the ledger's current multiplier, added to the run's total
 * and shown as a cue. The ledger is looked up once, at creation, through the game manager that the
 * AIController refers to.
 */
#include "game/arena/Bounty.h"

#include <cstdint>
#include <string>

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
  // In 64 bits: a designer's multiplier or reward may be anything an int holds, and the
  // kill's amount and the run's total stop at the ends of the range instead of wrapping.
  const std::int64_t wanted = static_cast<std::int64_t>(pointsAmount) * wealthManager->pointsMult;
  // With a multiplier of 2, a reward of 10 on a total of 50 gives an amount of 20 and a total of
  // 70.
  const int amount = WealthManager::SaturatedPoints(wanted);
  const std::int64_t sum = static_cast<std::int64_t>(wealthManager->PlayerPoints()) + amount;
  const int total = WealthManager::SaturatedPoints(sum);
  // A difference from the 64-bit value means that a limit was hit. The message reads PlayerPoints
  // as the old total, so it has to come before SetPlayerPoints.
  if (amount != wanted || total != sum)
    engine::Log::Main().Warning(Object().Path() + ": Bounty: " + std::to_string(pointsAmount) + " points x " +
                                std::to_string(wealthManager->pointsMult) + " on a run's " +
                                std::to_string(wealthManager->PlayerPoints()) +
                                " is beyond the 32-bit range; the points stop at " + std::to_string(total));
  wealthManager->SetPlayerPoints(total);
  wealthManager->ActivateVisualCue(amount);
}

}  // namespace game
