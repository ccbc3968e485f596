/*
 * Takes damage off an entity's hit points and runs its death. DealDamage lowers currentHP, then
 * either triggers the flinch or marks the body dead and calls the virtual Die, which here shuts
 * the zombie down, pays and counts the kill and schedules the respawn. AIController::ResetAI later
 * restores the state and the hit points, so the same object can die again.
 */
#include "game/arena/HealthManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavAgent.h"
#include "game/arena/AIController.h"
#include "game/arena/Bounty.h"
#include "game/progression/ProgressionManager.h"

namespace game {

BACKLINE_COMPONENT(HealthManager) {
  type.Field("entityType", &HealthManager::entityType);
  type.Field("currentAliveState", &HealthManager::currentAliveState);
  type.Field("currentHP", &HealthManager::currentHP);
  type.ReadOnly("isDeadHash", &HealthManager::isDeadHash);
  type.ReadOnly("isHitHash", &HealthManager::isHitHash);
  type.Operation("DealDamage", &HealthManager::DealDamage);
}

void HealthManager::HashParameters() {
  isDeadHash = engine::Animator::ParameterId("isDead");
  isHitHash = engine::Animator::ParameterId("isHit");
}

void HealthManager::OnCreate() {
  HashParameters();
  // For other entities the references below stay null; DealDamage and Die test each one before
  // use.
  if (entityType != InfectionState::Zombie) return;
  engine::SceneObject& zombie = Object();
  anim = zombie.FindComponentDownward<engine::Animator>(true);
  agent = zombie.FindComponentDownward<engine::NavAgent>(true);
  controller = zombie.FindComponent<AIController>();
  bounty = zombie.FindComponent<Bounty>();
  if (controller != nullptr)
    if (engine::SceneObject* gameManager = controller->gameManager.Get())
      progressionManager = gameManager->FindComponent<ProgressionManager>();
  // A missing ProgressionManager is not reported here; kills then go uncounted.
  const char* missing = anim == nullptr         ? "an Animator below it"
                        : agent == nullptr      ? "a NavAgent below it"
                        : controller == nullptr ? "an AIController"
                        : bounty == nullptr     ? "a Bounty"
                                                : nullptr;
  if (missing != nullptr)
    engine::Log::Main().Error(zombie.Path() + ": HealthManager of a zombie needs " + missing);
}

void HealthManager::DealDamage(int Damage) {
  const AliveState before = currentAliveState;
  // In 64 bits, stopping at the ends of the int: a huge damage, or a dead body hit again and
  // again, never wraps the health round to a living value.
  currentHP = static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(currentHP) - Damage,
                                                        std::numeric_limits<int>::min(),
                                                        std::numeric_limits<int>::max()));
  if (currentHP <= 0) {
    // From 100, a hit of 60 leaves 40 and a flinch, and a second leaves -20 and kills. A third
    // finds the body already dead and returns, so reward, kill count and respawn are not repeated.
    if (before == AliveState::Dead) return;
    currentAliveState = AliveState::Dead;
    Die();
    return;
  }
  if (before != AliveState::Dead && anim != nullptr) anim->SetTrigger(isHitHash);
}

void HealthManager::Die() {
  if (anim != nullptr) anim->SetBool(isDeadHash, true);
  // A disabled agent also makes AIController's physics step return early; ResetAI enables it
  // again.
  if (agent != nullptr) agent->SetEnabled(false);
  if (controller != nullptr) {
    controller->CallLater("Respawn", 2.0f);
    controller->isAttacking = false;
  }
  if (bounty != nullptr) bounty->IncreasePoints(bounty->bountyReward);
  if (progressionManager != nullptr) progressionManager->IncrementKillCount();
  // Clears a flinch still pending from an earlier hit, so that it does not compete with the death.
  if (anim != nullptr) anim->ResetTrigger(isHitHash);
}

}  // namespace game
