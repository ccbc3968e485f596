/*
 * Feeds SDL events into the engine's touch and key input. BeginEvents clears the per-frame flags,
 * then HandleEvent takes each event and pushes a finger, passes on a key, or updates one of three
 * window-state flags that UpdateFocus folds into a single focus. The touch and mouse paths share
 * fingers_ and mouseDown_, which together decide the ids in use. Touch input, key actions and
 * engine may each be null; what is meant for a null one is dropped.
 */
#include "engine/render/DeviceInput.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/KeyActions.h"
#include "engine/input/TouchInput.h"

namespace engine {

DeviceInput::DeviceInput(TouchInput* touch, KeyActions* keys, Engine* engine)
    : touch_(touch), keys_(keys), engine_(engine) {
  fingers_.reserve(10);
}

// SDL counts y down from the top, so it is scaled first and then flipped: at scale 2 on a drawable
// 1200 high, the point (50, 100) becomes (100, 1000).
Vec2 DeviceInput::ToScreen(float x, float y, float pixelScale, int drawableHeight) {
  return {x * pixelScale, static_cast<float>(drawableHeight) - y * pixelScale};
}

void DeviceInput::BeginEvents() {
  focusLost_ = false;
  frameStatsAsked_ = false;
  if (keys_ != nullptr) keys_->BeginFrame();
}

// Gives a known finger its id again. An unknown one gets -1, or with create the lowest id that
// neither another finger nor the held mouse uses: with 0 and 2 taken it gets 1.
int DeviceInput::FingerFor(std::int64_t deviceFinger, bool create) {
  for (const Finger& f : fingers_)
    if (f.device == deviceFinger) return f.id;
  if (!create) return -1;
  int id = 0;
  auto taken = [&](int candidate) {
    if (mouseDown_ && candidate == kMouseFinger) return true;
    return std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == candidate; });
  };
  while (taken(id)) ++id;
  fingers_.push_back({deviceFinger, id});
  return id;
}

void DeviceInput::LetGoOfEverything() {
  if (touch_ != nullptr) touch_->CancelAll();
  // Forgetting the fingers makes later motion and up events of one still on the glass resolve to
  // -1, so a cancelled touch stays silent until it goes down again.
  fingers_.clear();
  mouseDown_ = false;
  if (keys_ != nullptr) keys_->ReleaseAll();
}

void DeviceInput::UpdateFocus() {
  const bool focused = windowFocused_ && !minimised_ && !background_;
  if (focused == focused_) return;
  focused_ = focused;
  if (!focused) {
    // Cleared only by BeginEvents, so a loss followed by a gain within the same frame is still
    // reported.
    focusLost_ = true;
    LetGoOfEverything();
  }
  if (engine_ != nullptr) engine_->SetApplicationFocus(focused);
}

void DeviceInput::HandleEvent(const SDL_Event& event, const Surface& surface) {
  const float scale = surface.pixelScale;
  const int height = surface.height;
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          windowFocused_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          windowFocused_ = true;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimised_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimised_ = false;
          break;
        default:
          return;
      }
      UpdateFocus();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      background_ = true;
      UpdateFocus();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      background_ = false;
      UpdateFocus();
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (touch_ == nullptr) break;
      // SDL gives finger positions as fractions of the window from its top left, so they scale by
      // the drawable size and need no pixelScale: y 0.25 on a height of 1000 gives 750.
      const Vec2 at(event.tfinger.x * static_cast<float>(surface.width),
                    (1.0f - event.tfinger.y) * static_cast<float>(height));
      const std::int64_t device = static_cast<std::int64_t>(event.tfinger.fingerId);
      if (event.type == SDL_FINGERDOWN) {
        touch_->PushDown(FingerFor(device, true), at);
      } else if (int id = FingerFor(device, false); id >= 0) {
        if (event.type == SDL_FINGERMOTION) {
          touch_->PushMove(id, at);
        } else {
          touch_->PushUp(id, at);
          fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                        [&](const Finger& f) { return f.device == device; }),
                         fingers_.end());
        }
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report a touch as a mouse event under SDL_TOUCH_MOUSEID; accepting it would
      // press twice for one touch.
      if (touch_ == nullptr || event.button.which == SDL_TOUCH_MOUSEID ||
          event.button.button != SDL_BUTTON_LEFT)
        break;
      // A finger on the glass may already hold id 0, which the mouse would share.
      if (mouseDown_ || !fingers_.empty()) break;
      mouseDown_ = true;
      touch_->PushDown(kMouseFinger, ToScreen(static_cast<float>(event.button.x),
                                              static_cast<float>(event.button.y), scale, height));
      break;
    case SDL_MOUSEMOTION:
      if (touch_ == nullptr || !mouseDown_ || event.motion.which == SDL_TOUCH_MOUSEID) break;
      touch_->PushMove(kMouseFinger, ToScreen(static_cast<float>(event.motion.x),
                                              static_cast<float>(event.motion.y), scale, height));
      break;
    case SDL_MOUSEBUTTONUP:
      if (touch_ == nullptr || !mouseDown_ || event.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = false;
      touch_->PushUp(kMouseFinger, ToScreen(static_cast<float>(event.button.x),
                                            static_cast<float>(event.button.y), scale, height));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (event.key.repeat != 0) break;
      if (event.key.keysym.sym == SDLK_F3) {  // the window's own key, as F11 is
        if (event.type == SDL_KEYDOWN) frameStatsAsked_ = true;
        break;
      }
      if (keys_ == nullptr) break;
      if (event.type == SDL_KEYDOWN)
        keys_->KeyDown(SDL_GetKeyName(event.key.keysym.sym));
      else
        keys_->KeyUp(SDL_GetKeyName(event.key.keysym.sym));
      break;
    default:
      break;
  }
}

}  // namespace engine
