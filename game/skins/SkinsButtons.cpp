/*
 * Ties one button to one gun-and-skin pair through two preference keys built at creation. Creation
 * has to come first, because the update methods read those keys, the lock image and the button's
 * image; the showcase is looked up later, at scene start. A release only asks the showcase to
 * display the pair. The lock and the tint change when UpdateLockImage and UpdateEquippedIndicator
 * are called, which nothing in this class does itself.
 */
#include "game/skins/SkinsButtons.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Graphics.h"
#include "game/menus/PointerUpFunc.h"
#include "game/settings/PrefKeys.h"
#include "game/skins/DisplayManager.h"

namespace game {

BACKLINE_COMPONENT(SkinsButtons) {
  type.Field("gameManager", &SkinsButtons::gameManager);
  type.Field("weaponName", &SkinsButtons::weaponName);
  type.Field("skinType", &SkinsButtons::skinType);
  type.Field("isDefaultSkin", &SkinsButtons::isDefaultSkin);
  type.ReadOnly("unlockedPlayerPrefKey", &SkinsButtons::unlockedPlayerPrefKey);
  type.ReadOnly("EquippedPlayerPrefKey", &SkinsButtons::EquippedPlayerPrefKey);
  type.Field("defaultColor", &SkinsButtons::defaultColor).Range(0, 1);
  type.Field("equippedColor", &SkinsButtons::equippedColor).Range(0, 1);
  type.Operation("UpdateLockImage", &SkinsButtons::UpdateLockImage);
  type.Operation("UpdateEquippedIndicator", &SkinsButtons::UpdateEquippedIndicator);
}

void SkinsButtons::OnCreate() {
  prefs = GetEngine().Service<engine::PrefsStore>();
  const std::string where = Object().Path() + ": SkinsButtons";
  if (engine::SceneObject* lock = Object().Child(1))
    lockImg = lock;
  else
    engine::Log::Main().Error(where + " needs its lock image as the button's second child; it has " +
                              std::to_string(Object().ChildCount()) + " children");
  unlockedPlayerPrefKey = SkinKey(weaponName, skinType, VarType::Owned);
  EquippedPlayerPrefKey = SkinKey(weaponName, skinType, VarType::Equipped);
  BtnImg = Object().FindComponent<engine::Image>();
  if (BtnImg == nullptr) engine::Log::Main().Error(where + " needs an Image on the button; it shows no tint");
  // Has to follow the key building above, since it tests and writes EquippedPlayerPrefKey.
  if (isDefaultSkin) InitEquippedPlayerPref();
}

// Writes only when the key is absent: a default skin already stored as 0, because another skin is
// equipped, must not become equipped again.
void SkinsButtons::InitEquippedPlayerPref() {
  if (prefs == nullptr || prefs->HasKey(EquippedPlayerPrefKey)) return;
  prefs->SetInt(EquippedPlayerPrefKey, 1);
  prefs->Save();
}

void SkinsButtons::OnSceneStart() {
  if (engine::SceneObject* manager = gameManager.Get()) showcase = manager->FindComponent<DisplayManager>();
  if (showcase == nullptr)
    engine::Log::Main().Error(Object().Path() + ": SkinsButtons finds no DisplayManager on its gameManager");
}

void SkinsButtons::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  if (showcase == nullptr) return;
  showcase->UpdateDisplayedInfo(weaponName, skinType, isDefaultSkin);
  showcase->ShowcaseGun();
}

// A default skin counts as owned without a look at the store; another skin needs its key present
// and read as exactly 1. The image is only hidden here, never shown again.
void SkinsButtons::UpdateLockImage() {
  const bool owned = isDefaultSkin || (prefs != nullptr && prefs->HasKey(unlockedPlayerPrefKey) &&
                                       ReadSkinValue(*prefs, unlockedPlayerPrefKey) == 1);
  if (!owned) return;
  if (engine::SceneObject* lock = lockImg.Get()) lock->SetActive(false);
}

// With no stored key the tint stays as it is. Any value other than 1 gives defaultColor, which is
// assigned only when the colour differs.
void SkinsButtons::UpdateEquippedIndicator() {
  if (prefs == nullptr || !prefs->HasKey(EquippedPlayerPrefKey) || BtnImg == nullptr) return;
  if (ReadSkinValue(*prefs, EquippedPlayerPrefKey) == 1)
    BtnImg->color = equippedColor;
  else if (!(BtnImg->color == defaultColor))
    BtnImg->color = defaultColor;
}

}  // namespace game
