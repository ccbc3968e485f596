#include "game/arena/ZombieAttack.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavAgent.h"
#include "game/arena/AIController.h"
#include "game/arena/PlayerHealthManager.h"

namespace game {

BACKLINE_COMPONENT(AnimationEventAttack) {
  type.Operation("EnableIsAttacking", &AnimationEventAttack::EnableIsAttacking);
  type.Operation("DisableIsAttacking", &AnimationEventAttack::DisableIsAttacking);
}

BACKLINE_COMPONENT(MeleeAttack) {}

BACKLINE_COMPONENT(AttackHandPose) {
  type.Field("attackState", &AttackHandPose::attackState);
  type.Field("reachPosition", &AttackHandPose::reachPosition);
  type.Field("extendFrom", &AttackHandPose::extendFrom).Range(0, 1);
  type.Field("extendTo", &AttackHandPose::extendTo).Range(0, 1);
  type.Field("retractFrom", &AttackHandPose::retractFrom).Range(0, 1);
  type.Field("retractTo", &AttackHandPose::retractTo).Range(0, 1);
}

BACKLINE_STATE_BEHAVIOUR(AttackBehavior);
BACKLINE_STATE_BEHAVIOUR(DestroyOnExit);

// --- AnimationEventAttack -----------------------------------------------------------------

void AnimationEventAttack::OnCreate() {
  controller = Object().FindComponentUpward<AIController>();
  if (controller == nullptr)
    engine::Log::Main().Error(Object().Path() +
                              ": AnimationEventAttack finds no AIController on its object or above it");
}

void AnimationEventAttack::EnableIsAttacking() {
  if (controller != nullptr) controller->isAttacking = true;
}

void AnimationEventAttack::DisableIsAttacking() {
  if (controller != nullptr) controller->isAttacking = false;
}

// --- MeleeAttack --------------------------------------------------------------------------

void MeleeAttack::OnCreate() {
  ai = Object().FindComponentUpward<AIController>();
  if (ai == nullptr)
    engine::Log::Main().Error(Object().Path() +
                              ": MeleeAttack finds no AIController on its object or above it");
}

void MeleeAttack::OnTriggerEnter(engine::Component& otherCollider) {
  if (ai == nullptr || !otherCollider.Object().HasTag("Player") || !ai->isAttacking) return;
  playerHealth = otherCollider.Object().FindComponent<PlayerHealthManager>();
  if (playerHealth != nullptr && playerHealth->currentAliveState == AliveState::Alive)
    playerHealth->SwingAtPlayer();
}

// --- AttackBehavior, DestroyOnExit --------------------------------------------------------

void AttackBehavior::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  agent = animator.Object().FindComponent<engine::NavAgent>();
  ai = animator.Object().FindComponentUpward<AIController>();
  if (ai == nullptr || !ai->IsAlive()) return;
  if (agent != nullptr) agent->updatePosition = true;
  ai->isAttacking = false;
  ai->SetTowardsPlayerDestination();
}

void DestroyOnExit::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  animator.GetEngine().Destroy(&animator.Object());
}

// --- AttackHandPose -----------------------------------------------------------------------

void AttackHandPose::OnCreate() {
  restPosition = Object().LocalPosition();
  if (engine::SceneObject* parent = Object().Parent())
    animator = parent->FindComponentUpward<engine::Animator>();
  if (animator == nullptr) {
    engine::Log::Main().Error(Object().Path() + ": AttackHandPose finds no Animator above it");
    return;
  }
  if (const engine::AnimationController* controller = animator->Controller())
    attackStateIndex = controller->FindState(attackState);
  if (attackStateIndex < 0)
    engine::Log::Main().Error(Object().Path() + ": AttackHandPose: the animation controller has no state \"" +
                              attackState + "\"");
}

float AttackHandPose::Reach(double normalisedTime) const {
  const float t = static_cast<float>(std::clamp(normalisedTime, 0.0, 1.0));
  auto ramp = [](float from, float to, float at) {
    return to > from ? std::clamp((at - from) / (to - from), 0.0f, 1.0f) : (at >= to ? 1.0f : 0.0f);
  };
  return ramp(extendFrom, extendTo, t) * (1 - ramp(retractFrom, retractTo, t));
}

// Each appearance starts with the hand at rest (a reset animator holds no swing).
void AttackHandPose::OnActivate() {
  shown = -1;
  Pose(0);
}

void AttackHandPose::OnFrame() {
  if (animator == nullptr || attackStateIndex < 0) return;
  const engine::AnimatorStateInfo state = animator->CurrentStateInfo();
  Pose(state.index == attackStateIndex ? Reach(state.normalisedTime) : 0.0f);
}

void AttackHandPose::Pose(float reach) {
  if (reach == shown) return;
  shown = reach;
  Object().SetLocalPosition(restPosition + (reachPosition - restPosition) * reach);
}

}  // namespace game
