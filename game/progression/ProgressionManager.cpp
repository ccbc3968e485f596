/*
 * Counts kills towards a tier and turns the count into the state of the unlock button. Each kill
 * raises killCount and the fill, and once the tier's number is reached the button is enabled and
 * the placeholder hidden, unless a block is running. Using the button empties the fill, clears the
 * count and moves on to the next tier, until the tiers run out and both labels switch to the
 * replenish text. Creation has to come first, since it caches the button's parts and the width
 * that the text mask is computed from.
 */
#include "game/progression/ProgressionManager.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/l10n/LocalizedText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/shared/IWeaponUnlocks.h"

namespace game {

BACKLINE_COMPONENT(ProgressionManager) {
  type.ReadOnly("killCount", &ProgressionManager::killCount);
  type.ReadOnly("totalKillCount", &ProgressionManager::totalKillCount);
  type.Field("killTiers", &ProgressionManager::killTiers).Positive();
  type.ReadOnly("isDoneUnlockingWeapons", &ProgressionManager::isDoneUnlockingWeapons);
  type.ReadOnly("currentTier", &ProgressionManager::currentTier);
  type.ReadOnly("percentageFill", &ProgressionManager::percentageFill);
  type.Field("unlockButton", &ProgressionManager::unlockButton);
  type.Field("placeHolderButton", &ProgressionManager::placeHolderButton);
  type.ReadOnly("btnBlocked", &ProgressionManager::btnBlocked);
  type.ReadOnly("unlockTextWidth", &ProgressionManager::unlockTextWidth);
  type.Field("placeholderLocal", &ProgressionManager::placeholderLocal);
  type.Field("unlockBtnLocal", &ProgressionManager::unlockBtnLocal);
  type.Field("replenishReference", &ProgressionManager::replenishReference);
  type.Operation("DisableUnlockButton", &ProgressionManager::DisableUnlockButton);
  type.Operation("IncrementKillCount", &ProgressionManager::IncrementKillCount);
  type.Operation("TemporaryButtonBlock", &ProgressionManager::TemporaryButtonBlock);
  type.Operation("UnblockButton", &ProgressionManager::UnblockButton);
}

void ProgressionManager::OnCreate() {
  if (engine::SceneObject* button = unlockButton.Get()) {
    unlockButtonBtn = button->FindComponent<engine::Button>();
    unlockImage = button->FindComponent<engine::Image>();
    unlockButtonRect = button->FindComponent<engine::UiRect>();
    unlockButtonTextMask = button->FindComponent<engine::RectMask>();
    unlockButtonAnim = button->FindComponent<engine::Animator>();
  }
  // This width is the full mask padding, which hides the whole text; without a rect it stays 0 and
  // the text is not masked by the fill.
  if (unlockButtonRect != nullptr) unlockTextWidth = unlockButtonRect->sizeDelta.x;
  if (engine::SceneObject* player = GetEngine().FindWithTag("Player"))
    weaponManager = player->FindComponent<IWeaponUnlocks>();
  QualityCheck();
}

void ProgressionManager::QualityCheck() {
  if (weaponManager == nullptr) {
    engine::Log::Main().Error(Object().Path() +
                              ": ProgressionManager finds no weapon manager on the object tagged \"Player\"");
    return;
  }
  // A mismatch is only logged and the run goes on; the tier index is bounded by killTiers and not
  // by the weapon count.
  if (static_cast<int>(killTiers.size()) != weaponManager->WeaponCount())
    engine::Log::Main().Error("killTiers.Length (" + std::to_string(killTiers.size()) +
                              ") does not match proper weaponManager.weaponsInGame.Length (" +
                              std::to_string(weaponManager->WeaponCount()) + ")");
}

void ProgressionManager::ShowPlaceholder(bool shown) {
  if (engine::SceneObject* placeholder = placeHolderButton.Get()) placeholder->SetActive(shown);
}

void ProgressionManager::OnSceneStart() {
  if (unlockImage != nullptr) unlockImage->fillMethod = engine::FillMethod::Horizontal;
  // The button starts disabled, so it takes no press before the first tier is reached.
  EnableUnlockButton(false);
}

void ProgressionManager::IncrementKillCount() {
  const int tiers = static_cast<int>(killTiers.size());
  // This fails only for an empty tier list, as DisableUnlockButton keeps the index below the size;
  // the run's total below is counted even then.
  if (currentTier < tiers) {
    ++killCount;
    NewPlaceHolderImageFill();
    // Kills keep counting during a block and past the tier, so the test is "at least"; a tier
    // reached while blocked is picked up later by UnblockButton.
    if (killCount >= killTiers[static_cast<size_t>(currentTier)] && !btnBlocked) {
      EnableUnlockButton(true);
      ShowPlaceholder(false);
    }
  }
  ++totalKillCount;
}

void ProgressionManager::TemporaryButtonBlock(float duration) {
  btnBlocked = true;
  EnableUnlockButton(false);
  // The call goes by name, so the text must match the operation registered above; if they differ,
  // btnBlocked is not cleared.
  CallLater("UnblockButton", duration);
}

void ProgressionManager::UnblockButton() {
  btnBlocked = false;
  // Guards the index below, because this can run with an empty tier list.
  if (currentTier < 0 || currentTier >= static_cast<int>(killTiers.size())) return;
  if (killCount >= killTiers[static_cast<size_t>(currentTier)]) {
    EnableUnlockButton(true);
    ShowPlaceholder(false);
  }
}

void ProgressionManager::DisableUnlockButton() {
  EnableUnlockButton(false);
  ShowPlaceholder(true);
  if (unlockImage != nullptr) unlockImage->SetFillAmount(0);
  if (unlockButtonTextMask != nullptr) unlockButtonTextMask->SetPadding({0, 0, unlockTextWidth, 0});
  percentageFill = 0;
  killCount = 0;
  // The cast to int matters: with fewer than two tiers an unsigned size minus 2 would wrap to a
  // huge number. With four tiers the index goes 0, 1, 2 over two uses; the third use leaves it at
  // 2 and sets isDoneUnlockingWeapons, and every later round needs the kills of tier 2 again.
  if (currentTier < static_cast<int>(killTiers.size()) - 2) {
    ++currentTier;
  } else {
    if (engine::LocalizedText* label = placeholderLocal.Get()) label->SetReference(replenishReference);
    if (engine::LocalizedText* label = unlockBtnLocal.Get()) label->SetReference(replenishReference);
    isDoneUnlockingWeapons = true;
  }
}

void ProgressionManager::EnableUnlockButton(bool enable) {
  if (unlockButtonBtn != nullptr) unlockButtonBtn->SetEnabled(enable);
  if (unlockButtonAnim != nullptr) unlockButtonAnim->SetEnabled(enable);
  // Stopping the animator can leave the button at whatever scale it had reached, so disabling puts
  // it back to 1.
  if (!enable)
    if (engine::SceneObject* button = unlockButton.Get()) button->SetLocalScale({1, 1, 1});
}

void ProgressionManager::NewPlaceHolderImageFill() {
  const int tier = killTiers[static_cast<size_t>(currentTier)];
  // A tier of 0 kills (a designer's slip) counts as full rather than dividing by zero.
  const float fill =
      tier > 0 ? std::clamp(static_cast<float>(killCount) / static_cast<float>(tier), 0.0f, 1.0f) : 1.0f;
  percentageFill = fill;
  if (unlockImage != nullptr) unlockImage->SetFillAmount(fill);
  // The padding covers the part not yet filled, so text and image are revealed together: 5 kills
  // of a tier of 20 give a fill of 0.25, and a width of 200 gets a padding of 150.
  if (unlockButtonTextMask != nullptr)
    unlockButtonTextMask->SetPadding({0, 0, (1 - fill) * unlockTextWidth, 0});
}

}  // namespace game
