/*
 * Turns a watched video into a skin: OnCreate looks for the DisplayManager on the gameManager
 * object, and GiveReward asks it to unlock one. The creation, scene start and video start handlers
 * run the base class first and then add their own step.
 */
#include "game/skins/UnlockSkinButton.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Controls.h"
#include "game/skins/DisplayManager.h"

namespace game {

BACKLINE_COMPONENT(UnlockSkinButton) {
  type.Base<RewardedVideoButton>();
  type.Field("gameManager", &UnlockSkinButton::gameManager);
}

void UnlockSkinButton::OnCreate() {
  RewardedVideoButton::OnCreate();
  if (engine::SceneObject* manager = gameManager.Get()) showcase = manager->FindComponent<DisplayManager>();
  if (showcase == nullptr)
    engine::Log::Main().Error(
        Object().Path() +
        ": UnlockSkinButton finds no DisplayManager on its gameManager; a video unlocks nothing");
}

void UnlockSkinButton::OnSceneStart() {
  RewardedVideoButton::OnSceneStart();
  engine::Log::Main().Plain(adUnitID);
}

void UnlockSkinButton::OnDidStart(const std::string& placementId) {
  RewardedVideoButton::OnDidStart(placementId);
  // The placement loads its next video now: a press before its ready notice would find none.
  if (placementId == adUnitID && acceptBtn != nullptr) acceptBtn->SetInteractable(false);
}

void UnlockSkinButton::GiveReward() {
  // With no DisplayManager the reward does nothing here; OnCreate has already logged the error.
  if (showcase != nullptr) showcase->UnlockRandomSkin();
}

}  // namespace game
