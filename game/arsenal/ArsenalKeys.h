#pragma once
// The desktop's keys for the arena interface, on its canvas: the fire key holds the fire
// button while it is down, the reload key and the two cycle keys click their buttons as a
// finger would, and the settings key opens the in-run settings (and closes them again). It
// does nothing where there is no keyboard (no key table installed), and nothing while its
// canvas is hidden (after the player's death).

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Button;
}

namespace game {

class FireButton;
class InGameCloseSettings;
class InGameSettingBtn;

class ArsenalKeys : public engine::Component {
 public:
  engine::Handle<FireButton> fireButton;
  engine::Handle<engine::Button> reloadButton;
  engine::Handle<engine::Button> cycleLeftButton;
  engine::Handle<engine::Button> cycleRightButton;
  engine::Handle<InGameSettingBtn> settingsButton;
  engine::Handle<InGameCloseSettings> closeSettingsButton;

  void OnFrame() override;
};

}  // namespace game
