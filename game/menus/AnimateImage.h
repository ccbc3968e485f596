#pragma once
// A hint that plays until the player has once used the map carousel's right arrow: the
// animator on the same object is switched off when it is created and on again when its scene
// starts, unless the store holds "NeverCycledMaps". The arrow switches it off at its first use.

#include "engine/core/Component.h"

namespace engine {
class Animator;
}

namespace game {

class AnimateImage : public engine::Component {
 public:
  void OnCreate() override;
  void OnSceneStart() override;

 private:
  engine::Animator* anim = nullptr;
};

}  // namespace game
