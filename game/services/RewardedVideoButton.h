#pragma once
// What every rewarded-video offer does, written once: the continue and the double-up of the
// end-of-run screens, and later the skin unlock, derive from it and give their reward.
//
//   activated      listens to the ad service; its button takes no press until its placement
//                  is ready ("Ad ready" and the button comes on)
//   deactivated    stops listening: only offers on screen hear the ad service
//   press          (the press itself, no click) ShowRewardedVideo(): the video when the
//                  placement is ready, else the no-video notice (failedReach) and a log line;
//                  a press on the button before it is ready still asks
//   finished       the reward; skipped: "Ad finished on skip" and the reward all the same;
//                  failed: a warning and no reward
//
// Only notifications about its own placement count: a ready or a finish of another placement
// (an interstitial shown meanwhile) neither enables the button nor pays. An offer that stops
// listening after its reward or a failure (StopsListeningAfter*) also takes its button off
// and will not start another video until it is shown again: a video it could not pay for is
// never shown.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/services/ads/AdService.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace game {

class MonetizationManager;

class RewardedVideoButton : public engine::Component, public engine::AdListener {
 public:
  engine::Handle<engine::SceneObject> metaManager;  // carries the MonetizationManager
  std::string adUnitID;                             // the rewarded placement, copied at scene start
  engine::Handle<engine::SceneObject> failedReach;  // the notice shown when no video is available

  ~RewardedVideoButton() override = 0;

  void ShowRewardedVideo();
  // Listening to the ad service now.
  bool Listening() const { return listening; }

  void OnCreate() override;
  void OnSceneStart() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnPress(const engine::PointerEvent& event) override;

  void OnReady(const std::string& placementId) override;
  void OnDidStart(const std::string& placementId) override;
  void OnDidError(const std::string& message) override;
  void OnDidFinish(const std::string& placementId, engine::AdResult result) override;

 protected:
  // The offer's reward.
  virtual void GiveReward() = 0;
  // Whether the offer stops listening once it has paid, and once a video failed.
  virtual bool StopsListeningAfterReward() const = 0;
  virtual bool StopsListeningAfterFailure() const = 0;
  // Called after the reward and after it stopped listening (the double-up hides its opener).
  virtual void AfterReward() {}

  void StopListening();

  MonetizationManager* monetizationManager = nullptr;
  engine::Button* acceptBtn = nullptr;
  engine::AdService* ads = nullptr;

 private:
  void CopyPlacement();
  bool listening = false;
};

}  // namespace game
