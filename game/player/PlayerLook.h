#pragma once
// Touch look and taps in the world, on the player object. A swipe turns the view through the
// pan/tilt aim found on the player or below it (its horizontal and vertical axis values, in
// degrees): by the sensitivity times the pixels moved times the frame's scaled step.
//
// Several fingers may be down at once. Exactly one steers: the most recently begun of those
// that began in the world (or on the fire button while no other finger steered); when it
// lifts, the one before it steers again from where it last was, without a jump. A finger
// that began on any other interface element never turns the view and never taps. A finger
// that begins and ends over an object on the layer "Interactable" calls Interact() on it (a
// tap on the gun in hand reloads it).
//
// Per-finger slots are indexed by finger id. They start with five (ids 0 to 4) and grow to
// fit the ids the platform reports; ids of kDirectSlots and above share further slots
// handed out in order of first use, so no finger is dropped and no huge id allocates a
// huge list.

#include <utility>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Pointer.h"
#include "engine/input/FingerSlots.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
class EventSystem;
class GraphicRaycaster;
class PanTiltAim;
class PrefsStore;
class TouchInput;
struct Touch;
struct UiRaycastResult;
}  // namespace engine

namespace game {

class PlayerLook : public engine::Component {
 public:
  static constexpr float defaultLookSpeed = 3.5f;
  static constexpr int kInitialSlots = 5;
  static constexpr int kDirectSlots = 64;

  float lookSpeed = defaultLookSpeed;
  // The aim the swipes turn; when the scene leaves it empty, the first below the player.
  engine::Handle<engine::PanTiltAim> pov;
  // The raycaster of the canvas that holds the fire button.
  engine::Handle<engine::GraphicRaycaster> m_Raycaster;

  PlayerLook();
  ~PlayerLook() override;

  // Reads the sensitivity again: the stored "Sensitivity", else defaultLookSpeed. The
  // in-run sensitivity slider calls it when it is let go.
  void UpdateLookSpeed();

  void OnCreate() override;
  void OnSceneStart() override;
  void OnFrame() override;

  // The slot of a finger in the slot lists, which grow when the finger is new; -1 for a
  // negative id.
  int SlotOf(int fingerId);

  // Running state (the dump shows it; nothing outside writes it).
  int touchIdx = 0;
  std::vector<int> activeTouchIDs;  // in the order they began; the last one steers
  std::vector<int> ignoreTouchIDs;  // began over an interface element (a set: no repeats)
  std::vector<engine::Vec2> currentTouchPosList;
  engine::Vec2 touchDirection{0, 0};
  engine::Vec2 swipeMovement{0, 0};
  std::vector<char> touchBeganOnInteractableObj;

 private:
  void InterfacePath(const engine::Touch& touch);
  void WorldPath(const engine::Touch& touch);
  void MovedStep(const engine::Touch& touch, int slot);
  bool IsSteering(int fingerId) const;
  void MovePOV();
  void InitializeLists(int initLength);
  bool TouchOnInteractable(engine::Vec2 position);
  bool TouchOnFireButton(engine::Vec2 position);
  void InteractWithObject(engine::Vec2 position);
  bool CastInteractionRay(engine::Vec2 position);

  engine::FingerSlots slots{kDirectSlots};
  engine::CameraRay ray;
  engine::RaycastHit rayHit;
  engine::LayerMask interactableLayerMask = 0;
  engine::PointerEvent pointerEventData;
  std::vector<engine::UiRaycastResult> results;

  engine::TouchInput* touchInput = nullptr;
  engine::EventSystem* eventSystem = nullptr;
  engine::PhysicsWorld* physics = nullptr;
  engine::PrefsStore* prefs = nullptr;
  engine::Handle<engine::Camera> mainCamera;
};

}  // namespace game
