#pragma once
// The main menu's play button: holds the selected map and, on a release that counts, loads
// the arena scene named after it ("TheGardenSceneV2", "TheHallwayScene").

#include "engine/core/Component.h"
#include "game/shared/Enums.h"

namespace engine {
class Button;
}

namespace game {

class PlayButton : public engine::Component {
 public:
  AvailableMaps currentSelectedMap = AvailableMaps::TheGardenSceneV2;

  void OnCreate() override;
  void OnRelease(const engine::PointerEvent& event) override;

  // Its own button control (null when there is none).
  engine::Button* Control() const { return m_Button; }

 private:
  engine::Button* m_Button = nullptr;
};

}  // namespace game
