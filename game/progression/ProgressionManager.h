#pragma once
// Kill progression: kills fill the current kill tier, shown by the unlock button filling
// from the left; a reached tier makes the button ready. Also keeps the run's total kills.
// Lives on the game manager object of the arena scene.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/l10n/LocalizedString.h"

namespace engine {
class Animator;
class Button;
class LocalizedText;
class Image;
class RectMask;
class SceneObject;
class UiRect;
}  // namespace engine

namespace game {

class IWeaponUnlocks;

class ProgressionManager : public engine::Component {
 public:
  int killCount = 0;       // kills towards the current tier since the last use of the button
  int totalKillCount = 0;  // all kills of the run
  std::vector<int> killTiers;
  bool isDoneUnlockingWeapons = false;
  int currentTier = 0;
  float percentageFill = 0;
  engine::Handle<engine::SceneObject> unlockButton;
  engine::Handle<engine::SceneObject> placeHolderButton;
  bool btnBlocked = false;
  float unlockTextWidth = 0;                               // the unlock button's width, read at creation
  engine::Handle<engine::LocalizedText> placeholderLocal;  // the placeholder's label
  engine::Handle<engine::LocalizedText> unlockBtnLocal;    // the unlock button's label
  engine::LocalizedString replenishReference;              // both labels once every gun is unlocked

  // Resets the button after a use and moves to the next tier (the unlock button's handler).
  void DisableUnlockButton();
  // One kill; called by a zombie's death after its bounty has been paid.
  void IncrementKillCount();
  // Blocks the unlock button for `duration` seconds of game time (a special weapon is in
  // hand); the placeholder keeps its visibility.
  void TemporaryButtonBlock(float duration);
  // The end of a block, run by name: the button is ready again if the tier was reached.
  void UnblockButton();

  void OnCreate() override;
  void OnSceneStart() override;

 private:
  void EnableUnlockButton(bool enable);
  void NewPlaceHolderImageFill();
  void QualityCheck();
  void ShowPlaceholder(bool shown);

  engine::Button* unlockButtonBtn = nullptr;
  engine::Image* unlockImage = nullptr;
  engine::UiRect* unlockButtonRect = nullptr;
  engine::RectMask* unlockButtonTextMask = nullptr;
  engine::Animator* unlockButtonAnim = nullptr;
  IWeaponUnlocks* weaponManager = nullptr;  // on the object tagged "Player"
};

}  // namespace game
