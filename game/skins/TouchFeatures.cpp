/*
 * Turns touches into rotation and scale of one showcase object. On a frame with touches, each is
 * tested against the interface under it and sent to OnShowcase or Elsewhere, which file a new
 * finger as active or ignored. The last active finger then drives RotateGun when it is alone and
 * Zoom when there are others. Both branches end a finger through FingerLifted, so it leaves both
 * lists wherever it is lifted. The positions recorded per slot are the shared state from which
 * swipes and pinch spans are measured, and OnSceneStart must set them up before the first frame.
 */
#include "game/skins/TouchFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/input/TouchInput.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/EventSystem.h"
#include "game/settings/PrefKeys.h"

namespace game {

BACKLINE_COMPONENT(TouchFeatures) {
  type.Field("guns", &TouchFeatures::guns);
  type.Field("rotateSpeed", &TouchFeatures::rotateSpeed);
  type.ReadOnly("lookSens", &TouchFeatures::lookSens);
  type.ReadOnly("touchIdx", &TouchFeatures::touchIdx);
  type.ReadOnly("activeTouchIDs", &TouchFeatures::activeTouchIDs);
  type.ReadOnly("ignoreTouchIDs", &TouchFeatures::ignoreTouchIDs);
  type.ReadOnly("currentTouchPosList", &TouchFeatures::currentTouchPosList);
  type.ReadOnly("touchDirection", &TouchFeatures::touchDirection);
  type.ReadOnly("swipeMovement", &TouchFeatures::swipeMovement);
  type.Field("minZoom", &TouchFeatures::minZoom).Positive();
  type.Field("maxZoom", &TouchFeatures::maxZoom).Positive();
  type.Field("zoomSlowDown", &TouchFeatures::zoomSlowDown).AtLeast(0);
  type.ReadOnly("previousMagnitude", &TouchFeatures::previousMagnitude);
  type.ReadOnly("currentMagnitude", &TouchFeatures::currentMagnitude);
  type.ReadOnly("zoomDifference", &TouchFeatures::zoomDifference);
  type.Field("m_Raycaster", &TouchFeatures::m_Raycaster);
  type.Field("touchEnabled", &TouchFeatures::touchEnabled);
}

namespace {

constexpr std::string_view kShowcaseTag = "Showcase";

float Distance(engine::Vec2 a, engine::Vec2 b) {
  const engine::Vec2 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

}  // namespace

// Constructor and destructor are defined here because results holds UiRaycastResult, which the
// header only forward-declares; the vector needs the complete type to be built and destroyed.
TouchFeatures::TouchFeatures() = default;
TouchFeatures::~TouchFeatures() = default;

void TouchFeatures::OnCreate() {
  touchInput = GetEngine().Service<engine::TouchInput>();
  prefs = GetEngine().Service<engine::PrefsStore>();
  engine::Log& log = engine::Log::Main();
  const std::string where = Object().Path() + ": TouchFeatures";
  if (touchInput == nullptr) log.Error(where + ": the engine has no touch input; touches are not read");
  if (m_Raycaster.Get() == nullptr)
    log.Error(where + ": m_Raycaster names no GraphicRaycaster; no touch reaches the showcase");
  if (guns.Get() == nullptr) log.Error(where + ": guns names no object; touches turn nothing");
  if (minZoom > maxZoom)
    log.Error(where + ": minZoom " + std::to_string(minZoom) + " is above maxZoom " +
              std::to_string(maxZoom) + "; the pinch keeps the showcase at maxZoom");
}

void TouchFeatures::OnSceneStart() {
  ignoreTouchIDs.clear();
  activeTouchIDs.clear();
  currentTouchPosList.clear();
  // Slots are indexes into currentTouchPosList, so the two have to be reset together.
  slots.Clear();
  // Room for ten fingers, so that a frame with fingers down never allocates.
  ignoreTouchIDs.reserve(10);
  activeTouchIDs.reserve(10);
  InitializeLists(kInitialSlots);
  lookSens = 0;
  const std::string_view key = SettingKey(SettingsType::Sensitivity);
  if (prefs != nullptr) {
    const float stored = prefs->GetFloat(key);
    // A NaN or infinite sensitivity would carry into every swipe; lookSens stays 0 instead, which
    // makes the turn zero.
    if (std::isfinite(stored)) {
      lookSens = stored;
    } else {
      char line[160];
      std::snprintf(line, sizeof(line),
                    "\"%.*s\" holds %g, which is no sensitivity; the showcase does not turn",
                    static_cast<int>(key.size()), key.data(), static_cast<double>(stored));
      engine::Log::Main().Warning(line);
    }
  }
  pointerEventData = engine::PointerEvent{};
  results.clear();
  touchEnabled = true;
}

// Appends initLength zero positions instead of sizing the list to a total, so SlotOf can grow it
// while the slots already handed out keep their indexes.
void TouchFeatures::InitializeLists(int initLength) {
  for (int i = 0; i < initLength; ++i) currentTouchPosList.emplace_back(0.0f, 0.0f);
}

// May lengthen currentTouchPosList through the callback, which can invalidate references into the
// list taken earlier. Callers treat a negative result as no slot and must test for it before
// indexing.
int TouchFeatures::SlotOf(int fingerId) {
  return slots.SlotOf(fingerId, static_cast<int>(currentTouchPosList.size()),
                      [this](int n) { InitializeLists(n); });
}

void TouchFeatures::OnFrame() {
  if (touchInput == nullptr || touchInput->TouchCount() == 0) return;
  for (const engine::Touch& t : touchInput->Touches()) {
    touchIdx = t.fingerId;
    // The test is repeated for each touch on each frame, so an active finger that slides off the
    // showcase goes to Elsewhere. While touchEnabled is false the raycast is skipped altogether.
    if (touchEnabled && TouchOnShowcase(t.position))
      OnShowcase(t);
    else
      Elsewhere(t);
  }
}

// Needs a non-empty activeTouchIDs, since it takes the front and the back; callers make sure of
// two fingers. Both slots are resolved before the list is indexed, because SlotOf may grow it.
// Fingers at (100, 100) and (400, 500) are 300 and 400 apart on the axes, which gives 500.
float TouchFeatures::PinchDistance() {
  const int first = SlotOf(activeTouchIDs.front());
  const int last = SlotOf(activeTouchIDs.back());
  if (first < 0 || last < 0) return 0;
  return Distance(currentTouchPosList[static_cast<size_t>(first)],
                  currentTouchPosList[static_cast<size_t>(last)]);
}

void TouchFeatures::OnShowcase(const engine::Touch& t) {
  const int slot = SlotOf(t.fingerId);
  if (slot < 0) return;
  engine::Vec2& recorded = currentTouchPosList[static_cast<size_t>(slot)];
  switch (t.phase) {
    case engine::TouchPhase::Began:
      // One entry per finger: a finger that comes down again goes to the end.
      engine::RemoveFinger(activeTouchIDs, t.fingerId);
      activeTouchIDs.push_back(t.fingerId);
      // Stored before PinchDistance runs, which reads this finger's position from the list.
      recorded = t.position;
      if (activeTouchIDs.size() >= 2) previousMagnitude = PinchDistance();
      break;
    case engine::TouchPhase::Moved: {
      // The empty test comes first because back() on an empty vector is undefined.
      const bool steering = !activeTouchIDs.empty() && t.fingerId == activeTouchIDs.back() &&
                            !engine::HasFinger(ignoreTouchIDs, t.fingerId);
      if (!steering) {
        // A finger that does not steer still records where it is, so the next pinch measurement
        // uses its current place.
        recorded = t.position;
        break;
      }
      // Taken before the recorded position is overwritten; in the other order the direction would
      // be zero.
      touchDirection = t.position - recorded;
      recorded = t.position;
      if (activeTouchIDs.size() == 1) {
        RotateGun();
      } else {
        // A span of 500 before and 540 now gives a zoomDifference of 40, and the showcase grows.
        // Storing the new span afterwards makes the next move measure from 540, so no movement is
        // counted twice.
        currentMagnitude = PinchDistance();
        zoomDifference = currentMagnitude - previousMagnitude;
        Zoom(zoomDifference);
        previousMagnitude = currentMagnitude;
      }
      break;
    }
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
      // A cancelled touch is over as an ended one is: kept, it would count as a second
      // finger and turn the next one-finger swipe into a pinch.
      FingerLifted(t.fingerId);
      break;
    case engine::TouchPhase::Stationary:
      break;
  }
}

// A finger off the glass, wherever it was: it neither steers nor is ignored any more, and the
// fingers left measure the pinch from here, so lifting one does not make the next move jump.
void TouchFeatures::FingerLifted(int fingerId) {
  engine::RemoveFinger(ignoreTouchIDs, fingerId);
  engine::RemoveFinger(activeTouchIDs, fingerId);
  if (activeTouchIDs.size() >= 2) previousMagnitude = PinchDistance();
}

// Moves do nothing here, so a finger that slid off the showcase keeps its place in activeTouchIDs,
// and still counts when choosing between turn and pinch, until it is lifted.
void TouchFeatures::Elsewhere(const engine::Touch& t) {
  switch (t.phase) {
    case engine::TouchPhase::Began:
      engine::AddFinger(ignoreTouchIDs, t.fingerId);
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
      FingerLifted(t.fingerId);
      break;
    case engine::TouchPhase::Moved:
    case engine::TouchPhase::Stationary:
      break;
  }
}

bool TouchFeatures::TouchOnShowcase(engine::Vec2 position) {
  engine::GraphicRaycaster* raycaster = m_Raycaster.Get();
  if (raycaster == nullptr) return false;
  pointerEventData.position = position;
  raycaster->Raycast(pointerEventData.position, results);
  bool onShowcase = false;
  // A tagged element counts at whatever place it has among the hits, so one listed behind another
  // element is enough.
  for (const engine::UiRaycastResult& r : results)
    if (r.object != nullptr && r.object->HasTag(kShowcaseTag)) onShowcase = true;
  results.clear();
  return onShowcase;
}

void TouchFeatures::RotateGun() {
  const float step = GetEngine().DeltaTime();
  // With lookSens 0.5, a step of 0.02, rotateSpeed 10 and a swipe 30 pixels to the right, x is 3
  // and the showcase turns by -3 degrees. The vertical part is computed too but does not affect
  // the turn.
  swipeMovement = lookSens * (step * (rotateSpeed * touchDirection));
  engine::SceneObject* showcase = guns.Get();
  // Each turn is multiplied onto the current rotation, so a single non-finite value would spoil it
  // for the frames that follow.
  if (showcase == nullptr || !std::isfinite(swipeMovement.x)) return;
  // About its own up axis: the turn is applied on the local side of its rotation.
  showcase->SetLocalRotation(showcase->LocalRotation() *
                             engine::AngleAxisDegrees(-swipeMovement.x, engine::kUp));
}

void TouchFeatures::Zoom(float diff) {
  engine::SceneObject* showcase = guns.Get();
  if (showcase == nullptr) return;
  // At scale 1, a diff of 40 with a step of 0.02 and zoomSlowDown 0.05 adds 0.04 and gives 1.04.
  // Only x is read, yet all three axes are written, so an uneven scale becomes uniform at the
  // first pinch.
  const float s = showcase->LocalScale().x + GetEngine().DeltaTime() * diff * zoomSlowDown;
  if (!std::isfinite(s)) return;
  // The upper limit is applied last, so maxZoom wins when minZoom is above it, as the error in
  // OnCreate says. std::clamp would be undefined with limits in that order.
  const float clamped = std::min(std::max(s, minZoom), maxZoom);
  showcase->SetLocalScale({clamped, clamped, clamped});
}

}  // namespace game
