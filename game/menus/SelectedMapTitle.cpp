/*
 * Follows the play button's selection by polling it once a frame, and passes a title on to the
 * text component only when the selection has changed. Setup problems are logged at creation and
 * then tolerated: without a text or a play button the frame step does nothing.
 */
#include "game/menus/SelectedMapTitle.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/l10n/LocalizedText.h"
#include "game/menus/PlayButton.h"

namespace game {

BACKLINE_COMPONENT(SelectedMapTitle) {
  type.Field("play", &SelectedMapTitle::play);
  type.Field("titles", &SelectedMapTitle::titles);
  type.ReadOnly("shownMap", &SelectedMapTitle::shownMap);
}

void SelectedMapTitle::OnCreate() {
  text = Object().FindComponent<engine::LocalizedText>();
  if (text == nullptr)
    engine::Log::Main().Error(Object().Path() +
                              ": SelectedMapTitle needs a LocalizedText on the same object");
  if (titles.size() != static_cast<size_t>(AvailableMaps::NumberOfTypes))
    engine::Log::Main().Error(Object().Path() + ": SelectedMapTitle has " + std::to_string(titles.size()) +
                              " titles for " +
                              std::to_string(static_cast<int>(AvailableMaps::NumberOfTypes)) +
                              " maps; a map without one keeps the last title shown");
}

void SelectedMapTitle::OnFrame() {
  const PlayButton* button = play.Get();
  if (button == nullptr || text == nullptr) return;
  const int selected = static_cast<int>(button->currentSelectedMap);
  // `shownMap` starts at -1, so the first frame differs from any valid index and even map 0 gets
  // its title set.
  if (selected == shownMap) return;
  // Recorded before the range check, so a map without a title is handled once, not retried every
  // frame: with 2 titles, selecting index 2 leaves the old title standing.
  shownMap = selected;
  if (selected >= 0 && static_cast<size_t>(selected) < titles.size()) text->SetReference(titles[selected]);
}

}  // namespace game
