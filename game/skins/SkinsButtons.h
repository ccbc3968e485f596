#pragma once
// One button per gun skin in the skins scene. A release that counts (the release rule, with
// its click) puts that gun in that skin on the showcase (DisplayManager). The button shows
// whether its skin is locked (its lock image, the button's second child, hidden once the
// skin is default or owned) and whether it is equipped (the button's image tinted
// equippedColor, the gun's other skins defaultColor).
//
// A default skin's button stores its equipped key as 1 when it is created and the key is
// missing, so a fresh store opens with every gun in its default skin.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "game/shared/Enums.h"

namespace engine {
class Image;
class PrefsStore;
}  // namespace engine

namespace game {

class DisplayManager;

class SkinsButtons : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> gameManager;  // carries the DisplayManager
  WeaponName weaponName = WeaponName::Revolver_;
  SkinType skinType = SkinType::Default_;
  bool isDefaultSkin = false;  // true exactly for the Default_ buttons
  std::string unlockedPlayerPrefKey;
  std::string EquippedPlayerPrefKey;
  engine::Color defaultColor{205 / 255.0f, 205 / 255.0f, 205 / 255.0f, 1};
  engine::Color equippedColor{0.90196f, 0.90196f, 0.90196f, 1};

  void UpdateLockImage();
  void UpdateEquippedIndicator();

  void OnCreate() override;
  void OnSceneStart() override;
  void OnRelease(const engine::PointerEvent& event) override;

  engine::SceneObject* LockImage() const { return lockImg.Get(); }

 private:
  void InitEquippedPlayerPref();

  DisplayManager* showcase = nullptr;
  engine::Handle<engine::SceneObject> lockImg;
  engine::Image* BtnImg = nullptr;
  engine::PrefsStore* prefs = nullptr;
};

}  // namespace game
