#pragma once
// An arrow of the main menu's map carousel. A release that counts (over the arrow, with its
// click) selects the next map (`isCycleRight`) or the previous one, starts the main camera's
// glide to that map's place and refreshes the lock; at either end of the list it only clicks.
// While a glide is under way the selection stays and the lock is still refreshed. The first
// right press ever stores "NeverCycledMaps" and stops the arrow's hint animation.
//
//   {"type": "NextMapButton", "fields": {"playButton": "Canvas/Play", "isCycleRight": true,
//     "moveTime": 0.5, "unlockMapManager": "MapManager"}}

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Animator;
class SceneObject;
}  // namespace engine

namespace game {

class CameraTracker;
class PlayButton;
class UnlockMapManager;

class NextMapButton : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> playButton;
  bool isCycleRight = true;
  PlayButton* play = nullptr;
  int numMaps = 0;
  float moveTime = 0.5f;
  CameraTracker* camTracker = nullptr;
  float nextMapPreviewCamPosition = 0;
  float lastPointerUpTime = 0;
  float timeSince = 0;
  float lerpFraction = 0;
  float startPos = 0;
  engine::Handle<UnlockMapManager> unlockMapManager;
  bool shouldMove = false;
  std::vector<int> previewPositions{0, 10, 20};
  engine::Animator* arrowAnim = nullptr;

  void OnCreate() override;
  void OnFrame() override;
  void OnRelease(const engine::PointerEvent& event) override;

 private:
  void CycleNextMap();
  void StartGlide(int step);
  void GlideStep(engine::SceneObject& camera);
};

}  // namespace game
