/*
 * Finds what lies under each finger and delivers its press, drags and release to interface
 * objects. Raycasters sign up while active; once a frame the touches are tested against their
 * canvases, topmost first, and the front hit decides where a press goes. A small record per finger
 * remembers the object that took the press, so later steps go there even after the finger has slid
 * elsewhere. The same records answer the queries about fingers between frames.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiWalk.h"

namespace engine {

BACKLINE_COMPONENT(GraphicRaycaster) {}

// ---------------------------------------------------------------------------------------
// GraphicRaycaster

namespace {

// Collects in walk order, back to front, which is why Raycast reverses the result afterwards.
class HitCollector final : public UiVisitor {
 public:
  HitCollector(Vec2 point, std::vector<UiRaycastResult>& out) : point_(point), out_(out) {}
  void Visit(Graphic& g, const UiFrame& frame, bool clipped, const Rect2D& clip, int depth) override {
    if (!g.raycastTarget) return;
    // A graphic cannot be hit through the part its mask hides, even where its own rectangle holds
    // the point.
    if (clipped && !clip.Contains(point_)) return;
    if (!frame.ScreenRect().Contains(point_)) return;
    out_.push_back({&g.Object(), &g, depth});
  }

 private:
  Vec2 point_;
  std::vector<UiRaycastResult>& out_;
};

}  // namespace

void GraphicRaycaster::OnCreate() {
  // Looked up once, so the event system must be installed before canvases are created. Without it,
  // activation and deactivation do nothing.
  events_ = GetEngine().Service<EventSystem>();
  if (events_ == nullptr)
    Log::Main().Error("GraphicRaycaster on " + Object().Path() +
                      ": no EventSystem service is installed; touches will not reach this canvas");
}

void GraphicRaycaster::OnActivate() {
  if (events_ != nullptr) events_->AddRaycaster(*this);
}

void GraphicRaycaster::OnDeactivate() {
  if (events_ != nullptr) events_->RemoveRaycaster(*this);
}

Canvas* GraphicRaycaster::GetCanvas() const {
  return Object().FindComponent<Canvas>();
}

void GraphicRaycaster::Raycast(Vec2 screenPoint, std::vector<UiRaycastResult>& results) const {
  results.clear();
  const Canvas* canvas = GetCanvas();
  if (canvas == nullptr) return;
  HitCollector collector(screenPoint, results);
  WalkCanvas(*canvas, collector);
  std::reverse(results.begin(), results.end());  // the walk runs back to front
}

// ---------------------------------------------------------------------------------------
// EventSystem

EventSystem::EventSystem(TouchInput* input) : input_(input) {
  // Room for usual numbers of fingers, canvases and hits, to spare allocations during frames;
  // larger numbers still work by growing.
  pointers_.reserve(16);
  raycasters_.reserve(8);
  scratch_.reserve(64);
  hits_.reserve(64);
}

EventSystem::~EventSystem() {
  // A registered raycaster would otherwise call RemoveRaycaster on a destroyed object when it is
  // deactivated.
  for (const Entry& e : raycasters_) e.raycaster->events_ = nullptr;
}

void EventSystem::AddRaycaster(GraphicRaycaster& raycaster) {
  // Adding twice keeps the first sequence number. A raycaster removed and added again gets a
  // higher one, and so comes before others of equal sort order.
  for (const Entry& e : raycasters_)
    if (e.raycaster == &raycaster) return;
  raycasters_.push_back({&raycaster, ++sequence_});
}

void EventSystem::RemoveRaycaster(GraphicRaycaster& raycaster) {
  std::erase_if(raycasters_, [&](const Entry& e) { return e.raycaster == &raycaster; });
}

void EventSystem::RaycastAll(Vec2 screenPoint, std::vector<UiRaycastResult>& results) const {
  results.clear();
  // Read at each call, so a changed sortOrder takes effect at the next raycast. Orders 0, 0 and 5,
  // registered in that turn, are tested as 5, the second 0, the first 0.
  auto orderOf = [](const Entry& e) {
    const Canvas* c = e.raycaster->GetCanvas();
    return c != nullptr ? c->sortOrder : 0;
  };
  // The topmost canvas first: the higher sort order, then the later registered.
  std::sort(raycasters_.begin(), raycasters_.end(), [&](const Entry& a, const Entry& b) {
    int oa = orderOf(a), ob = orderOf(b);
    return oa != ob ? oa > ob : a.sequence > b.sequence;
  });
  for (const Entry& e : raycasters_) {
    // A canvas inside another is hit through the outer one.
    if (OutermostCanvasObject(e.raycaster->Object()) != &e.raycaster->Object()) continue;
    e.raycaster->Raycast(screenPoint, scratch_);
    results.insert(results.end(), scratch_.begin(), scratch_.end());
  }
}

// The pointer holds only until pointers_ next grows or shrinks.
EventSystem::Pointer* EventSystem::Find(int fingerId) {
  for (Pointer& p : pointers_)
    if (p.fingerId == fingerId) return &p;
  return nullptr;
}

const EventSystem::Pointer* EventSystem::Find(int fingerId) const {
  for (const Pointer& p : pointers_)
    if (p.fingerId == fingerId) return &p;
  return nullptr;
}

bool EventSystem::IsPointerOverUi(int fingerId) const {
  const Pointer* p = Find(fingerId);
  // A finger that began on the interface still counts after sliding off it, so a drag started on a
  // control is not taken for one in the world.
  return p != nullptr && (p->beganOverUi || p->overUi);
}

SceneObject* EventSystem::PressTarget(int fingerId) const {
  const Pointer* p = Find(fingerId);
  return p != nullptr ? p->pressTarget.Get() : nullptr;
}

SceneObject* EventSystem::CurrentHit(int fingerId) const {
  const Pointer* p = Find(fingerId);
  return p != nullptr ? p->currentHit.Get() : nullptr;
}

SceneObject* EventSystem::PressObjectFor(SceneObject* hit) {
  for (SceneObject* o = hit; o != nullptr; o = o->Parent()) {
    bool canvas = false;
    for (const auto& c : o->Components()) {
      unsigned kind = UiKindOf(*c);
      // A control stops the climb even when it is not usable, so a disabled button does not pass
      // its press on to an ancestor. A plain handler has to be active and enabled.
      if ((kind & kUiControl) != 0) return o;
      if ((kind & kUiPointerHandler) != 0 && c->ActiveAndEnabled()) return o;
      canvas = canvas || (kind & kUiCanvas) != 0;
    }
    if (canvas) break;  // presses stay inside their canvas
  }
  return nullptr;
}

namespace {

// Calls a step on every active and enabled component of an object. The components may
// change the object meanwhile (deactivate it, destroy it, add components).
template <typename Step>
void DeliverTo(SceneObject* target, Step step) {
  // The handle and the component count are read again at each turn, because a step may destroy the
  // object or change its components. One appended during delivery is reached too.
  Handle<SceneObject> alive(target);
  for (size_t i = 0;; ++i) {
    SceneObject* o = alive.Get();
    if (o == nullptr || i >= o->Components().size()) return;
    Component* c = o->Components()[i].get();
    if (c->ActiveAndEnabled()) step(*c);
  }
}

}  // namespace

void EventSystem::Press(Pointer& p, const Touch& touch, SceneObject* hit) {
  SceneObject* target = PressObjectFor(hit);
  if (target == nullptr) return;
  bool taken = true;
  // One unusable control refuses the press for the whole object. The components still hear
  // OnPress, with an empty pressTarget, but no drag or release follows because the record keeps no
  // target.
  for (const auto& c : target->Components())
    if ((UiKindOf(*c) & kUiControl) != 0 && !static_cast<const Control&>(*c).IsUsable()) taken = false;
  if (taken) p.pressTarget = Handle<SceneObject>(target);

  PointerEvent ev;
  ev.pointerId = touch.fingerId;
  ev.position = touch.position;
  ev.delta = touch.deltaPosition;
  ev.pressPosition = p.pressPosition;
  ev.pressTarget = taken ? Handle<SceneObject>(target) : Handle<SceneObject>();
  ev.currentHit = Handle<SceneObject>(hit);
  DeliverTo(target, [&](Component& c) { c.OnPress(ev); });
}

void EventSystem::Drag(Pointer& p, const Touch& touch) {
  SceneObject* target = p.pressTarget.Get();
  if (target == nullptr) return;
  PointerEvent ev;
  ev.pointerId = touch.fingerId;
  ev.position = touch.position;
  ev.delta = touch.deltaPosition;
  ev.pressPosition = p.pressPosition;
  ev.pressTarget = p.pressTarget;
  ev.currentHit = p.currentHit;
  DeliverTo(target, [&](Component& c) {
    // PointerHandler is a base beside Component, so a static_cast cannot get from one to the
    // other. The kind bit is tested first because a failed cast to a reference throws.
    if ((UiKindOf(c) & kUiPointerHandler) != 0) dynamic_cast<PointerHandler&>(c).OnDrag(ev);
  });
}

void EventSystem::Release(Pointer& p, const Touch& touch) {
  SceneObject* target = p.pressTarget.Get();
  if (target == nullptr) return;
  PointerEvent ev;
  ev.pointerId = touch.fingerId;
  ev.position = touch.position;
  ev.delta = touch.deltaPosition;
  ev.pressPosition = p.pressPosition;
  ev.pressTarget = p.pressTarget;
  // With the hit emptied, PointerIsOver is false, so a cancelled touch lets go of a control
  // without clicking it.
  ev.currentHit = touch.phase == TouchPhase::Cancelled ? Handle<SceneObject>() : p.currentHit;
  // Reset before delivery, so a handler that asks PressTarget no longer finds this finger holding
  // the object.
  p.pressTarget.Reset();
  DeliverTo(target, [&](Component& c) { c.OnRelease(ev); });
}

void EventSystem::OnFrameBegin(Engine&) {
  if (input_ == nullptr) return;
  std::erase_if(pointers_, [](const Pointer& p) { return p.ended; });
  for (Pointer& p : pointers_) p.seen = false;

  for (const Touch& touch : input_->Touches()) {
    // Tested anew for each touch, since the handlers of the one before may have changed the
    // interface.
    RaycastAll(touch.position, hits_);
    SceneObject* hit = hits_.empty() ? nullptr : hits_.front().object;
    Pointer* p = Find(touch.fingerId);
    // A Began with an id still on record starts afresh, so no press target is carried over from
    // the earlier touch.
    if (p == nullptr || touch.phase == TouchPhase::Began) {
      if (p == nullptr) p = &pointers_.emplace_back();
      *p = Pointer{};
      p->fingerId = touch.fingerId;
      // A finger first seen after its first frame did not begin over anything here.
      p->beganOverUi = touch.phase == TouchPhase::Began && hit != nullptr;
      p->pressPosition = touch.position;
    }
    p->seen = true;
    p->overUi = hit != nullptr;
    p->currentHit = Handle<SceneObject>(hit);
    switch (touch.phase) {
      case TouchPhase::Began:
        Press(*p, touch, hit);
        break;
      case TouchPhase::Moved:
        Drag(*p, touch);
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
      case TouchPhase::Cancelled:
        p->ended = true;  // still answers for this frame, gone at the next
        Release(*p, touch);
        break;
    }
  }
  // Drops fingers that left the touch list without an Ended or Cancelled phase.
  std::erase_if(pointers_, [](const Pointer& p) { return !p.seen; });
}

bool EventSystem::CentreOf(Engine& engine, std::string_view path, Vec2& out, std::string& error) {
  SceneObject* o = engine.FindByPath(path);
  if (o == nullptr) {
    error = "no object at \"" + std::string(path) + "\"";
    return false;
  }
  if (const UiRect* rect = o->FindComponent<UiRect>()) {
    out = rect->WorldCenter();
    return true;
  }
  // An object of the world: where the main camera shows its position.
  const Camera* camera = Camera::Main(engine);
  if (camera == nullptr) {
    error = "\"" + std::string(path) +
            "\" is not an interface object (it has no UiRect) and there is no main camera";
    return false;
  }
  const Vec3 screen = camera->WorldToScreenPoint(o->Position());
  // Written as a negation so that a NaN depth is refused along with zero and negative ones.
  if (!(screen.z > 0)) {
    error = "\"" + std::string(path) + "\" is behind the main camera";
    return false;
  }
  out = Vec2(screen.x, screen.y);
  return true;
}

// Call this before canvases are created, as GraphicRaycaster looks the service up in OnCreate.
// Addresses are handed over, so both objects must outlive their use by the engine.
void InstallUi(Engine& engine, TouchInput& input, EventSystem& events) {
  engine.SetService<TouchInput>(&input);
  engine.AddSystem(&input);
  events.SetInput(&input);
  engine.SetService<EventSystem>(&events);
  engine.AddSystem(&events);
  input.SetLocator(&events);
}

}  // namespace engine
