#include "game/progression/DeathManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/progression/WealthManager.h"

namespace game {

BACKLINE_COMPONENT(DeathManager) {
  type.Field("gameOverPanel", &DeathManager::gameOverPanel);
  type.Field("backgroundImg", &DeathManager::backgroundImg);
  type.Field("keepPlayingPanel", &DeathManager::keepPlayingPanel);
  type.Field("gameOverStatsPanel", &DeathManager::gameOverStatsPanel);
  type.Field("doubleUpPanel", &DeathManager::doubleUpPanel);
  type.Field("aliveUI", &DeathManager::aliveUI);
  type.Field("keepPlayingChances", &DeathManager::keepPlayingChances);
  type.ReadOnly("deathCountThisSession", &DeathManager::deathCountThisSession);
  type.ReadOnly("pointsAlreadyGiven", &DeathManager::pointsAlreadyGiven);
  type.Operation("OnDeath", &DeathManager::OnDeath);
  type.Operation("UnPauseGame", &DeathManager::UnPauseGame);
}

namespace {

void Show(const engine::Handle<engine::SceneObject>& object, bool shown) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

void DeathManager::OnCreate() {
  wealthManager = Object().FindComponent<WealthManager>();
}

void DeathManager::PauseGame() {
  GetEngine().SetTimeScale(0);
}
void DeathManager::UnPauseGame() {
  GetEngine().SetTimeScale(1);
}

void DeathManager::OnDeath() {
  ++deathCountThisSession;
  PauseGame();
  Show(aliveUI, false);
  Show(gameOverPanel, true);
  Show(backgroundImg, true);
  if (deathCountThisSession > keepPlayingChances)
    Show(gameOverStatsPanel, true);
  else
    Show(keepPlayingPanel, true);
  if (wealthManager != nullptr) {
    wealthManager->TallyPoints(wealthManager->PlayerPoints() - pointsAlreadyGiven);
    pointsAlreadyGiven = wealthManager->PlayerPoints();
    wealthManager->SetLeaderboardScore();
    wealthManager->ManagePointAchievements();
  }
}

}  // namespace game
