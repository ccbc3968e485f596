#pragma once
// The window's input: SDL touch events become fingers of the engine's touch input with
// small ids (the lowest free, from 0), the left mouse button is finger 0 while no finger
// of a touch screen is down, and keys drive the key actions (the game's table), all but the
// window's own F3, which asks for the frame statistics. Positions are drawable pixels with
// the origin at the bottom left, as the touch input wants them.
//
// The application has the focus while the window has the keyboard focus, is not minimised
// and the app is not in the background (a phone's home button, a call). Losing it cancels
// every finger, lets go of every key and tells the engine (Engine::SetApplicationFocus),
// as getting it back does; events are handled before the frame, so the engine's focus
// steps run at once, before that frame's physics steps.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

union SDL_Event;

namespace engine {

class Engine;
class KeyActions;
class TouchInput;

// The drawable surface that positions are measured on.
struct Surface {
  int width = 0;
  int height = 0;
  float pixelScale = 1;  // drawable pixels per window point
};

class DeviceInput {
 public:
  static constexpr int kMouseFinger = 0;

  // `engine` (optional) is told of the application's focus.
  DeviceInput(TouchInput* touch, KeyActions* keys, Engine* engine = nullptr);

  // Before a frame's events.
  void BeginEvents();
  void HandleEvent(const SDL_Event& event, const Surface& surface);

  // Window points to touch positions.
  static Vec2 ToScreen(float x, float y, float pixelScale, int drawableHeight);

  bool HasFocus() const { return focused_; }
  // The focus went away since the previous frame.
  bool FocusLostThisFrame() const { return focusLost_; }
  bool QuitAsked() const { return quit_; }
  // F3 went down since the previous frame: the window shows or hides its frame statistics.
  bool FrameStatsAsked() const { return frameStatsAsked_; }
  int FingersDown() const { return static_cast<int>(fingers_.size()) + (mouseDown_ ? 1 : 0); }

 private:
  int FingerFor(std::int64_t deviceFinger, bool create);
  void LetGoOfEverything();
  void UpdateFocus();

  struct Finger {
    std::int64_t device;
    int id;
  };
  TouchInput* touch_;
  KeyActions* keys_;
  Engine* engine_;
  std::vector<Finger> fingers_;
  bool mouseDown_ = false;
  bool windowFocused_ = true;
  bool minimised_ = false;
  bool background_ = false;
  bool focused_ = true;
  bool focusLost_ = false;
  bool quit_ = false;
  bool frameStatsAsked_ = false;
};

}  // namespace engine
