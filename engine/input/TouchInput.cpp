/*
 * Turns a queue of touch events into the list of touches that game code reads during a frame. The
 * Push calls only queue events; OnFrameBegin drops finished touches, lets the script add its
 * events, then applies the queue in order. An event that would hide a phase from the game is
 * deferred, along with the later events of that finger, and becomes the start of the next frame's
 * queue. A down and up queued together thus show as Began in one frame and Ended in the next.
 */
#include "engine/input/TouchInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/input/InputScript.h"

namespace engine {

const char* TouchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return "Began";
    case TouchPhase::Moved:
      return "Moved";
    case TouchPhase::Stationary:
      return "Stationary";
    case TouchPhase::Ended:
      return "Ended";
    case TouchPhase::Cancelled:
      return "Cancelled";
  }
  return "?";
}

namespace {

bool IsOver(TouchPhase p) {
  return p == TouchPhase::Ended || p == TouchPhase::Cancelled;
}

const char* EventName(TouchEvent::Kind kind) {
  switch (kind) {
    case TouchEvent::Kind::Down:
      return "down";
    case TouchEvent::Kind::Move:
      return "move";
    case TouchEvent::Kind::Up:
      return "up";
    case TouchEvent::Kind::Cancel:
      return "cancel";
  }
  return "?";
}

}  // namespace

TouchInput::TouchInput() {
  touches_.reserve(16);
  queue_.reserve(64);
  deferred_.reserve(64);
  deferredFingers_.reserve(16);
}

// Defined here because destroying the owned script needs the complete InputScript type.
TouchInput::~TouchInput() = default;

// An index out of range gives a shared placeholder with finger -1, an id no real touch can have
// because Push refuses negative ones.
const Touch& TouchInput::GetTouch(int index) const {
  static const Touch none{-1, {0, 0}, {0, 0}, TouchPhase::Cancelled};
  if (index < 0 || index >= TouchCount()) return none;
  return touches_[static_cast<size_t>(index)];
}

// The pointer is good until the next OnFrameBegin, which erases from and appends to the vector.
const Touch* TouchInput::FindTouch(int fingerId) const {
  for (const Touch& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

Touch* TouchInput::Find(int fingerId) {
  for (Touch& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

void TouchInput::PushDown(int fingerId, Vec2 position) {
  Push({TouchEvent::Kind::Down, fingerId, position, true, -1});
}
void TouchInput::PushMove(int fingerId, Vec2 position) {
  Push({TouchEvent::Kind::Move, fingerId, position, true, -1});
}
void TouchInput::PushUp(int fingerId, Vec2 position) {
  Push({TouchEvent::Kind::Up, fingerId, position, true, -1});
}
void TouchInput::PushCancel(int fingerId) {
  // Carries no position, so Apply leaves the touch where it last was.
  Push({TouchEvent::Kind::Cancel, fingerId, {0, 0}, false, -1});
}

void TouchInput::Push(const TouchEvent& event) {
  if (event.fingerId < 0) {
    Ignore(event, "finger ids are 0 or more");
    return;
  }
  queue_.push_back(event);
  // Corrects the queued copy, as the caller's event is const. Deferred events are requeued
  // directly and are not checked again.
  if (event.hasPosition) KeepOnScreenRange(queue_.back());
}

void TouchInput::KeepOnScreenRange(TouchEvent& event) {
  Vec2& p = event.position;
  if (std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate) return;  // NaN fails too
  const Vec2 given = p;
  for (int axis = 0; axis < 2; ++axis)
    p[axis] = std::isnan(p[axis]) ? 0.0f : std::clamp(p[axis], -kMaxCoordinate, kMaxCoordinate);
  char line[160];
  std::snprintf(line, sizeof(line),
                ": %s of finger %d at (%g, %g) is taken at (%g, %g): positions are kept within %g pixels",
                EventName(event.kind), event.fingerId, static_cast<double>(given.x),
                static_cast<double>(given.y), static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(kMaxCoordinate));
  std::string where =
      event.scriptEntry >= 0 && script_ ? script_->Describe(event.scriptEntry) : "touch input";
  Log::Main().Warning(where + line);
}

// Only queues the cancels, so the touches keep their phases until the next OnFrameBegin. Iterating
// touches_ is sound here because Push changes queue_ alone.
void TouchInput::CancelAll() {
  for (const Touch& t : touches_)
    if (!IsOver(t.phase)) PushCancel(t.fingerId);
}

void TouchInput::SetScript(std::unique_ptr<InputScript> script) {
  script_ = std::move(script);
}

bool TouchInput::ScriptFinished() const {
  return !script_ || script_->Finished();
}

bool TouchInput::IsDeferred(int fingerId) const {
  return std::find(deferredFingers_.begin(), deferredFingers_.end(), fingerId) != deferredFingers_.end();
}

// Called from Apply for the first event that must wait, and from OnFrameBegin for the ones behind
// it. The finger is listed once however many of its events are held back.
void TouchInput::Defer(const TouchEvent& event) {
  deferred_.push_back(event);
  if (!IsDeferred(event.fingerId)) deferredFingers_.push_back(event.fingerId);
}

void TouchInput::Ignore(const TouchEvent& event, const char* why) {
  std::string where =
      event.scriptEntry >= 0 && script_ ? script_->Describe(event.scriptEntry) : "touch input";
  Log::Main().Warning(where + ": " + EventName(event.kind) + " of finger " + std::to_string(event.fingerId) +
                      " ignored: " + why);
}

void TouchInput::Apply(const TouchEvent& ev) {
  Touch* t = Find(ev.fingerId);
  switch (ev.kind) {
    case TouchEvent::Kind::Down:
      if (t != nullptr && IsOver(t->phase)) return Defer(ev);  // lifted this frame: down again next frame
      if (t != nullptr) return Ignore(ev, "the finger is already down");
      touches_.push_back({ev.fingerId, ev.position, {0, 0}, TouchPhase::Began});
      return;
    case TouchEvent::Kind::Move:
      if (t == nullptr) return Ignore(ev, "the finger is not down");
      if (t->phase == TouchPhase::Began) return Defer(ev);  // the press shows where it began
      // Adds up over the frame: moves from x 100 to 110 and then 125 leave a delta of 25.
      t->deltaPosition += ev.position - t->position;
      t->position = ev.position;
      // A move to the same spot leaves the touch Stationary.
      if (t->deltaPosition != Vec2(0, 0)) t->phase = TouchPhase::Moved;
      return;
    case TouchEvent::Kind::Up:
    case TouchEvent::Kind::Cancel:
      if (t == nullptr) return Ignore(ev, "the finger is not down");
      // A touch that began this frame has to be seen as Began first, so its end waits one frame.
      if (t->phase == TouchPhase::Began || IsOver(t->phase)) return Defer(ev);
      if (ev.hasPosition) {
        t->deltaPosition += ev.position - t->position;
        t->position = ev.position;
      }
      t->phase = ev.kind == TouchEvent::Kind::Up ? TouchPhase::Ended : TouchPhase::Cancelled;
      return;
  }
}

// Old touches are erased before the queue runs, so a down deferred because its finger had just
// lifted now finds no touch and can begin.
void TouchInput::OnFrameBegin(Engine& engine) {
  // Touches that ended last frame are gone; the others stand still until an event says more.
  std::erase_if(touches_, [](const Touch& t) { return IsOver(t.phase); });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
  }
  // Runs before the queue is read, so the script's events count in this frame, behind those
  // deferred from the last one.
  if (script_) script_->Advance(engine, locator_, *this);

  deferred_.clear();
  deferredFingers_.clear();
  for (const TouchEvent& ev : queue_) {
    if (IsDeferred(ev.fingerId))
      Defer(ev);  // keeps the order of a finger's events
    else
      Apply(ev);
  }
  // The deferred events become the next queue. The ones just handled end up in deferred_, which is
  // cleared before its next use, and both buffers keep their capacity.
  queue_.swap(deferred_);
}

// On failure the input keeps the script it already had.
bool LoadInputScript(const std::string& path, TouchInput& input, std::string& error) {
  std::unique_ptr<InputScript> script = InputScript::Load(path, error);
  if (!script) return false;
  input.SetScript(std::move(script));
  return true;
}

}  // namespace engine
