/*
 * Moves the map selection by one and slides the main camera along x to the matching place. A
 * release goes through CycleNextMap, which checks the ends of the list and calls StartGlide;
 * OnFrame then advances the glide until it is finished. The selection is kept in the PlayButton,
 * and the camera's x, the moving flag and the glide's owner in the CameraTracker, so the arrows
 * work on common state.
 */
#include "game/menus/NextMapButton.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsStore.h"
#include "game/menus/CameraTracker.h"
#include "game/menus/PlayButton.h"
#include "game/menus/PointerUpFunc.h"
#include "game/menus/UnlockMapManager.h"
#include "game/shared/Enums.h"

namespace game {

BACKLINE_COMPONENT(NextMapButton) {
  type.Field("playButton", &NextMapButton::playButton);
  type.Field("isCycleRight", &NextMapButton::isCycleRight);
  type.ReadOnly("numMaps", &NextMapButton::numMaps);
  type.Field("moveTime", &NextMapButton::moveTime).Positive();
  type.ReadOnly("nextMapPreviewCamPosition", &NextMapButton::nextMapPreviewCamPosition);
  type.ReadOnly("lastPointerUpTime", &NextMapButton::lastPointerUpTime);
  type.ReadOnly("timeSince", &NextMapButton::timeSince);
  type.ReadOnly("lerpFraction", &NextMapButton::lerpFraction);
  type.ReadOnly("startPos", &NextMapButton::startPos);
  type.Field("unlockMapManager", &NextMapButton::unlockMapManager);
  type.ReadOnly("shouldMove", &NextMapButton::shouldMove);
  type.ReadOnly("previewPositions", &NextMapButton::previewPositions);
}

namespace {

engine::SceneObject* MainCameraObject(engine::Engine& engine) {
  engine::Camera* camera = engine::Camera::Main(engine);
  return camera != nullptr ? &camera->Object() : nullptr;
}

}  // namespace

void NextMapButton::OnCreate() {
  if (engine::SceneObject* o = playButton.Get()) play = o->FindComponent<PlayButton>();
  if (play == nullptr)
    engine::Log::Main().Error(Object().Path() + ": NextMapButton: playButton has no PlayButton");
  // The enumerator NumberOfTypes serves as the count, which needs the maps numbered from 0 without
  // gaps.
  numMaps = static_cast<int>(AvailableMaps::NumberOfTypes);
  if (engine::SceneObject* cam = MainCameraObject(GetEngine()))
    camTracker = cam->FindComponent<CameraTracker>();
  if (camTracker == nullptr)
    engine::Log::Main().Error(Object().Path() + ": NextMapButton: the main camera has no CameraTracker");
  lastPointerUpTime = 0;
  startPos = 0;
  // Only the right arrow looks for a hint animator; on a left arrow arrowAnim stays null.
  if (isCycleRight) arrowAnim = Object().FindComponentDownward<engine::Animator>(true);
}

void NextMapButton::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  CycleNextMap();
}

// Relies on CycleNextMap for a non-null play and for a step that stays inside the list. If it
// returns early, the selection is unchanged.
void NextMapButton::StartGlide(int step) {
  if (camTracker == nullptr || camTracker->isMoving) return;
  startPos = camTracker->currentCamPosition;
  play->currentSelectedMap = static_cast<AvailableMaps>(static_cast<int>(play->currentSelectedMap) + step);
  const int map = static_cast<int>(play->currentSelectedMap);
  // With the default places 0, 10, 20, map 1 gives x = 10; a map beyond the end of the list falls
  // back to 0.
  nextMapPreviewCamPosition = map < static_cast<int>(previewPositions.size())
                                  ? static_cast<float>(previewPositions[static_cast<size_t>(map)])
                                  : 0;
  lastPointerUpTime = static_cast<float>(GetEngine().GameTime());
  camTracker->isMoving = true;
  // Lets an arrow whose glide was replaced by another arrow's notice it in OnFrame and stop moving
  // the camera.
  camTracker->glideOwner = this;
  shouldMove = true;
}

void NextMapButton::CycleNextMap() {
  if (play == nullptr) return;
  const int selected = static_cast<int>(play->currentSelectedMap);
  if (isCycleRight) {
    // The last map has no successor: with numMaps at 2 and map 1 selected, 1 + 1 >= 2 returns
    // before anything changes.
    if (selected + 1 >= numMaps) return;
    StartGlide(1);
    engine::PrefsStore* prefs = GetEngine().Service<engine::PrefsStore>();
    const std::string_view hintKey = NameOf(NewPlayer::NeverCycledMaps);
    // Reached even when StartGlide refused to start, since the press alone counts. Once the key
    // exists, this block is skipped.
    if (prefs != nullptr && !prefs->HasKey(hintKey)) {
      prefs->SetInt(hintKey, 1);
      prefs->Save();
      if (arrowAnim != nullptr) arrowAnim->SetEnabled(false);
    }
  } else {
    if (selected - 1 < 0) return;
    StartGlide(-1);
  }
  if (UnlockMapManager* manager = unlockMapManager.Get()) manager->UpdateMapLock();
}

// Works from the time since the release instead of adding up frame steps, so the frame rate does
// not alter the speed. From 0 to 10 with moveTime 0.5, a frame 0.25 s after the release has
// fraction 0.5 and puts the camera at x = 5; y and z are kept.
void NextMapButton::GlideStep(engine::SceneObject& camera) {
  timeSince = static_cast<float>(GetEngine().GameTime()) - lastPointerUpTime;
  lerpFraction = moveTime > 0 ? std::clamp(timeSince / moveTime, 0.0f, 1.0f) : 1.0f;
  camTracker->currentCamPosition = startPos + (nextMapPreviewCamPosition - startPos) * lerpFraction;
  engine::Vec3 p = camera.Position();
  p.x = camTracker->currentCamPosition;
  camera.SetPosition(p);
  // Ends slightly early: with moveTime 0.5, in the first frame at about 0.49 s or later. The x
  // just written stays, and the next glide starts from that same currentCamPosition.
  if (lerpFraction >= 0.98f) {
    camTracker->isMoving = false;
    shouldMove = false;
  }
}

void NextMapButton::OnFrame() {
  if (camTracker == nullptr) return;
  engine::SceneObject* camera = MainCameraObject(GetEngine());
  if (camera == nullptr) return;
  // Another arrow's later glide has taken the camera over.
  if (shouldMove && camTracker->glideOwner != this) shouldMove = false;
  const float d = std::abs(camera->Position().x - nextMapPreviewCamPosition);
  if (d > 0.01f && shouldMove) {
    GlideStep(*camera);
    return;
  }
  // The camera is already at its target, so no step is needed, but the flags must still be cleared
  // or StartGlide would go on refusing.
  if (d <= 0.01f && shouldMove) {
    camTracker->isMoving = false;
    shouldMove = false;
    return;
  }
  if (camTracker->isMoving) {
    camTracker->isMoving = false;
    shouldMove = false;
  }
}

}  // namespace game
