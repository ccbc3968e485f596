/*
 * Resolves a zombie's swing at the player as either a push or a death. SwingAtPlayer compares the
 * player's z with the back limit, then either deals damage through the inherited DealDamage, which
 * calls the Die defined here, or raises a flag. OnPhysicsStep turns raised flags into impulses on
 * the rigid body and clears them.
 */
#include "game/arena/PlayerHealthManager.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "game/player/PlayerMoveJoyStick.h"
#include "game/progression/DeathManager.h"

namespace game {

BACKLINE_COMPONENT(PlayerHealthManager) {
  type.Base<HealthManager>();
  type.Field("gameManager", &PlayerHealthManager::gameManager);
  type.ReadOnly("shouldApplyForceBackwards", &PlayerHealthManager::shouldApplyForceBackwards);
  type.ReadOnly("shouldApplyForceForward", &PlayerHealthManager::shouldApplyForceForward);
  type.Field("forwardForce", &PlayerHealthManager::forwardForce).AtLeast(0);
  type.Operation("SwingAtPlayer", &PlayerHealthManager::SwingAtPlayer);
  type.Operation("RevivePlayer", &PlayerHealthManager::RevivePlayer);
  type.Operation("PushPlayerForward", &PlayerHealthManager::PushPlayerForward);
}

namespace {

// A bare number as the log shows it: the shortest text that reads back as the same float.
std::string Bare(float value) {
  char buffer[32];
  // 1.26f is tried as 1, then as 1.3, and matches with three digits. Nine significant digits are
  // enough for any finite float.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value) break;
  }
  return buffer;
}

}  // namespace

void PlayerHealthManager::OnCreate() {
  // The player's own creation step: the zombie references stay empty.
  HashParameters();
  if (engine::SceneObject* manager = gameManager.Get()) deathManager = manager->FindComponent<DeathManager>();
  playerMove = Object().FindComponent<PlayerMoveJoyStick>();
  m_RigidBody = Object().FindComponent<engine::RigidBody>();
  engine::Log& log = engine::Log::Main();
  const std::string where = Object().Path() + ": PlayerHealthManager ";
  if (deathManager == nullptr)
    log.Error(where + "finds no DeathManager on its gameManager; a death will not end the run");
  if (playerMove == nullptr)
    log.Error(where + "needs a PlayerMoveJoyStick on the same object for its back limit");
  if (m_RigidBody == nullptr) log.Error(where + "needs a RigidBody on the same object to be pushed");
}

void PlayerHealthManager::SwingAtPlayer() {
  const engine::Vec3 position = Object().Position();
  // With minHorizontalZ at -4 the limit is -3: a player at z -3.2 takes the damage, one at -1 is
  // pushed. Without a PlayerMoveJoyStick the limit is 1.
  const float backLimit = (playerMove != nullptr ? playerMove->minHorizontalZ : 0.0f) + 1;
  if (position.z <= backLimit) {
    engine::Log::Main().Plain(Bare(position.z));
    engine::Log::Main().Plain(Bare(backLimit));
    DealDamage(100);
    return;
  }
  // Only a flag, so several swings landing before the next physics step give a single push.
  shouldApplyForceBackwards = true;
  engine::Log::Main().Plain("Applied force");
}

void PlayerHealthManager::OnPhysicsStep() {
  if (shouldApplyForceBackwards) {
    if (m_RigidBody != nullptr) m_RigidBody->AddImpulse({0, 0, -kBackwardImpulse});
    shouldApplyForceBackwards = false;
  }
  // Both pushes can fall in one step; with the default forwardForce they sum to 8 - 4 = 4 forward.
  if (shouldApplyForceForward) {
    if (m_RigidBody != nullptr) m_RigidBody->AddImpulse({0, 0, forwardForce});
    shouldApplyForceForward = false;
  }
}

void PlayerHealthManager::Die() {
  if (deathManager != nullptr) deathManager->OnDeath();
}

void PlayerHealthManager::RevivePlayer() {
  // State and hit points must go back together: with the state left at Dead, DealDamage would
  // return at 0 hit points without calling Die, and the next death would not reach the
  // DeathManager.
  currentAliveState = AliveState::Alive;
  currentHP = 100;
}

void PlayerHealthManager::PushPlayerForward() {
  shouldApplyForceForward = true;
}

}  // namespace game
