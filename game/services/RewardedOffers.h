#pragma once
// The two offers of the end-of-run screens, paid by a rewarded video (RewardedVideoButton).
//
//   AcceptKeepPlaying  the continue: the screens give way to the run, the world resumes,
//                      every zombie on stage dies and pays, the player is pushed forward
//                      2 s later and revived (health 100) 10 s later, the invincibility
//                      countdown runs meanwhile; the offer then stops listening
//   AcceptDoubleUp     the run's points go into the stored total once more and double, the
//                      statistics show them, the double-up panel closes and the control that
//                      opened it (DoubleUpGO) is hidden for the rest of this game over
//
// Until the revive the player's health stays dead: zombies do not swing at a dead player and
// no damage ends the run again, which makes the ten seconds untouchable.

#include "engine/core/Handle.h"
#include "game/services/RewardedVideoButton.h"

namespace game {

class DeathManager;
class PlayerHealthManager;
class WealthManager;

class AcceptKeepPlaying : public RewardedVideoButton {
 public:
  static constexpr float kReviveDelay = 10;  // scaled seconds from the reward to the revival
  static constexpr float kPushDelay = 2;     // scaled seconds from the reward to the push

  engine::Handle<engine::SceneObject> gameManager;
  engine::Handle<engine::SceneObject> player;

  // Scheduled by name by the reward; they run although the offer's panel is hidden by then.
  void RevivePlayerCall();
  void PushPlayerCall();

  void OnCreate() override;

 protected:
  void GiveReward() override;
  bool StopsListeningAfterReward() const override { return true; }
  bool StopsListeningAfterFailure() const override { return true; }

 private:
  DeathManager* deathManager = nullptr;
  PlayerHealthManager* playerHealth = nullptr;
};

class AcceptDoubleUp : public RewardedVideoButton {
 public:
  engine::Handle<engine::SceneObject> gameManager;
  engine::Handle<engine::SceneObject> DoubleUpGO;  // the control that opens the double-up offer

  void OnCreate() override;

 protected:
  void GiveReward() override;
  bool StopsListeningAfterReward() const override { return true; }
  bool StopsListeningAfterFailure() const override { return true; }
  void AfterReward() override;

 private:
  DeathManager* deathManager = nullptr;
  WealthManager* wealthManager = nullptr;
};

}  // namespace game
