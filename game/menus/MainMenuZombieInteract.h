#pragma once
// A tap on the showcase zombie, on a collider object of it on the layer "Interactable":
// the zombie flinches ("Hit") and groans, at most once per hitAnimDeadTime seconds since its
// last reaction or its scene start (the time ZombiePlaceholder1Animations holds).

#include "engine/core/Component.h"
#include "game/shared/IInteractable.h"

namespace engine {
class Animator;
class AudioSource;
}  // namespace engine

namespace game {

class ZombiePlaceholder1Animations;

class MainMenuZombieInteract : public engine::Component, public IInteractable {
 public:
  float hitAnimDeadTime = 1.5f;  // least scaled seconds between two reactions

  void OnCreate() override;
  void Interact() override;

  int hitHash = 0;

 private:
  engine::Animator* anim = nullptr;
  ZombiePlaceholder1Animations* zombie1Placeholder = nullptr;
  engine::AudioSource* audioSource = nullptr;
};

}  // namespace game
