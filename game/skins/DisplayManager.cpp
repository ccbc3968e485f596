/*
 * Drives the skins showcase from three pieces of state: the displayed gun, the displayed skin and
 * whether that skin is a default one. Callers set these first, and ShowcaseGun then dresses the
 * gun, hides the others, applies the lock and resets the pose. Ownership and equipment live in the
 * preference store as integers under one key per gun, skin and purpose. Saving and unlocking write
 * there before telling the skin buttons to refresh, and the creation step must have cached the
 * store, controls and material table beforehand.
 */
#include "game/skins/DisplayManager.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Controls.h"
#include "game/settings/PrefKeys.h"
#include "game/skins/SkinsButtons.h"
#include "game/skins/TouchFeatures.h"
#include "game/skins/UnlockPopUpRef.h"

namespace game {

BACKLINE_COMPONENT(DisplayManager) {
  type.Field("guns", &DisplayManager::guns);
  type.Field("featuredGuns", &DisplayManager::featuredGuns);
  type.Field("revolverSkins", &DisplayManager::revolverSkins);
  type.Field("m1911Skins", &DisplayManager::m1911Skins);
  type.Field("P90Skins", &DisplayManager::P90Skins);
  type.Field("machinegun2Skins", &DisplayManager::machinegun2Skins);
  type.Field("deagleSkins", &DisplayManager::deagleSkins);
  type.Field("uziSkins", &DisplayManager::uziSkins);
  type.Field("rpkSkins", &DisplayManager::rpkSkins);
  type.Field("skinsButtons", &DisplayManager::skinsButtons);
  type.ReadOnly("displayedWeapon", &DisplayManager::displayedWeapon);
  type.ReadOnly("displayedSkin", &DisplayManager::displayedSkin);
  type.ReadOnly("isSkinDefault", &DisplayManager::isSkinDefault);
  type.ReadOnly("unlockedPlayerPrefKey", &DisplayManager::unlockedPlayerPrefKey);
  type.ReadOnly("EquippedPlayerPrefKey", &DisplayManager::EquippedPlayerPrefKey);
  type.Field("lockShowcaseScreen", &DisplayManager::lockShowcaseScreen);
  type.Field("resetBtnGO", &DisplayManager::resetBtnGO);
  type.Field("resetGray", &DisplayManager::resetGray);
  type.Field("saveBtnGO", &DisplayManager::saveBtnGO);
  type.Field("saveGray", &DisplayManager::saveGray);
  type.Field("unlockPopUp", &DisplayManager::unlockPopUp);
  type.Field("popUpText", &DisplayManager::popUpText);
  type.Field("fullUnlockPopUp", &DisplayManager::fullUnlockPopUp);
  type.ReadOnly("revolverKey", &DisplayManager::revolverKey);
  type.ReadOnly("revEquippedFlag", &DisplayManager::revEquippedFlag);
  type.Operation("ShowcaseGun", &DisplayManager::ShowcaseGun);
  type.Operation("SaveEquippedSkin", &DisplayManager::SaveEquippedSkin);
  type.Operation("ResetDisplay", &DisplayManager::ResetDisplay);
  type.Operation("UnlockRandomSkin", &DisplayManager::UnlockRandomSkin);
}

namespace {

// An empty handle is skipped, so a scene may leave out an overlay or a pop-up.
void Show(const engine::Handle<engine::SceneObject>& object, bool shown) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(shown);
}

constexpr std::string_view kNoReSkin = "NoReSkin";

const std::string& OwnedKey(int gun, int skin) {
  return SkinKey(static_cast<WeaponName>(gun), static_cast<SkinType>(skin), VarType::Owned);
}

const std::string& EquippedKey(int gun, int skin) {
  return SkinKey(static_cast<WeaponName>(gun), static_cast<SkinType>(skin), VarType::Equipped);
}

// The value of `E` whose name is `part` followed by "_"; false when there is none.
template <typename E>
bool FromNamePart(std::string_view part, E& out) {
  // The length check demands the whole name: "Skin2" matches "Skin2_", but "Skin" does not. The
  // index is cast straight to the enum, so the names must be listed in value order, counting from
  // 0. On failure the output is left untouched.
  const auto& names = engine::EnumNames<E>::names;
  for (size_t i = 0; i < std::size(names); ++i) {
    const std::string_view name = names[i];
    if (name.size() == part.size() + 1 && name.substr(0, part.size()) == part && name.back() == '_') {
      out = static_cast<E>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

int ReadSkinValue(const engine::PrefsStore& prefs, const std::string& key) {
  const int stored = prefs.GetInt(key);
  if (stored != 0 && stored != 1)
    engine::Log::Main().Warning("\"" + key + "\" holds " + std::to_string(stored) +
                                ", outside 0 to 1; only 1 counts as set");
  // An odd value is returned as stored, not clamped, so callers must compare it with the number
  // they mean instead of testing for nonzero.
  return stored;
}

int DisplayManager::ReadSkinKey(const std::string& key) const {
  // Without a preference store each key reads as 0, that is, neither owned nor equipped.
  return prefs != nullptr ? ReadSkinValue(*prefs, key) : 0;
}

void DisplayManager::OnCreate() {
  // The outer index is a WeaponName value and the inner one a SkinType value, so this order must
  // follow the enum. The lists are copied here; changing one of the fields later does not alter
  // the table.
  featuredGunsMaterials = {revolverSkins, m1911Skins, P90Skins, machinegun2Skins,
                           deagleSkins,   uziSkins,   rpkSkins};
  if (engine::SceneObject* o = resetBtnGO.Get()) resetButton = o->FindComponent<engine::Button>();
  if (engine::SceneObject* o = saveBtnGO.Get()) saveButton = o->FindComponent<engine::Button>();
  defaultRotation = engine::EulerDegrees(0, 0, 0);
  skinsButtonsComponents.clear();
  if (engine::SceneObject* o = popUpText.Get()) popUpRef = o->FindComponent<UnlockPopUpRef>();
  touchFeatures = Object().FindComponent<TouchFeatures>();
  prefs = GetEngine().Service<engine::PrefsStore>();

  engine::Log& log = engine::Log::Main();
  const std::string where = Object().Path() + ": DisplayManager";
  // These checks only log. The scene goes on with what it has, which is why later code tests
  // indexes, materials and pointers again.
  if (static_cast<int>(featuredGuns.size()) != kGuns)
    log.Error(where + ": featuredGuns holds " + std::to_string(featuredGuns.size()) +
              " guns; it needs one per gun (7), and a gun without an entry is never shown");
  static constexpr const char* kListNames[kGuns] = {
      "revolverSkins", "m1911Skins", "P90Skins", "machinegun2Skins", "deagleSkins", "uziSkins", "rpkSkins"};
  for (int g = 0; g < kGuns; ++g) {
    const auto& list = featuredGunsMaterials[static_cast<size_t>(g)];
    bool missing = false;
    for (const auto& m : list) missing = missing || m == nullptr;
    if (static_cast<int>(list.size()) != kSkins || missing)
      log.Error(where + ": " + kListNames[g] +
                " needs one material per skin (Default_, Skin1_, Skin2_), not " +
                std::to_string(list.size()) + (missing ? " with empty entries" : "") +
                "; a skin without one keeps the gun's look");
  }
  if (touchFeatures == nullptr)
    log.Error(where + " finds no TouchFeatures on its object; a lock stops no touch");
  if (resetButton == nullptr) log.Error(where + ": resetBtnGO carries no Button");
  if (saveButton == nullptr) log.Error(where + ": saveBtnGO carries no Button");
  // An empty popUpText is accepted in silence; only an object that lacks the component is
  // reported.
  if (!popUpText.IsEmpty() && popUpRef == nullptr) log.Error(where + ": popUpText carries no UnlockPopUpRef");
}

void DisplayManager::OnSceneStart() {
  // The order matters: the button list must be filled before the two refreshes that walk it, and
  // the revolver must be chosen before the showcase is drawn.
  PopulateLists();
  UpdateShowcaseRevolver();
  ShowcaseGun();
  UpdateBtnLockImgs();
  UpdateEquippedIndicator();
}

void DisplayManager::PopulateLists() {
  for (const auto& handle : skinsButtons) {
    engine::SceneObject* o = handle.Get();
    SkinsButtons* button = o != nullptr ? o->FindComponent<SkinsButtons>() : nullptr;
    // Leaving out entries without the component keeps null out of the list, so the refresh loops
    // can call each button without a test.
    if (button == nullptr) {
      engine::Log::Main().Error(Object().Path() + ": DisplayManager.skinsButtons: " +
                                (o != nullptr ? o->Path() : std::string("an empty entry")) +
                                " carries no SkinsButtons; it is left out");
      continue;
    }
    skinsButtonsComponents.push_back(button);
  }
}

void DisplayManager::UpdateShowcaseRevolver() {
  revEquippedFlag = false;
  displayedWeapon = WeaponName::Revolver_;
  // Marking the skin as default, even when Skin1_ or Skin2_ is chosen below, makes the lock step
  // open the display without looking at an owned key, which has not been worked out at this point.
  isSkinDefault = true;
  for (int s = 0; s < kSkins; ++s) {
    revolverKey = EquippedKey(static_cast<int>(WeaponName::Revolver_), s);
    if (prefs != nullptr && prefs->HasKey(revolverKey) && ReadSkinKey(revolverKey) == 1) {
      revEquippedFlag = true;
      displayedSkin = static_cast<SkinType>(s);
    } else if (!revEquippedFlag) {
      displayedSkin = SkinType::Default_;
    }
  }
}

void DisplayManager::ShowcaseGun() {
  for (size_t i = 0; i < featuredGuns.size(); ++i) {
    engine::SceneObject* gun = featuredGuns[i].Get();
    if (gun == nullptr) continue;
    // A gun's place in the list is its WeaponName value. If the displayed gun has no entry, the
    // others are still hidden but the lock and pose steps do not run.
    if (static_cast<int>(i) == static_cast<int>(displayedWeapon)) {
      ChangeGunSkin(*gun);
      gun->SetActive(true);
      ManageGunLock();
      ResetDisplay();
    } else {
      gun->SetActive(false);
    }
  }
}

void DisplayManager::ChangeGunSkin(engine::SceneObject& gun) {
  const auto w = static_cast<size_t>(displayedWeapon);
  const auto s = static_cast<size_t>(displayedSkin);
  // A gun or skin without a material returns early, leaving the renderers with whatever they wore
  // before.
  if (w >= featuredGunsMaterials.size() || s >= featuredGunsMaterials[w].size()) return;
  const engine::MaterialPtr& material = featuredGunsMaterials[w][s];
  if (material == nullptr) return;
  std::vector<engine::MeshRenderer*> renderers;
  // Inactive objects are included because the gun is dressed before it is switched on. Parts
  // tagged NoReSkin keep their own material.
  gun.FindComponentsDownward(renderers, /*includeInactive=*/true);
  for (engine::MeshRenderer* renderer : renderers)
    if (!renderer->Object().HasTag(kNoReSkin)) renderer->SetMaterial(material);
}

void DisplayManager::ManageGunLock() {
  // Default skins are open without a key. Otherwise the owned key decides, and that key must
  // already belong to the displayed skin, as UpdateDisplayedInfo arranges. A key not yet stored is
  // created as 0, so it counts as locked now and exists from then on.
  if (isSkinDefault) {
    EnableDisplayButtons(true);
  } else if (prefs == nullptr) {
    EnableDisplayButtons(false);
  } else if (!prefs->HasKey(unlockedPlayerPrefKey)) {
    prefs->SetInt(unlockedPlayerPrefKey, 0);
    prefs->Save();
    EnableDisplayButtons(false);
  } else {
    EnableDisplayButtons(ReadSkinKey(unlockedPlayerPrefKey) == 1);
  }
}

void DisplayManager::EnableDisplayButtons(bool Enabled) {
  // The flag, the buttons, the overlays and the touch controls change together here, so they
  // cannot disagree about the lock.
  displayLocked = !Enabled;
  if (resetButton != nullptr) resetButton->SetInteractable(Enabled);
  if (saveButton != nullptr) saveButton->SetInteractable(Enabled);
  Show(lockShowcaseScreen, !Enabled);
  Show(resetGray, !Enabled);
  Show(saveGray, !Enabled);
  if (touchFeatures != nullptr) touchFeatures->touchEnabled = Enabled;
}

void DisplayManager::ResetDisplay() {
  engine::SceneObject* showcase = guns.Get();
  if (showcase == nullptr) return;
  // The pose is reset on the shared parent, so turn and zoom do not carry over from one gun to the
  // next.
  showcase->SetRotation(defaultRotation);
  showcase->SetLocalScale({1, 1, 1});
}

void DisplayManager::UpdateDisplayedInfo(WeaponName weaponName, SkinType skinType, bool isDefault) {
  // This only records the choice; nothing on screen changes until ShowcaseGun runs.
  displayedWeapon = weaponName;
  isSkinDefault = isDefault;
  displayedSkin = skinType;
  unlockedPlayerPrefKey = SkinKey(weaponName, skinType, VarType::Owned);
  EquippedPlayerPrefKey = SkinKey(weaponName, skinType, VarType::Equipped);
}

void DisplayManager::SaveEquippedSkin() {
  // Both keys are worked out again because the start-up choice and a random unlock change the
  // displayed gun and skin without touching them.
  unlockedPlayerPrefKey = SkinKey(displayedWeapon, displayedSkin, VarType::Owned);
  EquippedPlayerPrefKey = SkinKey(displayedWeapon, displayedSkin, VarType::Equipped);
  const auto w = static_cast<size_t>(displayedWeapon);
  if (prefs == nullptr || w >= featuredGunsMaterials.size()) return;
  engine::Log& log = engine::Log::Main();
  // Only as many skins as there are skin names: a longer list has no keys for the rest.
  const int count = std::min(static_cast<int>(featuredGunsMaterials[w].size()), kSkins);
  // Writing 0 to the siblings keeps one skin equipped per gun. With Skin1_ displayed and three
  // materials, the keys become 0, 1, 0.
  for (int i = 0; i < count; ++i) {
    if (i == static_cast<int>(displayedSkin)) {
      prefs->SetInt(EquippedPlayerPrefKey, 1);
      log.Plain("saved " + EquippedPlayerPrefKey);
    } else {
      const std::string& key = EquippedKey(static_cast<int>(displayedWeapon), i);
      prefs->SetInt(key, 0);
      log.Plain("unequipped " + key);
    }
  }
  prefs->Save();
  // Only this gun's keys changed, so the other guns' buttons need no refresh.
  UpdateEquippedIndicator(displayedWeapon);
}

std::vector<std::string> DisplayManager::GetUnlockableSkins() {
  std::vector<std::string> unlockable;
  if (prefs == nullptr) return unlockable;
  // The table has a row per gun, and a skin is offered only if its gun's material list reaches
  // that far, so a full table gives at most 7 x 2 = 14 keys.
  const int gunCount = std::min(static_cast<int>(featuredGunsMaterials.size()), kGuns);
  for (int g = 0; g < gunCount; ++g) {
    const int skins =
        std::min(static_cast<int>(featuredGunsMaterials[static_cast<size_t>(g)].size()), kSkins);
    // Counting starts at 1 because default skins have no owned key.
    for (int s = 1; s < skins; ++s) {
      const std::string& key = OwnedKey(g, s);
      // Looking also writes: a key not stored yet is saved as 0 and then offered as locked.
      if (!prefs->HasKey(key)) {
        prefs->SetInt(key, 0);
        prefs->Save();
        unlockable.push_back(key);
      } else if (ReadSkinKey(key) == 0) {
        unlockable.push_back(key);
      }
    }
  }
  return unlockable;
}

void DisplayManager::UnlockRandomSkin() {
  const std::vector<std::string> unlockable = GetUnlockableSkins();
  if (unlockable.empty()) {
    Show(fullUnlockPopUp, true);
    return;
  }
  // The pick is used directly as an index, so it relies on the range leaving out its upper end:
  // with 14 keys it must fall within 0 to 13.
  const int pick = GetEngine().GetRandom().Range(0, static_cast<int>(unlockable.size()));
  const std::string& key = unlockable[static_cast<size_t>(pick)];
  // The store needs no null test here, since a missing store gives an empty list and the method
  // has already returned. The key is written before the refresh so that the buttons see the new
  // state.
  prefs->SetInt(key, 1);
  prefs->Save();
  engine::Log::Main().Plain("Unlocked " + key);
  UpdateBtnLockImgs();
  UpdateDisplayInfoByString(key);
  Show(unlockPopUp, true);
}

void DisplayManager::UpdateDisplayInfoByString(const std::string& unlockKey) {
  // "MachineGun2_Skin2_Owned" gives "MachineGun2", "Skin2" and "Owned".
  const size_t first = unlockKey.find('_');
  // In "MachineGun2_Skin2_Owned" the underscores are at 11 and 17, so the skin name is 17 - 11 - 1
  // = 5 characters from position 12. Without a first underscore the whole key is taken as the gun
  // name and the skin name stays empty.
  const size_t second = first == std::string::npos ? first : unlockKey.find('_', first + 1);
  const std::string gunName = unlockKey.substr(0, first);
  const std::string skinName =
      second == std::string::npos ? std::string() : unlockKey.substr(first + 1, second - first - 1);
  if (popUpRef != nullptr) popUpRef->SetNames(gunName, skinName);
  // Matching into copies means a key with a known gun but an unknown skin leaves both displayed
  // values as they were.
  WeaponName weapon = displayedWeapon;
  SkinType skin = displayedSkin;
  if (!FromNamePart(gunName, weapon) || !FromNamePart(skinName, skin)) {
    engine::Log::Main().Error(Object().Path() + ": DisplayManager: \"" + unlockKey +
                              "\" names no gun and skin; the display stays");
    return;
  }
  displayedWeapon = weapon;
  displayedSkin = skin;
  // The lock step sees the previous skin's key; the new skin is shown unlocked whatever it says.
  ShowcaseGun();
  EnableDisplayButtons(true);
}

void DisplayManager::UpdateBtnLockImgs() {
  for (SkinsButtons* button : skinsButtonsComponents) button->UpdateLockImage();
}

void DisplayManager::UpdateEquippedIndicator() {
  for (SkinsButtons* button : skinsButtonsComponents) button->UpdateEquippedIndicator();
}

void DisplayManager::UpdateEquippedIndicator(WeaponName weapon) {
  // Comparing the gun on each button lets a gun have several buttons, one per skin for example,
  // and all of them are refreshed.
  for (SkinsButtons* button : skinsButtonsComponents)
    if (button->weaponName == weapon) button->UpdateEquippedIndicator();
}

}  // namespace game
