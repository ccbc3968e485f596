#pragma once
// Taps on the main menu's 3D objects. A touch that begins and ends over an object on the layer
// "Interactable", neither over an interface element, calls Interact() on the first
// IInteractable of the object it ended on (or of its active descendants); where the finger
// went in between does not matter, so a touch that slides off and comes back still taps.
// A touch that began over a menu button never taps, wherever it ends; one cancelled there is
// forgotten as one that ended there is.
//
// The touch table has one slot per finger id: five (ids 0 to 4) at scene start, grown to fit
// the id when a finger of a higher id is reported. Ids of kDirectSlots and above share
// further slots handed out in order of first use, so a huge id never allocates a huge list.

#include <utility>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/input/FingerSlots.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
class EventSystem;
class TouchInput;
}  // namespace engine

namespace game {

class MainMenuTouch : public engine::Component {
 public:
  static constexpr int kInitialSlots = 5;
  static constexpr int kDirectSlots = 64;

  void OnCreate() override;
  void OnSceneStart() override;
  void OnFrame() override;

  // Running state (the dump shows it; nothing outside writes it).
  int touchIdx = 0;
  std::vector<int> ignoreTouchIDs;  // began over an interface element (a set: no repeats)
  std::vector<engine::Vec2> currentTouchPosList;
  std::vector<char> touchBeganOnInteractableObj;
  engine::LayerMask interactableLayerMask = 0;

 private:
  void InitializeLists(int initLength);
  int SlotOf(int fingerId);
  bool TouchOnInteractable(engine::Vec2 position);
  void InteractWithObject(engine::Vec2 position);

  engine::FingerSlots slots{kDirectSlots};
  engine::CameraRay ray;
  engine::RaycastHit rayHit;

  engine::TouchInput* touchInput = nullptr;
  engine::EventSystem* eventSystem = nullptr;
  engine::PhysicsWorld* physics = nullptr;
  engine::Handle<engine::Camera> mainCamera;
};

}  // namespace game
