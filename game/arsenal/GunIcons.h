#pragma once
// The icon of the gun in hand, on the interface image that shows it.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Image;
}

namespace game {

class GunIcons : public engine::Component {
 public:
  std::vector<std::string> gunIcons;         // sprites, one per regular gun, in the guns' order
  std::vector<std::string> specialGunIcons;  // one per special weapon

  void ChangeDisplayedImage(int imageIdx, bool isSpecialGun);

  void OnCreate() override;

 private:
  engine::Image* displayedImage = nullptr;
};

}  // namespace game
