#pragma once
// Touch input: the touches of this frame, as the game's components read them in their
// per-frame steps. Two sources feed it: a live source (the window pushes finger down, move
// and up events as they arrive) and an input script (see InputScript.h). Both go through one
// queue that is applied at the start of the next frame, so a frame always sees a settled list.
//
// Rules of the list (docs/engine/input.md):
// - touches are listed in the order their fingers came down (the platform's order);
// - a finger shows one phase per frame: Began in its first frame, then Moved (it moved since
//   the last frame) or Stationary, and Ended or Cancelled in its last frame; the frame after
//   that it is gone;
// - events that would need a second phase in the same frame (down and up between two frames,
//   a move right after the down) wait for the next frame, in order;
// - positions are pixels with the origin at the bottom left of the screen; an event's position
//   beyond kMaxCoordinate on either axis (or infinite) is clamped to it, and NaN is taken as
//   0, with a warning, so no touch handler ever reads a non-finite position or delta.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"  // Engine.h needs it complete

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

const char* TouchPhaseName(TouchPhase phase);

struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};       // pixels, origin bottom left
  Vec2 deltaPosition{0, 0};  // moved since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

// One raw event of a source. `scriptEntry` names the script entry that made it (-1: live).
struct TouchEvent {
  enum class Kind { Down, Move, Up, Cancel };
  Kind kind = Kind::Down;
  int fingerId = 0;
  Vec2 position{0, 0};
  bool hasPosition = true;  // an up without a position ends where the finger is
  int scriptEntry = -1;
};

// Finds the screen point of an interface object by its path (the UI library serves it; see
// InstallUi in engine/ui/EventSystem.h). Used by script gestures that press UI objects.
class ScreenPointLocator {
 public:
  virtual ~ScreenPointLocator() = default;
  // The centre of the object's rectangle on screen; false and a message naming the path.
  virtual bool CentreOf(Engine& engine, std::string_view path, Vec2& out, std::string& error) = 0;
};

class InputScript;

class TouchInput final : public System {
 public:
  static constexpr int kOrder = -1000;  // first of the frame-begin hooks
  // The largest distance from the origin, in pixels, a touch position may have on either
  // axis: far beyond any screen, small enough that differences and sums stay exact enough.
  static constexpr float kMaxCoordinate = 100000.0f;

  TouchInput();
  ~TouchInput() override;
  TouchInput(const TouchInput&) = delete;
  TouchInput& operator=(const TouchInput&) = delete;

  int Order() const override { return kOrder; }
  void OnFrameBegin(Engine& engine) override;

  // This frame's touches.
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  // The touch at an index of the list; an index out of range gives an empty touch (finger -1).
  const Touch& GetTouch(int index) const;
  const std::vector<Touch>& Touches() const { return touches_; }
  // The touch of a finger in this frame, or nullptr.
  const Touch* FindTouch(int fingerId) const;

  // The live source: events for the next frame. Finger ids are 0 or more.
  void PushDown(int fingerId, Vec2 position);
  void PushMove(int fingerId, Vec2 position);
  void PushUp(int fingerId, Vec2 position);
  void PushCancel(int fingerId);
  void Push(const TouchEvent& event);
  // Cancels every finger that is down (the window lost the focus).
  void CancelAll();

  // The script played from the next frame on (its frame 0); replaces any earlier one.
  void SetScript(std::unique_ptr<InputScript> script);
  const InputScript* Script() const { return script_.get(); }
  // True when there is no script or every event of it has been delivered.
  bool ScriptFinished() const;

  // Where script gestures find UI objects; not owned.
  void SetLocator(ScreenPointLocator* locator) { locator_ = locator; }
  ScreenPointLocator* Locator() const { return locator_; }

 private:
  Touch* Find(int fingerId);
  bool IsDeferred(int fingerId) const;
  void Defer(const TouchEvent& event);
  void Ignore(const TouchEvent& event, const char* why);
  void KeepOnScreenRange(TouchEvent& event);
  void Apply(const TouchEvent& event);

  std::vector<Touch> touches_;
  std::vector<TouchEvent> queue_;
  std::vector<TouchEvent> deferred_;
  std::vector<int> deferredFingers_;
  std::unique_ptr<InputScript> script_;
  ScreenPointLocator* locator_ = nullptr;
};

// Reads an input script file and hands it to `input` (the runner's --input FILE). False with
// a message naming the file, the entry and the field when the file is unreadable or wrong;
// `input` keeps its earlier script then.
bool LoadInputScript(const std::string& path, TouchInput& input, std::string& error);

}  // namespace engine
