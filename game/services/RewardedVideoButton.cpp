/*
 * Carries an offer from its activation to its reward. Activation registers it with the ad service
 * and turns the button off, OnReady turns the button on, a press shows the video and OnDidFinish
 * pays through the derived class. The listening flag ties these steps together: it mirrors the
 * registration with the service and also gates the showing of a video.
 */
#include "game/services/RewardedVideoButton.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Controls.h"
#include "game/services/MonetizationManager.h"

namespace game {

BACKLINE_COMPONENT(RewardedVideoButton) {
  type.Field("metaManager", &RewardedVideoButton::metaManager);
  type.ReadOnly("adUnitID", &RewardedVideoButton::adUnitID);
  type.Field("failedReach", &RewardedVideoButton::failedReach);
  type.Operation("ShowRewardedVideo", &RewardedVideoButton::ShowRewardedVideo);
}

// Pure virtual in the header, yet derived destructors still call it, so it needs this body to
// link.
RewardedVideoButton::~RewardedVideoButton() = default;

void RewardedVideoButton::OnCreate() {
  if (engine::SceneObject* meta = metaManager.Get())
    monetizationManager = meta->FindComponent<MonetizationManager>();
  acceptBtn = Object().FindComponent<engine::Button>();
  ads = GetEngine().Service<engine::AdService>();
  if (monetizationManager == nullptr)
    engine::Log::Main().Error(Object().Path() + ": " + std::string(TypeName()) +
                              " finds no MonetizationManager on its metaManager; the offer shows no video");
}

// Copies again even if OnActivate already did, so a name the manager received in between is picked
// up.
void RewardedVideoButton::OnSceneStart() {
  CopyPlacement();
}

void RewardedVideoButton::CopyPlacement() {
  if (monetizationManager != nullptr) adUnitID = monetizationManager->rewardedID;
}

void RewardedVideoButton::OnActivate() {
  // An offer first shown by a press is created and heard from in the same frame, before its
  // scene-start step: it needs its placement already.
  if (adUnitID.empty()) CopyPlacement();
  // The flag keeps a repeated activation from registering the same listener twice.
  if (ads != nullptr && !listening) {
    ads->AddListener(*this);
    listening = true;
  }
  if (acceptBtn != nullptr) acceptBtn->SetInteractable(false);
}

void RewardedVideoButton::OnDeactivate() {
  StopListening();
}

// May be called repeatedly: a reward that hides this object already stops the listening through
// OnDeactivate, and the later call from OnDidFinish then removes nothing.
void RewardedVideoButton::StopListening() {
  if (ads != nullptr && listening) ads->RemoveListener(*this);
  listening = false;
}

void RewardedVideoButton::OnPress(const engine::PointerEvent&) {
  ShowRewardedVideo();
}

void RewardedVideoButton::ShowRewardedVideo() {
  // An offer that has stopped listening could not pay for what it would show.
  if (ads != nullptr && listening && !adUnitID.empty() && ads->IsReady(adUnitID)) {
    ads->Show(adUnitID);
    return;
  }
  if (engine::SceneObject* notice = failedReach.Get()) notice->SetActive(true);
  engine::Log::Main().Plain("Rewarded video is not ready at the moment! Please try again later!");
}

void RewardedVideoButton::OnReady(const std::string& placementId) {
  if (placementId != adUnitID) return;
  engine::Log::Main().Plain("Ad ready");
  if (acceptBtn != nullptr) acceptBtn->SetInteractable(true);
}

void RewardedVideoButton::OnDidStart(const std::string&) {
  engine::Log::Main().Plain("Ad did start");
}

void RewardedVideoButton::OnDidError(const std::string& message) {
  engine::Log::Main().Plain("Error on Ad " + message);
}

// Failed returns before the reward; Skipped and Finished both go on to it, and a result outside
// these three pays nothing.
void RewardedVideoButton::OnDidFinish(const std::string& placementId, engine::AdResult result) {
  if (placementId != adUnitID) return;  // another placement's video pays nothing here
  switch (result) {
    case engine::AdResult::Failed:
      engine::Log::Main().Warning("The ad did not finish due to an error.");
      if (StopsListeningAfterFailure()) {
        StopListening();
        // The button must go off here as well, because OnReady no longer reaches an offer that has
        // stopped listening. The next activation registers it again.
        if (acceptBtn != nullptr) acceptBtn->SetInteractable(false);
      }
      return;
    case engine::AdResult::Skipped:
      engine::Log::Main().Plain("Ad finished on skip");
      break;
    case engine::AdResult::Finished:
      break;
    default:
      return;
  }
  // The order matters to derived classes: GiveReward runs while the offer may still be listening,
  // AfterReward once it has stopped if it is meant to.
  GiveReward();
  if (StopsListeningAfterReward()) {
    StopListening();
    if (acceptBtn != nullptr) acceptBtn->SetInteractable(false);
  }
  AfterReward();
}

}  // namespace game
