/*
 * Gives the rewards of the continue and double-up offers, while the base class runs the video and
 * decides when to pay. Each offer finds its managers once in OnCreate and tolerates missing ones
 * by leaving out their share of the reward. The continue spreads its reward over time with two
 * calls scheduled by name; the double-up pays at once.
 */
#include "game/services/RewardedOffers.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/arena/PlayerHealthManager.h"
#include "game/progression/DeathManager.h"
#include "game/progression/WealthManager.h"
#include "game/shared/IZombieDirector.h"

namespace game {

// CallLater finds RevivePlayerCall and PushPlayerCall by these registered names, so renaming one
// means changing its string in GiveReward too.
BACKLINE_COMPONENT(AcceptKeepPlaying) {
  type.Field("gameManager", &AcceptKeepPlaying::gameManager);
  type.Field("player", &AcceptKeepPlaying::player);
  type.Base<RewardedVideoButton>();
  type.Operation("RevivePlayerCall", &AcceptKeepPlaying::RevivePlayerCall);
  type.Operation("PushPlayerCall", &AcceptKeepPlaying::PushPlayerCall);
}

BACKLINE_COMPONENT(AcceptDoubleUp) {
  type.Field("gameManager", &AcceptDoubleUp::gameManager);
  type.Base<RewardedVideoButton>();
  type.Field("DoubleUpGO", &AcceptDoubleUp::DoubleUpGO);
}

namespace {

void Show(const engine::Handle<engine::SceneObject>& object, bool shown) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

void AcceptKeepPlaying::OnCreate() {
  // The base step finds the ad service and the button; without it ads would stay null and the
  // offer would never listen.
  RewardedVideoButton::OnCreate();
  if (engine::SceneObject* manager = gameManager.Get()) {
    deathManager = manager->FindComponent<DeathManager>();
  }
  if (engine::SceneObject* p = player.Get()) playerHealth = p->FindComponent<PlayerHealthManager>();
}

void AcceptKeepPlaying::GiveReward() {
  if (deathManager != nullptr) {
    Show(deathManager->gameOverPanel, false);
    Show(deathManager->backgroundImg, false);
    Show(deathManager->keepPlayingPanel, false);
    Show(deathManager->gameOverStatsPanel, false);
    Show(deathManager->doubleUpPanel, false);
    Show(deathManager->aliveUI, true);
  }
  // The delays below count scaled seconds, so the world has to run again for them to elapse; at a
  // time scale of 0 neither call would come.
  GetEngine().SetTimeScale(1);
  CallLater("RevivePlayerCall", kReviveDelay);
  if (deathManager != nullptr) {
    // Uses the same 10 seconds as the revival, so the countdown covers the whole wait. The push,
    // though scheduled last, comes first, at 2 seconds.
    deathManager->EnableInvincibilityTimer(kReviveDelay);
  }
  if (deathManager != nullptr && deathManager->spawnManager != nullptr) deathManager->spawnManager->KillAll();
  CallLater("PushPlayerCall", kPushDelay);
}

void AcceptKeepPlaying::RevivePlayerCall() {
  if (playerHealth != nullptr) playerHealth->RevivePlayer();
}

void AcceptKeepPlaying::PushPlayerCall() {
  if (playerHealth != nullptr) playerHealth->PushPlayerForward();
}

void AcceptDoubleUp::OnCreate() {
  RewardedVideoButton::OnCreate();
  if (engine::SceneObject* manager = gameManager.Get()) {
    deathManager = manager->FindComponent<DeathManager>();
    wealthManager = manager->FindComponent<WealthManager>();
  }
}

void AcceptDoubleUp::GiveReward() {
  if (wealthManager != nullptr) wealthManager->DoublePointsReward();
  if (deathManager != nullptr) {
    // Has to follow DoublePointsReward, or the statistics would be rewritten with the points from
    // before the doubling.
    deathManager->UpdateStatTexts();
    Show(deathManager->doubleUpPanel, false);
  }
}

void AcceptDoubleUp::AfterReward() {
  Show(DoubleUpGO, false);
}

}  // namespace game
