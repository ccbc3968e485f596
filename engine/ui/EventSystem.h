#pragma once
// The event system: which interface element lies under each finger, who takes its press and
// who hears its release. The rules (docs/engine/ui.md):
//
// Hits. A GraphicRaycaster on a canvas finds the graphics with raycastTarget under a screen
// point, topmost first: a later sibling lies above an earlier one and its subtree, a child
// above its parent; canvases by sortOrder (the higher above), then the later registered
// above. Inactive objects, disabled graphics and points outside a mask above are not hits.
// The hit of a finger is the topmost result (its object is PointerEvent::currentHit).
//
// Over the interface. A finger is over an interface element while a hit lies under it, and
// for its whole life (to and with its Ended frame) when it began over one.
//
// Presses. When a finger comes down over a hit, its press object is the nearest object at or
// above the hit (up to the canvas object) that carries a control (a Control, usable or
// not) or an active and enabled PointerHandler. Every active and enabled component on that
// object receives Component::OnPress. The press is taken only if every control on that
// object is usable; then that object is the finger's press target: it receives the moves
// (PointerHandler::OnDrag) and, when the finger is lifted, Component::OnRelease on all its
// active and enabled components, with currentHit the hit under the finger at that moment
// (empty for a cancelled touch). A press that is not taken (a disabled control) reaches the
// object's press handlers but nothing else: no drags, no release, and no click.
//
// All of it runs in the frame-begin hooks, after TouchInput and before the physics and the
// per-frame steps, so components see this frame's state in OnFrame.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/input/TouchInput.h"

namespace engine {

class Canvas;
class EventSystem;
class Graphic;

struct UiRaycastResult {
  SceneObject* object = nullptr;  // the graphic's object; its Tag() is the tag tests look for
  Graphic* graphic = nullptr;
  int depth = 0;  // draw index within its canvas
};

// Makes its canvas (on the same object) reachable by fingers, and answers raycasts.
class GraphicRaycaster : public Component {
 public:
  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  // Replaces `results` with this canvas's raycast targets under a screen point, topmost
  // first. Allocates nothing once `results` has grown to the size needed.
  void Raycast(Vec2 screenPoint, std::vector<UiRaycastResult>& results) const;
  Canvas* GetCanvas() const;

 private:
  friend class EventSystem;
  EventSystem* events_ = nullptr;
};

class EventSystem final : public System, public ScreenPointLocator {
 public:
  static constexpr int kOrder = TouchInput::kOrder + 10;

  explicit EventSystem(TouchInput* input = nullptr);
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  void SetInput(TouchInput* input) { input_ = input; }
  int Order() const override { return kOrder; }
  void OnFrameBegin(Engine& engine) override;

  // The hits of every canvas under a screen point, topmost first.
  void RaycastAll(Vec2 screenPoint, std::vector<UiRaycastResult>& results) const;

  // Per finger id, for this frame's touches (false and nullptr for a finger that is not down).
  bool IsPointerOverUi(int fingerId) const;
  // The object that took the finger's press, while it holds it.
  SceneObject* PressTarget(int fingerId) const;
  // The topmost hit under the finger this frame.
  SceneObject* CurrentHit(int fingerId) const;

  // The object a press on `hit` goes to (see the rules above), or nullptr.
  static SceneObject* PressObjectFor(SceneObject* hit);

  // ScreenPointLocator: the centre of the UiRect of the object at `path`, or for an object of
  // the world the point where the main camera shows its position.
  bool CentreOf(Engine& engine, std::string_view path, Vec2& out, std::string& error) override;

  // GraphicRaycaster registers itself while active.
  void AddRaycaster(GraphicRaycaster& raycaster);
  void RemoveRaycaster(GraphicRaycaster& raycaster);

 private:
  struct Pointer {
    int fingerId = -1;
    bool beganOverUi = false;
    bool overUi = false;
    bool ended = false;
    bool seen = false;
    Vec2 pressPosition{0, 0};
    Handle<SceneObject> pressTarget;
    Handle<SceneObject> currentHit;
  };
  struct Entry {
    GraphicRaycaster* raycaster;
    std::uint64_t sequence;
  };

  Pointer* Find(int fingerId);
  const Pointer* Find(int fingerId) const;
  void Press(Pointer& p, const Touch& touch, SceneObject* hit);
  void Drag(Pointer& p, const Touch& touch);
  void Release(Pointer& p, const Touch& touch);

  TouchInput* input_;
  std::vector<Pointer> pointers_;
  mutable std::vector<Entry> raycasters_;
  mutable std::vector<UiRaycastResult> scratch_;
  std::vector<UiRaycastResult> hits_;
  std::uint64_t sequence_ = 0;
};

// Installs touch input and the event system on an engine: both as services and systems, and
// the event system as the finder of UI objects for input scripts. Both must outlive the engine.
void InstallUi(Engine& engine, TouchInput& input, EventSystem& events);

}  // namespace engine
