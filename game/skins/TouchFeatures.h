#pragma once
// The showcase's touch controls in the skins scene: one finger swiping sideways over the
// showcase turns it about its own up axis; with two or more fingers on it, moving the last
// of them scales it (a pinch), within [minZoom, maxZoom].
//
// Only touches that begin over the showcase (an interface element tagged "Showcase" under the
// finger, found through m_Raycaster) while touch is enabled take part: they are kept in
// activeTouchIDs in the order they began, and the last one steers. A touch that begins
// anywhere else (or while touch is disabled) is ignored until it ends, even when it moves
// onto the showcase. DisplayManager clears touchEnabled while a locked skin is shown, which
// also stops touches already on the showcase.
//
// The turn is -(Sensitivity x scaled step x rotateSpeed x horizontal pixels) degrees a frame;
// the stored "Sensitivity" is read at scene start (0 when missing: the showcase then does not
// turn). The pinch measures between the first and the last touch on the showcase.
//
// Positions are kept per finger (FingerSlots): five slots (fingers 0 to 4) at scene start,
// more as higher finger ids come; huge ids share slots handed out in order of first use.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Pointer.h"
#include "engine/input/FingerSlots.h"

namespace engine {
class EventSystem;
class GraphicRaycaster;
class PrefsStore;
class TouchInput;
struct Touch;
struct UiRaycastResult;
}  // namespace engine

namespace game {

class TouchFeatures : public engine::Component {
 public:
  static constexpr int kInitialSlots = 5;
  static constexpr int kDirectSlots = 64;

  engine::Handle<engine::SceneObject> guns;  // the showcase (DisplayManager.guns)
  float rotateSpeed = 10;
  float minZoom = 0.5f;
  float maxZoom = 2;
  float zoomSlowDown = 0.05f;
  engine::Handle<engine::GraphicRaycaster> m_Raycaster;
  bool touchEnabled = true;

  // Running state (the dump shows it).
  float lookSens = 0;
  int touchIdx = 0;
  std::vector<int> activeTouchIDs;
  std::vector<int> ignoreTouchIDs;
  std::vector<engine::Vec2> currentTouchPosList;
  engine::Vec2 touchDirection{0, 0};
  engine::Vec2 swipeMovement{0, 0};
  float previousMagnitude = 0;
  float currentMagnitude = 0;
  float zoomDifference = 0;

  TouchFeatures();
  ~TouchFeatures() override;

  void OnCreate() override;
  void OnSceneStart() override;
  void OnFrame() override;

 private:
  void RotateGun();
  void InitializeLists(int initLength);
  void Zoom(float diff);
  bool TouchOnShowcase(engine::Vec2 position);
  int SlotOf(int fingerId);
  // The distance between the first and the last touch on the showcase.
  float PinchDistance();
  void OnShowcase(const engine::Touch& touch);
  void Elsewhere(const engine::Touch& touch);
  void FingerLifted(int fingerId);

  engine::FingerSlots slots{kDirectSlots};
  engine::PointerEvent pointerEventData;
  std::vector<engine::UiRaycastResult> results;
  engine::TouchInput* touchInput = nullptr;
  engine::PrefsStore* prefs = nullptr;
};

}  // namespace game
