#pragma once
// The unlock button's release handler: a tap on the ready button unlocks the next gun and
// puts it straight in the hands, or, once every gun is unlocked, refills the reserves of all
// of them; then the button starts filling again for the next tier. It never looks at the
// kill count: the button only takes a press while it is ready (a disabled control takes none).

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class IWeaponUnlocks;
class ProgressionManager;

class UnlockButton : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> player;       // carries the weapon manager
  engine::Handle<engine::SceneObject> gameManager;  // carries the progression

  void OnCreate() override;
  void OnRelease(const engine::PointerEvent& event) override;

 private:
  IWeaponUnlocks* weaponManager = nullptr;
  ProgressionManager* progressionManager = nullptr;
};

}  // namespace game
