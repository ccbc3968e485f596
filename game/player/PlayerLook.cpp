/*
 * Turns touches into view rotation and taps on interactable objects. Each frame sends every touch
 * down the interface path or the world path, depending on what lies under the finger at that
 * moment, while activeTouchIDs and ignoreTouchIDs remember where it began. Both paths share
 * MovedStep, which turns the aim only for the finger that IsSteering accepts. Per-finger positions
 * and tap flags sit in two parallel lists indexed by SlotOf, so the scene start has to size those
 * lists before touches are read.
 */
#include "game/player/PlayerLook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/camera/PanTiltAim.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/input/TouchInput.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/EventSystem.h"
#include "game/settings/PrefKeys.h"
#include "game/shared/IInteractable.h"

namespace game {

BACKLINE_COMPONENT(PlayerLook) {
  type.Field("lookSpeed", &PlayerLook::lookSpeed).AtLeast(0);
  type.Field("pov", &PlayerLook::pov);
  type.ReadOnly("touchIdx", &PlayerLook::touchIdx);
  type.ReadOnly("activeTouchIDs", &PlayerLook::activeTouchIDs);
  type.ReadOnly("ignoreTouchIDs", &PlayerLook::ignoreTouchIDs);
  type.ReadOnly("currentTouchPosList", &PlayerLook::currentTouchPosList);
  type.ReadOnly("touchDirection", &PlayerLook::touchDirection);
  type.ReadOnly("swipeMovement", &PlayerLook::swipeMovement);
  type.Field("m_Raycaster", &PlayerLook::m_Raycaster);
  type.Operation("UpdateLookSpeed", &PlayerLook::UpdateLookSpeed);
}

PlayerLook::PlayerLook() = default;
PlayerLook::~PlayerLook() = default;

void PlayerLook::OnCreate() {
  engine::Engine& engine = GetEngine();
  touchInput = engine.Service<engine::TouchInput>();
  eventSystem = engine.Service<engine::EventSystem>();
  physics = engine.Service<engine::PhysicsWorld>();
  prefs = engine.Service<engine::PrefsStore>();
  // Its children come to life after it, so the aim is looked for among inactive ones too.
  if (pov.IsEmpty()) pov = Object().FindComponentDownward<engine::PanTiltAim>(true);
  pointerEventData = engine::PointerEvent{};
  results.clear();

  engine::Log& log = engine::Log::Main();
  const std::string where = Object().Path() + ": PlayerLook";
  if (pov.Get() == nullptr)
    log.Error(where + " finds no PanTiltAim on its object or below it; swipes turn nothing");
  if (touchInput == nullptr) log.Error(where + ": the engine has no touch input; touches are not read");
  if (eventSystem == nullptr)
    log.Error(where + ": the engine has no event system; every touch counts as in the world");
}

void PlayerLook::OnSceneStart() {
  if (engine::PanTiltAim* aim = pov.Get()) {
    aim->horizontalAxis.value = 0;
    aim->verticalAxis.value = 0;
  }
  ignoreTouchIDs.clear();
  activeTouchIDs.clear();
  currentTouchPosList.clear();
  touchBeganOnInteractableObj.clear();
  // Slot assignments and the per-slot lists are emptied together, since a slot handed out earlier
  // would otherwise index a list that no longer has it.
  slots.Clear();
  // Room for ten fingers, so that a frame with fingers down never allocates.
  ignoreTouchIDs.reserve(10);
  activeTouchIDs.reserve(10);
  InitializeLists(kInitialSlots);
  interactableLayerMask = engine::MaskOf(engine::kLayerInteractable);
  mainCamera = engine::Camera::Main(GetEngine());
  UpdateLookSpeed();
}

// Falls back to defaultLookSpeed when there is no store, no stored value, or one that is infinite
// or not a number. A finite value is taken as it stands.
void PlayerLook::UpdateLookSpeed() {
  const std::string_view key = SettingKey(SettingsType::Sensitivity);
  if (prefs != nullptr && prefs->HasKey(key)) {
    const float stored = prefs->GetFloat(key);
    if (std::isfinite(stored)) {
      lookSpeed = stored;
      return;
    }
    char line[160];
    std::snprintf(line, sizeof(line), "\"%.*s\" holds %g, which is no sensitivity; using %g",
                  static_cast<int>(key.size()), key.data(), static_cast<double>(stored),
                  static_cast<double>(defaultLookSpeed));
    engine::Log::Main().Warning(line);
  }
  lookSpeed = defaultLookSpeed;
}

// Appends to both lists and leaves existing entries alone, so they stay equally long and fingers
// already down keep their positions when SlotOf grows them.
void PlayerLook::InitializeLists(int initLength) {
  for (int i = 0; i < initLength; ++i) {
    currentTouchPosList.emplace_back(0.0f, 0.0f);
    touchBeganOnInteractableObj.push_back(0);
  }
}

int PlayerLook::SlotOf(int fingerId) {
  return slots.SlotOf(fingerId, static_cast<int>(currentTouchPosList.size()),
                      [this](int n) { InitializeLists(n); });
}

void PlayerLook::OnFrame() {
  if (touchInput == nullptr || touchInput->TouchCount() == 0) return;
  for (const engine::Touch& t : touchInput->Touches()) {
    touchIdx = t.fingerId;
    // The fire-button test only for touches over the interface, the emptiness test only
    // when it holds: a swipe that starts on the fire button while nothing steers turns the
    // view too.
    bool overInterface = eventSystem != nullptr && eventSystem->IsPointerOverUi(touchIdx);
    // With no active finger, a touch beginning on the fire button goes to the world path, which
    // adds it to activeTouchIDs. In its next frame the list is no longer empty, so it takes the
    // interface path, but MovedStep still turns the view because the finger is last in the list
    // and not ignored.
    if (overInterface && TouchOnFireButton(t.position) && activeTouchIDs.empty()) overInterface = false;
    if (overInterface)
      InterfacePath(t);
    else
      WorldPath(t);
  }
}

// An empty list yields 0, which is also a real finger id. The ignore test is what keeps a finger 0
// that began over the interface from matching it.
bool PlayerLook::IsSteering(int fingerId) const {
  const int last = activeTouchIDs.empty() ? 0 : activeTouchIDs.back();
  return fingerId == last && !engine::HasFinger(ignoreTouchIDs, fingerId);
}

// Fingers that do not steer still have their position recorded. If finger 0 slides from x 200 to
// 260 while finger 1 steers, and finger 1 then lifts, a move of finger 0 to 265 turns the view by
// 5 pixels and not by 65.
void PlayerLook::MovedStep(const engine::Touch& t, int slot) {
  if (slot < 0) return;
  if (!IsSteering(t.fingerId)) {
    currentTouchPosList[static_cast<size_t>(slot)] = t.position;
    return;
  }
  touchDirection = t.position - currentTouchPosList[static_cast<size_t>(slot)];
  currentTouchPosList[static_cast<size_t>(slot)] = t.position;
  MovePOV();
}

// Ending here drops the finger from both lists without a tap, so a touch that began on an
// interactable object and lifts over the interface calls nothing.
void PlayerLook::InterfacePath(const engine::Touch& t) {
  switch (t.phase) {
    case engine::TouchPhase::Began:
      engine::AddFinger(ignoreTouchIDs, t.fingerId);
      engine::RemoveFinger(activeTouchIDs, t.fingerId);
      break;
    case engine::TouchPhase::Moved:
      MovedStep(t, SlotOf(t.fingerId));
      break;
    case engine::TouchPhase::Ended:
      engine::RemoveFinger(ignoreTouchIDs, t.fingerId);
      engine::RemoveFinger(activeTouchIDs, t.fingerId);
      break;
    case engine::TouchPhase::Stationary:
    case engine::TouchPhase::Cancelled:
      break;
  }
}

void PlayerLook::WorldPath(const engine::Touch& t) {
  const int slot = SlotOf(t.fingerId);
  // Only a negative finger id gets here without a slot; its touch is dropped before it can index
  // the lists.
  if (slot < 0) return;
  switch (t.phase) {
    case engine::TouchPhase::Began:
      // A cancelled touch stays in the list until a touch of its finger ends; one entry per
      // finger is enough, so the old entry makes way for the new touch at the end.
      engine::RemoveFinger(activeTouchIDs, t.fingerId);
      activeTouchIDs.push_back(t.fingerId);
      currentTouchPosList[static_cast<size_t>(slot)] = t.position;
      touchBeganOnInteractableObj[static_cast<size_t>(slot)] = TouchOnInteractable(t.position) ? 1 : 0;
      break;
    case engine::TouchPhase::Moved:
      MovedStep(t, slot);
      break;
    case engine::TouchPhase::Ended:
      // The ray is cast again at the lifting position, so dragging off the object cancels the tap.
      // Beginning on one interactable object and lifting over another calls the second one.
      if (touchBeganOnInteractableObj[static_cast<size_t>(slot)] != 0 && TouchOnInteractable(t.position) &&
          !engine::HasFinger(ignoreTouchIDs, t.fingerId))
        InteractWithObject(t.position);
      // A finger that began over the interface may lift over the world, so its ignore entry has to
      // go here as well; left behind, it would mute a later touch with the same id.
      engine::RemoveFinger(ignoreTouchIDs, t.fingerId);
      engine::RemoveFinger(activeTouchIDs, t.fingerId);
      break;
    case engine::TouchPhase::Stationary:
    case engine::TouchPhase::Cancelled:
      break;
  }
}

// At lookSpeed 3.5, a 10 pixel swipe with a step of 0.02 s turns the aim by 0.7 degrees. The step
// is scaled time, so a time scale of 0 holds the view still while positions are still tracked.
void PlayerLook::MovePOV() {
  swipeMovement = touchDirection * lookSpeed * GetEngine().DeltaTime();
  engine::PanTiltAim* aim = pov.Get();
  if (aim == nullptr) return;
  // Touch positions are finite and bounded, but a stored sensitivity may be huge: a turn that
  // is not finite is dropped rather than handed to the aim.
  if (!std::isfinite(swipeMovement.x) || !std::isfinite(swipeMovement.y)) return;
  aim->horizontalAxis.value += swipeMovement.x;
  // Subtracted because screen y grows upward while an upward pitch is negative: swiping up lowers
  // the tilt value.
  aim->verticalAxis.value -= swipeMovement.y;
}

// Looks the main camera up again when the held one is gone. The mask limits the cast to the
// interactable layer, so objects on other layers neither count nor block the ray. The hit stays in
// rayHit for InteractWithObject.
bool PlayerLook::CastInteractionRay(engine::Vec2 position) {
  engine::Camera* camera = mainCamera.Get();
  if (camera == nullptr) {
    mainCamera = engine::Camera::Main(GetEngine());
    camera = mainCamera.Get();
  }
  if (camera == nullptr || physics == nullptr) return false;
  ray = camera->ScreenPointToRay(position);
  return physics->Raycast(ray.origin, ray.direction, rayHit, interactableLayerMask);
}

bool PlayerLook::TouchOnInteractable(engine::Vec2 position) {
  return CastInteractionRay(position);
}

// Casts its own ray, so it does not depend on rayHit being left over from an earlier test of this
// or another finger.
void PlayerLook::InteractWithObject(engine::Vec2 position) {
  if (!CastInteractionRay(position)) return;
  engine::SceneObject* hit = rayHit.HitObject();
  if (hit == nullptr) return;
  if (IInteractable* interactable = FindInteractable(*hit)) interactable->Interact();
}

// Looks through the whole result list, so the button counts even when another element is listed
// before it. Without a raycaster the answer is false, and touches over the interface then stay on
// the interface path.
bool PlayerLook::TouchOnFireButton(engine::Vec2 position) {
  engine::GraphicRaycaster* raycaster = m_Raycaster.Get();
  if (raycaster == nullptr) return false;
  pointerEventData.position = position;
  raycaster->Raycast(pointerEventData.position, results);
  bool onFireButton = false;
  for (const engine::UiRaycastResult& result : results)
    if (result.object != nullptr && result.object->HasTag("FireButton")) onFireButton = true;
  results.clear();
  return onFireButton;
}

}  // namespace game
