#pragma once
// The skins scene's offer: a rewarded video (RewardedVideoButton) that unlocks one random
// locked skin and shows it with the unlock pop-up, or shows the full-unlock pop-up when every
// skin is owned. It keeps listening after a reward and after a failed video, so the player
// may watch another at once: its button goes off when its video starts and comes on again with
// the next ready notice, once the placement has loaded another video. When its scene starts it
// logs the placement it shows.

#include "engine/core/Handle.h"
#include "game/services/RewardedVideoButton.h"

namespace game {

class DisplayManager;

class UnlockSkinButton : public RewardedVideoButton {
 public:
  engine::Handle<engine::SceneObject> gameManager;  // carries the DisplayManager

  void OnCreate() override;
  void OnSceneStart() override;
  void OnDidStart(const std::string& placementId) override;

 protected:
  void GiveReward() override;
  bool StopsListeningAfterReward() const override { return false; }
  bool StopsListeningAfterFailure() const override { return false; }

 private:
  DisplayManager* showcase = nullptr;
};

}  // namespace game
