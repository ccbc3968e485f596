#include "game/progression/ProgressionManager.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

namespace game {

BACKLINE_COMPONENT(ProgressionManager) {
  type.ReadOnly("killCount", &ProgressionManager::killCount);
  type.ReadOnly("totalKillCount", &ProgressionManager::totalKillCount);
  type.Field("killTiers", &ProgressionManager::killTiers);
  type.ReadOnly("isDoneUnlockingWeapons", &ProgressionManager::isDoneUnlockingWeapons);
  type.ReadOnly("currentTier", &ProgressionManager::currentTier);
  type.ReadOnly("percentageFill", &ProgressionManager::percentageFill);
  type.Field("unlockButton", &ProgressionManager::unlockButton);
  type.Field("placeHolderButton", &ProgressionManager::placeHolderButton);
  type.ReadOnly("btnBlocked", &ProgressionManager::btnBlocked);
  type.ReadOnly("unlockTextWidth", &ProgressionManager::unlockTextWidth);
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
  }
  if (unlockButtonRect != nullptr) unlockTextWidth = unlockButtonRect->sizeDelta.x;
}

void ProgressionManager::OnSceneStart() {
  if (unlockImage != nullptr) unlockImage->fillMethod = engine::FillMethod::Horizontal;
  EnableUnlockButton(false);
}

void ProgressionManager::IncrementKillCount() {
  const int tiers = static_cast<int>(killTiers.size());
  if (currentTier < tiers) {
    ++killCount;
    NewPlaceHolderImageFill();
    if (killCount >= killTiers[static_cast<size_t>(currentTier)] && !btnBlocked) {
      EnableUnlockButton(true);
      if (engine::SceneObject* placeholder = placeHolderButton.Get()) placeholder->SetActive(false);
    }
  }
  ++totalKillCount;
}

void ProgressionManager::TemporaryButtonBlock(float duration) {
  btnBlocked = true;
  EnableUnlockButton(false);
  CallLater("UnblockButton", duration);
}

void ProgressionManager::UnblockButton() {
  btnBlocked = false;
  if (currentTier < 0 || currentTier >= static_cast<int>(killTiers.size())) return;
  if (killCount >= killTiers[static_cast<size_t>(currentTier)]) {
    EnableUnlockButton(true);
    if (engine::SceneObject* placeholder = placeHolderButton.Get()) placeholder->SetActive(false);
  }
}

void ProgressionManager::EnableUnlockButton(bool enable) {
  if (unlockButtonBtn != nullptr) unlockButtonBtn->SetEnabled(enable);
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
  if (unlockButtonTextMask != nullptr)
    unlockButtonTextMask->SetPadding({0, 0, (1 - fill) * unlockTextWidth, 0});
}

}  // namespace game
