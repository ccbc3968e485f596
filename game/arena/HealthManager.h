#pragma once
// One health model for zombies and the player: hit points that start at 100, an alive
// state, and a death that happens once. A zombie's death makes it fall, stops its agent,
// pays its bounty, counts a kill, and returns it to its pool two seconds later.

#include "engine/core/Component.h"
#include "game/shared/Enums.h"
#include "game/shared/IAimTarget.h"

namespace engine {
class Animator;
class NavAgent;
}  // namespace engine

namespace game {

class AIController;
class Bounty;
class ProgressionManager;

class HealthManager : public engine::Component, public IAimTarget {
 public:
  InfectionState entityType = InfectionState::Zombie;
  AliveState currentAliveState = AliveState::Alive;
  int currentHP = 100;  // keeps falling below 0 when a dead body is hit again
  int isDeadHash = 0;
  int isHitHash = 0;

  // Lowers the hit points; at 0 or below a living body dies (once), else a zombie flinches.
  void DealDamage(int Damage);
  virtual void Die();
  bool IsAlive() const override { return currentAliveState == AliveState::Alive; }

  void OnCreate() override;

  engine::Animator* Anim() const { return anim; }
  engine::NavAgent* Agent() const { return agent; }
  AIController* Controller() const { return controller; }

 protected:
  void HashParameters();

  engine::Animator* anim = nullptr;
  engine::NavAgent* agent = nullptr;
  AIController* controller = nullptr;
  Bounty* bounty = nullptr;
  ProgressionManager* progressionManager = nullptr;
};

}  // namespace game
