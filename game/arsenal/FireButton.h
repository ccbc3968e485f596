#pragma once
// The on-screen fire button (its object is tagged "FireButton"): whether it is held, and
// whether it was let go since the last semi-automatic shot. The gun in hand reads both
// every frame; a press holds it, a lift releases it wherever the finger is then.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Controls.h"
#include "game/shared/IFireTrigger.h"

namespace game {

class GunAudio;

class FireButton : public engine::Component, public engine::PointerHandler, public IFireTrigger {
 public:
  bool isHoldingDownFireButton = false;
  bool fireButtonReleasedSinceLastCall = true;
  // The sounds of the gun in hand; each Weapon writes it when it is taken up.
  engine::Handle<GunAudio> gunAudio;

  void OnPress(const engine::PointerEvent& event) override;
  void OnRelease(const engine::PointerEvent& event) override;
  // The press handler: the button is held (a finger, or the fire key on a desktop).
  void Hold();
  // The release handler: lets go of the button and stops a full-automatic sound. The death
  // of the player calls it too, with no finger involved.
  void Release() override;
};

}  // namespace game
