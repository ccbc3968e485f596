#pragma once
// The main menu's showcase zombie, on its animated object beside the Animator: starts the
// current state from a random point at scene start, taunts now and then (the idle clip's
// ShouldTaunt event fires "Taunt" with the chance tauntChance) and holds the time of its last
// reaction to a tap (MainMenuZombieInteract reads and writes it).

#include "engine/core/Component.h"

namespace engine {
class Animator;
}

namespace game {

class ZombiePlaceholder1Animations : public engine::Component {
 public:
  float tauntChance = 0.25f;  // at each taunt event of the idle clip
  // The scaled game clock at scene start or at the last reaction to a tap.
  float lastInteractTime = 0;

  void OnCreate() override;
  void OnSceneStart() override;

  // The idle clip's event: fires "Taunt" when a uniform draw in [0, 1] is at most tauntChance.
  void ShouldTaunt();

  int tauntHash = 0;

 private:
  engine::Animator* anim = nullptr;
};

}  // namespace game
