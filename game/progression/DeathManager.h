#pragma once
// The end of a run: on the player's death the world stops (time scale 0), the in-run
// interface gives way to the end-of-run screens, the run's new points go into the stored
// total and are reported, and the player is offered to keep playing while the run has
// continue chances left, else shown the statistics. After a continue a countdown label
// shows the seconds of invincibility left. Lives on the game manager object of the arena
// scene, next to the ledger, the progression and the stat tracker.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class IFireTrigger;
class IZombieDirector;
class ProgressionManager;
class StatTracker;
class WealthManager;

class DeathManager : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> gameOverPanel;  // root of the end-of-run screens
  engine::Handle<engine::SceneObject> backgroundImg;  // the backdrop behind them
  engine::Handle<engine::SceneObject> keepPlayingPanel;
  engine::Handle<engine::SceneObject> gameOverStatsPanel;
  engine::Handle<engine::SceneObject> doubleUpPanel;
  engine::Handle<engine::SceneObject> aliveUI;  // the in-run interface
  engine::Handle<engine::Text> totalKillsTxt;
  engine::Handle<engine::Text> timeSurvivedTxt;
  engine::Handle<engine::Text> accuracyTxt;
  engine::Handle<engine::Text> totalPointsTxt;
  int keepPlayingChances = 1;                        // how many deaths of a run offer a continue
  int deathCountThisSession = 0;                     // deaths in this run
  int pointsAlreadyGiven = 0;                        // how much of the run's points the stored total holds
  engine::Handle<engine::SceneObject> invincibleGO;  // the invincibility countdown label
  float invincibilityTimer = 0;                      // seconds of invincibility left
  engine::Handle<engine::SceneObject> fireButton;    // the on-screen fire button
  // The spawn director on the same object, found when the component is created: the
  // continue kills every zombie on stage through it.
  IZombieDirector* spawnManager = nullptr;

  // The player has died (called by the player's health component).
  void OnDeath();
  void UnPauseGame();
  // Refreshes the four statistics (also after the double-up reward).
  void UpdateStatTexts();
  // Starts the countdown label for `respawnTime` seconds (the continue calls it with 10).
  void EnableInvincibilityTimer(float respawnTime);
  // Run by name when the countdown's time is up: hides the label.
  void DisableInvincibilityTimer();

  // The accuracy's text: two decimals and a per cent sign ("0.00%", "33.33%"); exactly
  // 100 shows as "100%".
  static std::string PrettifyString(const std::string& text);

  void OnCreate() override;
  void OnFrame() override;

 private:
  void PauseGame();
  void UpdateCountdownTimer();

  WealthManager* wealthManager = nullptr;
  StatTracker* statTrack = nullptr;
  ProgressionManager* progression = nullptr;
  engine::Text* invincibleTxt = nullptr;
  IFireTrigger* fireTrigger = nullptr;
  int shownCountdown = -1;  // the whole seconds the label shows now
};

}  // namespace game
