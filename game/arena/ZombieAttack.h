#pragma once
// The pieces of a zombie's swing. The attack clip's events open and close the harmful
// window (AnimationEventAttack, beside the Animator on the model child); the hand's trigger
// hands a blow to the player while the window is open (MeleeAttack); leaving the attack
// state sends the zombie seeking again (AttackBehavior). DestroyOnExit is a generic state
// behaviour that removes the animated object when its state is left. AttackHandPose moves
// the hand along its swing, since the engine's clips carry no transform curves.

#include <string>

#include "engine/anim/StateBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Animator;
class NavAgent;
}  // namespace engine

namespace game {

class AIController;
class PlayerHealthManager;

class AnimationEventAttack : public engine::Component {
 public:
  // Called by the attack clip's events at the start and the end of the harmful part.
  void EnableIsAttacking();
  void DisableIsAttacking();

  void OnCreate() override;

 private:
  AIController* controller = nullptr;
};

class MeleeAttack : public engine::Component {
 public:
  // A collider tagged "Player" entered the hand during the harmful window: the swing lands.
  void OnTriggerEnter(engine::Component& otherCollider) override;
  void OnCreate() override;

  PlayerHealthManager* LastPlayer() const { return playerHealth; }

 private:
  AIController* ai = nullptr;
  PlayerHealthManager* playerHealth = nullptr;  // the one met last
};

class AttackBehavior : public engine::StateBehaviour {
 public:
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;

 private:
  engine::NavAgent* agent = nullptr;
  AIController* ai = nullptr;
};

class DestroyOnExit : public engine::StateBehaviour {
 public:
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

// Swings its object (the attacking hand) from where the scene placed it out to
// reachPosition and back while the Animator above it plays attackState: out between the
// normalised times extendFrom and extendTo, held, back between retractFrom and retractTo.
class AttackHandPose : public engine::Component {
 public:
  std::string attackState = "Attack";
  engine::Vec3 reachPosition{0, 1.3f, 1.2f};  // local, at full reach
  float extendFrom = 0.4f;
  float extendTo = 0.5f;
  float retractFrom = 0.6f;
  float retractTo = 0.8f;

  // How far out the hand is at a normalised time of the attack state, 0 to 1.
  float Reach(double normalisedTime) const;

  void OnCreate() override;
  void OnActivate() override;
  void OnFrame() override;

 private:
  void Pose(float reach);
  engine::Animator* animator = nullptr;
  engine::Vec3 restPosition{0.0f};
  int attackStateIndex = -1;
  float shown = 0;
};

}  // namespace game
