/*
 * Turns touches into Interact() calls by casting rays from the main camera. Each frame, a touch
 * over the interface only updates the ignore list, while another touch gets a slot that remembers
 * whether it began on an interactable object. When a touch ends in the world, the ray test is
 * repeated and both records are consulted. OnSceneStart has to set up the table, mask and camera
 * first.
 */
#include "game/menus/MainMenuTouch.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/EventSystem.h"
#include "game/shared/IInteractable.h"

namespace game {

BACKLINE_COMPONENT(MainMenuTouch) {
  type.ReadOnly("touchIdx", &MainMenuTouch::touchIdx);
  type.ReadOnly("ignoreTouchIDs", &MainMenuTouch::ignoreTouchIDs);
  type.ReadOnly("currentTouchPosList", &MainMenuTouch::currentTouchPosList);
}

void MainMenuTouch::OnCreate() {
  engine::Engine& engine = GetEngine();
  touchInput = engine.Service<engine::TouchInput>();
  eventSystem = engine.Service<engine::EventSystem>();
  physics = engine.Service<engine::PhysicsWorld>();
  const std::string where = Object().Path() + ": MainMenuTouch";
  engine::Log& log = engine::Log::Main();
  if (touchInput == nullptr) log.Error(where + ": the engine has no touch input; touches are not read");
  if (eventSystem == nullptr)
    log.Error(where + ": the engine has no event system; every touch counts as in the world");
  if (physics == nullptr) log.Error(where + ": the engine has no physics world; no tap reaches an object");
}

void MainMenuTouch::OnSceneStart() {
  ignoreTouchIDs.clear();
  currentTouchPosList.clear();
  touchBeganOnInteractableObj.clear();
  slots.Clear();
  ignoreTouchIDs.reserve(10);  // room for ten fingers: a frame with fingers down allocates nothing
  InitializeLists(kInitialSlots);
  interactableLayerMask = engine::MaskOf(engine::kLayerInteractable);
  mainCamera = engine::Camera::Main(GetEngine());
}

// Appends initLength entries to both lists rather than resizing to that length, so the two stay
// equally long and a slot is a valid index into either.
void MainMenuTouch::InitializeLists(int initLength) {
  for (int i = 0; i < initLength; ++i) {
    currentTouchPosList.emplace_back(0.0f, 0.0f);
    touchBeganOnInteractableObj.push_back(0);
  }
}

// Passes the table's present size and a callback that lengthens the lists when more slots are
// needed. OnFrame skips the touch if the result is negative.
int MainMenuTouch::SlotOf(int fingerId) {
  return slots.SlotOf(fingerId, static_cast<int>(touchBeganOnInteractableObj.size()),
                      [this](int n) { InitializeLists(n); });
}

void MainMenuTouch::OnFrame() {
  if (touchInput == nullptr || touchInput->TouchCount() == 0) return;
  for (const engine::Touch& t : touchInput->Touches()) {
    touchIdx = t.fingerId;
    const bool overInterface = eventSystem != nullptr && eventSystem->IsPointerOverUi(touchIdx);
    if (overInterface) {
      if (t.phase == engine::TouchPhase::Began) {
        if (!engine::HasFinger(ignoreTouchIDs, touchIdx)) ignoreTouchIDs.push_back(touchIdx);
      } else if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Cancelled) {
        // A cancelled touch is as over as an ended one: kept, its finger's next tap (which
        // begins in the world) would be refused.
        engine::RemoveFinger(ignoreTouchIDs, touchIdx);
      }
      continue;
    }
    const int slot = SlotOf(touchIdx);
    if (slot < 0) continue;
    // Taken only after SlotOf, which may grow the vector and so invalidate earlier references to
    // its elements.
    auto& began = touchBeganOnInteractableObj[static_cast<size_t>(slot)];
    if (t.phase == engine::TouchPhase::Began) {
      began = TouchOnInteractable(t.position) ? 1 : 0;
    } else if (t.phase == engine::TouchPhase::Ended) {
      // The ignore list is needed besides the flag. A touch that begins on an object and ends over
      // a button leaves its flag at 1, and the same finger's next touch, if it begins over a
      // button, does not reset it; only the list then refuses the tap.
      if (began != 0 && TouchOnInteractable(t.position) && !engine::HasFinger(ignoreTouchIDs, touchIdx)) {
        engine::Log::Main().Plain("interacting");
        InteractWithObject(t.position);
      }
      engine::RemoveFinger(ignoreTouchIDs, touchIdx);
    }
  }
}

bool MainMenuTouch::TouchOnInteractable(engine::Vec2 position) {
  engine::Camera* camera = mainCamera.Get();
  // The camera found at scene start may be gone, so it is looked up again before giving up.
  if (camera == nullptr) {
    mainCamera = engine::Camera::Main(GetEngine());
    camera = mainCamera.Get();
  }
  if (camera == nullptr || physics == nullptr) return false;
  ray = camera->ScreenPointToRay(position);
  return physics->Raycast(ray.origin, ray.direction, rayHit, interactableLayerMask);
}

void MainMenuTouch::InteractWithObject(engine::Vec2 position) {
  // Besides guarding, this call refills rayHit for this position, which the next line reads.
  if (!TouchOnInteractable(position)) return;
  engine::SceneObject* hit = rayHit.HitObject();
  if (hit == nullptr) return;
  if (IInteractable* interactable = FindInteractable(*hit)) interactable->Interact();
}

}  // namespace game
