/*
 * Shows a gun's icon by swapping the sprite of the Image found on its own object at creation,
 * picked by index from the regular or the special list.
 */
#include "game/arsenal/GunIcons.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphics.h"

namespace game {

BACKLINE_COMPONENT(GunIcons) {
  type.Field("gunIcons", &GunIcons::gunIcons);
  type.Field("specialGunIcons", &GunIcons::specialGunIcons);
}

void GunIcons::OnCreate() {
  displayedImage = Object().FindComponent<engine::Image>();
  if (displayedImage == nullptr)
    engine::Log::Main().Error(Object().Path() + ": GunIcons needs an Image on the same object");
}

void GunIcons::ChangeDisplayedImage(int imageIdx, bool isSpecialGun) {
  const std::vector<std::string>& icons = isSpecialGun ? specialGunIcons : gunIcons;
  // With three icons, 0 to 2 pass; -1 or 3 is logged and the old sprite stays. An empty list
  // refuses every index.
  if (imageIdx < 0 || imageIdx >= static_cast<int>(icons.size())) {
    engine::Log::Main().Error(Object().Path() + ": GunIcons has no " + (isSpecialGun ? "special " : "") +
                              "gun icon " + std::to_string(imageIdx) + " (it has " +
                              std::to_string(icons.size()) + ")");
    return;
  }
  // Still null before OnCreate has run or when the object has no Image; the call then changes
  // nothing.
  if (displayedImage != nullptr) displayedImage->sprite = icons[static_cast<size_t>(imageIdx)];
}

}  // namespace game
