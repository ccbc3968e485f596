#pragma once
// The player's health. A zombie's swing does not wear it down: each landed swing pushes the
// player back (+z is forward) with an impulse of 4, or, within one unit of the back limit of
// the player's movement rectangle, deals 100 and kills. The death hands over to the
// DeathManager; the rewarded continue pushes the player forward and revives them later.

#include "engine/core/Handle.h"
#include "game/arena/HealthManager.h"

namespace engine {
class RigidBody;
class SceneObject;
}  // namespace engine

namespace game {

class DeathManager;
class PlayerMoveJoyStick;

class PlayerHealthManager : public HealthManager {
 public:
  static constexpr float kBackwardImpulse = 4;

  engine::Handle<engine::SceneObject> gameManager;
  bool shouldApplyForceBackwards = false;  // a backward push is due in the next physics step
  bool shouldApplyForceForward = false;    // a forward push is due in the next physics step
  float forwardForce = 8;                  // size of the push after a rewarded continue

  // A zombie's swing landed (the player is alive).
  void SwingAtPlayer();
  void RevivePlayer();
  void PushPlayerForward();
  void Die() override;

  void OnCreate() override;
  void OnPhysicsStep() override;

 private:
  DeathManager* deathManager = nullptr;
  PlayerMoveJoyStick* playerMove = nullptr;
  engine::RigidBody* m_RigidBody = nullptr;
};

}  // namespace game
