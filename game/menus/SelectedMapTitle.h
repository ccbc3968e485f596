#pragma once
// The name of the map the carousel has selected, over the menu: the LocalizedText on the same
// object shows `titles[selected]` (one reference per map, in the maps' order) and follows the
// play button's selection from frame to frame.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/l10n/LocalizedString.h"

namespace engine {
class LocalizedText;
}

namespace game {

class PlayButton;

class SelectedMapTitle : public engine::Component {
 public:
  engine::Handle<PlayButton> play;
  std::vector<engine::LocalizedString> titles;  // one per map
  int shownMap = -1;                            // the map whose title is shown

  void OnCreate() override;
  void OnFrame() override;

 private:
  engine::LocalizedText* text = nullptr;
};

}  // namespace game
