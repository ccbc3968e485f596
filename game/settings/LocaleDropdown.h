#pragma once
// The language dropdown, on the object of its Dropdown. When its scene starts it waits for the
// localization to be ready, then lists every available locale by its own name ("English",
// "Français", "Deutsch"), in the list's order, standing on the selected one. Picking an entry
// selects that locale (every localized label follows at once) and stores its index under
// "Language". A locale selected some other way (the settings loader applying the stored
// language in the same frame) moves the dropdown with it, storing nothing.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class Dropdown;
class Engine;
}  // namespace engine

namespace game {

class LocaleDropdown : public engine::Component {
 public:
  void OnCreate() override;
  void OnSceneStart() override;
  void OnDestroy() override;

  // Selects entry `index` of the available locales and stores it under "Language".
  static void LocaleSelected(engine::Engine& engine, int index);

 private:
  engine::Routine FillOptions();
  engine::Dropdown* dropdown = nullptr;
  int listener_ = 0;
  int localeListener_ = 0;
};

}  // namespace game
