#pragma once
// The main menu's map-unlock button: a release over it (no release rule, no click) stores
// the selected map as unlocked, shows it unlocked, plays the unlock chime and, for a
// signed-in player, reports the adventurer achievement. The points total is not spent.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class MainMenuAudio;
class UnlockMapManager;

class UnlockMapButton : public engine::Component {
 public:
  engine::Handle<UnlockMapManager> mapManager;
  engine::Handle<MainMenuAudio> menuAudio;

  void OnRelease(const engine::PointerEvent& event) override;

 private:
  void UnlockAchievement();
};

}  // namespace game
