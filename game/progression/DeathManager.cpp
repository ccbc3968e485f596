/*
 * Runs the death screen, the points settlement that goes with it and the invincibility countdown.
 * OnDeath stops the gun, freezes time, fills in the statistics, switches the panels and then
 * tallies the points earned since the previous death. The managers it draws on are looked up once
 * on its own object, and a missing one only skips its share of the work. The countdown is
 * separate: EnableInvincibilityTimer starts it and OnFrame runs it down.
 */
#include "game/progression/DeathManager.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphics.h"
#include "game/progression/ProgressionManager.h"
#include "game/progression/StatTracker.h"
#include "game/progression/WealthManager.h"
#include "game/shared/IFireTrigger.h"
#include "game/shared/IZombieDirector.h"

namespace game {

BACKLINE_COMPONENT(DeathManager) {
  type.Field("gameOverPanel", &DeathManager::gameOverPanel);
  type.Field("backgroundImg", &DeathManager::backgroundImg);
  type.Field("keepPlayingPanel", &DeathManager::keepPlayingPanel);
  type.Field("gameOverStatsPanel", &DeathManager::gameOverStatsPanel);
  type.Field("doubleUpPanel", &DeathManager::doubleUpPanel);
  type.Field("aliveUI", &DeathManager::aliveUI);
  type.Field("totalKillsTxt", &DeathManager::totalKillsTxt);
  type.Field("timeSurvivedTxt", &DeathManager::timeSurvivedTxt);
  type.Field("accuracyTxt", &DeathManager::accuracyTxt);
  type.Field("totalPointsTxt", &DeathManager::totalPointsTxt);
  type.Field("keepPlayingChances", &DeathManager::keepPlayingChances).AtLeast(0);
  type.ReadOnly("deathCountThisSession", &DeathManager::deathCountThisSession);
  type.ReadOnly("pointsAlreadyGiven", &DeathManager::pointsAlreadyGiven);
  type.Field("invincibleGO", &DeathManager::invincibleGO);
  type.ReadOnly("invincibilityTimer", &DeathManager::invincibilityTimer);
  type.Field("fireButton", &DeathManager::fireButton);
  type.Operation("OnDeath", &DeathManager::OnDeath);
  type.Operation("UnPauseGame", &DeathManager::UnPauseGame);
  type.Operation("UpdateStatTexts", &DeathManager::UpdateStatTexts);
  type.Operation("EnableInvincibilityTimer", &DeathManager::EnableInvincibilityTimer);
  type.Operation("DisableInvincibilityTimer", &DeathManager::DisableInvincibilityTimer);
}

namespace {

// An empty or expired handle is skipped, so a scene may leave out a panel.
void Show(const engine::Handle<engine::SceneObject>& object, bool shown) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(shown);
}

void Write(const engine::Handle<engine::Text>& text, std::string value) {
  if (engine::Text* t = text.Get()) t->SetText(std::move(value));
}

}  // namespace

void DeathManager::OnCreate() {
  wealthManager = Object().FindComponent<WealthManager>();
  statTrack = Object().FindComponent<StatTracker>();
  progression = Object().FindComponent<ProgressionManager>();
  spawnManager = Object().FindComponent<IZombieDirector>();
  if (engine::SceneObject* label = invincibleGO.Get())
    invincibleTxt = label->FindComponentDownward<engine::Text>(true);
  if (engine::SceneObject* button = fireButton.Get()) fireTrigger = button->FindComponent<IFireTrigger>();
}

void DeathManager::PauseGame() {
  // Scaled frame time becomes zero, which also holds the invincibility countdown until
  // UnPauseGame.
  GetEngine().SetTimeScale(0);
}
void DeathManager::UnPauseGame() {
  GetEngine().SetTimeScale(1);
}

void DeathManager::OnDeath() {
  // As a lifted finger would: the hold ends and a full-automatic sound stops.
  if (fireTrigger != nullptr) fireTrigger->Release();
  // Counted before the comparison below, so the present death is included: with keepPlayingChances
  // 1, the first death offers to keep playing and the second shows the final statistics.
  ++deathCountThisSession;
  PauseGame();
  UpdateStatTexts();
  Show(aliveUI, false);
  Show(gameOverPanel, true);
  Show(backgroundImg, true);
  if (deathCountThisSession > keepPlayingChances)
    Show(gameOverStatsPanel, true);
  else
    Show(keepPlayingPanel, true);
  if (wealthManager != nullptr) {
    // Only the points gained since the last death are tallied: with 500 at the first death and 800
    // at the second, the calls pass 500 and then 300. The subtraction is done in 64 bits so that
    // it cannot overflow before SaturatedPoints narrows it.
    wealthManager->TallyPoints(WealthManager::SaturatedPoints(
        static_cast<std::int64_t>(wealthManager->PlayerPoints()) - pointsAlreadyGiven));
    // Has to follow the tally, which still needs the old value; otherwise the difference would be
    // zero.
    pointsAlreadyGiven = wealthManager->PlayerPoints();
    wealthManager->SetLeaderboardScore();
    wealthManager->ManagePointAchievements();
  }
}

void DeathManager::UpdateStatTexts() {
  if (progression != nullptr) Write(totalKillsTxt, std::to_string(progression->totalKillCount));
  if (statTrack != nullptr) {
    Write(timeSurvivedTxt, statTrack->GetTimeSurvived());
    Write(accuracyTxt, PrettifyString(StatTracker::ShortestText(statTrack->GetAccuracy())));
  }
  if (wealthManager != nullptr) Write(totalPointsTxt, wealthManager->GetPointsString());
}

// Works on the text alone. Exactly "100" gets no decimals, and text that already has two or more
// keeps them all, so "33.333" becomes "33.333%".
std::string DeathManager::PrettifyString(const std::string& text) {
  if (text == "100") return text + "%";
  // Always two decimals: "5" is "5.00%", "5.5" is "5.50%", "33.33" stays, and so do numbers
  // of three or more digits before the point that kills from rockets can reach ("250.50%").
  const size_t point = text.find('.');
  if (point == std::string::npos) return text + ".00%";
  const size_t decimals = text.size() - point - 1;
  // Text ending in the point, such as "5.", becomes "5.00%".
  if (decimals == 0) return text + "00%";
  if (decimals == 1) return text + "0%";
  return text + "%";
}

void DeathManager::EnableInvincibilityTimer(float respawnTime) {
  invincibilityTimer = respawnTime;
  // No running countdown rounds to -1, so the first frame writes the label even if it still shows
  // the same number from an earlier countdown.
  shownCountdown = -1;
  Show(invincibleGO, true);
  // The string has to match the operation name registered above. The delayed call hides the label,
  // while invincibilityTimer drives only its text.
  CallLater("DisableInvincibilityTimer", respawnTime);
}

void DeathManager::DisableInvincibilityTimer() {
  Show(invincibleGO, false);
}

void DeathManager::OnFrame() {
  UpdateCountdownTimer();
}

// The label is rewritten only when the rounded second changes, which spares building a string
// every frame. Starting from 3 it reads 3 while more than 2.5 s remain, 2 down to 1.5, then 1
// while more than 0.5 remain, and 0 for the last half second.
void DeathManager::UpdateCountdownTimer() {
  if (invincibilityTimer <= 0) return;
  // Rounded to the nearest whole second, halves to the even neighbour.
  const int seconds = static_cast<int>(std::nearbyint(invincibilityTimer));
  if (seconds != shownCountdown && invincibleTxt != nullptr) {
    invincibleTxt->SetText("Invincible " + std::to_string(seconds));
    shownCountdown = seconds;
  }
  // Subtracted after the text is set, so the first frame shows the full respawn time.
  invincibilityTimer -= GetEngine().DeltaTime();
}

}  // namespace game
