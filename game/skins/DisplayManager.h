#pragma once
// The skins scene's showcase: which gun is on display, in which skin, whether that skin is
// locked, and the showcase's turn and zoom put back. It sits on the scene's game manager
// beside TouchFeatures.
//
//   scene start     the revolver in the last of its skins whose equipped key holds 1 (its
//                   default when none does), never locked, the skin buttons' locks and
//                   equipped tints brought up to date
//   a skin button   UpdateDisplayedInfo, then ShowcaseGun: that gun alone, dressed in that
//                   skin; a locked skin shows the lock screen and the grey overlays, and the
//                   save and reset buttons and the touch controls stop working
//   save            the displayed skin equipped, the gun's other skins unequipped, one save
//   a video paid    one random locked skin unlocked and shown, with the unlock pop-up (the
//                   full-unlock pop-up when nothing is left)
//
// Keys: gun + skin + "Owned" (1 unlocked, 0 locked; a default skin has none) and gun + skin +
// "Equipped" (1 worn in the arena). A stored value other than 0 or 1 is read as the rules say
// (only 1 counts as yes) and a warning names the key and the value.

#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/effects/Material.h"
#include "game/shared/Enums.h"

namespace engine {
class Button;
class PrefsStore;
}  // namespace engine

namespace game {

class SkinsButtons;
class TouchFeatures;
class UnlockPopUpRef;

class DisplayManager : public engine::Component {
 public:
  static constexpr int kGuns = 7;
  static constexpr int kSkins = 3;

  engine::Handle<engine::SceneObject> guns;  // the showcase: the parent of every showcase gun
  std::vector<engine::Handle<engine::SceneObject>> featuredGuns;  // one per WeaponName, in order
  std::vector<engine::MaterialPtr> revolverSkins, m1911Skins, P90Skins, machinegun2Skins, deagleSkins,
      uziSkins, rpkSkins;
  // The seven lists above in that order: featuredGunsMaterials[gun][skin].
  std::vector<std::vector<engine::MaterialPtr>> featuredGunsMaterials;
  std::vector<engine::Handle<engine::SceneObject>> skinsButtons;
  std::vector<SkinsButtons*> skinsButtonsComponents;

  WeaponName displayedWeapon = WeaponName::Revolver_;
  SkinType displayedSkin = SkinType::Default_;
  bool isSkinDefault = true;
  std::string unlockedPlayerPrefKey;
  std::string EquippedPlayerPrefKey;

  engine::Handle<engine::SceneObject> lockShowcaseScreen;
  engine::Handle<engine::SceneObject> resetBtnGO, resetGray;
  engine::Handle<engine::SceneObject> saveBtnGO, saveGray;
  engine::Handle<engine::SceneObject> unlockPopUp;
  engine::Handle<engine::SceneObject> popUpText;  // carries the UnlockPopUpRef
  engine::Handle<engine::SceneObject> fullUnlockPopUp;

  std::string revolverKey;
  bool revEquippedFlag = false;

  void UpdateDisplayedInfo(WeaponName weaponName, SkinType skinType, bool isDefault);
  void ShowcaseGun();
  void SaveEquippedSkin();
  void ResetDisplay();
  void UnlockRandomSkin();

  void OnCreate() override;
  void OnSceneStart() override;

  // Whether the displayed skin is locked now (the lock screen is up).
  bool DisplayLocked() const { return displayLocked; }

 private:
  void PopulateLists();
  void UpdateShowcaseRevolver();
  void ManageGunLock();
  void EnableDisplayButtons(bool Enabled);
  void ChangeGunSkin(engine::SceneObject& gun);
  std::vector<std::string> GetUnlockableSkins();
  void UpdateDisplayInfoByString(const std::string& unlockKey);
  void UpdateBtnLockImgs();
  void UpdateEquippedIndicator();
  void UpdateEquippedIndicator(WeaponName weapon);
  // The stored integer of a skin key, with a warning when it is neither 0 nor 1.
  int ReadSkinKey(const std::string& key) const;

  TouchFeatures* touchFeatures = nullptr;
  engine::Button* resetButton = nullptr;
  engine::Button* saveButton = nullptr;
  engine::Quat defaultRotation{1, 0, 0, 0};
  UnlockPopUpRef* popUpRef = nullptr;
  engine::PrefsStore* prefs = nullptr;
  bool displayLocked = false;
};

// A stored skin key's value as its readers take it: only 1 means yes. A value other than 0
// or 1 is logged once per read as a warning naming the key and the value.
int ReadSkinValue(const engine::PrefsStore& prefs, const std::string& key);

}  // namespace game
