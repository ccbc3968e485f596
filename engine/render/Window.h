#pragma once
// The game's window: an SDL window with an OpenGL 3.3 core context (or OpenGL ES 3.0, as on
// phones), resizable and aware of high-density displays. Sizes are in drawable pixels,
// which is what the engine's screen size and touch positions use.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/WindowOptions.h"

namespace engine {

class DeviceInput;
struct Surface;

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and its context; false with a message when there is no display or
  // the driver has no OpenGL 3.3 core.
  bool Open(const WindowOptions& options, std::string& error);
  void Close();
  bool IsOpen() const { return window_ != nullptr; }
  bool IsGles() const { return gles_; }

  // Hands every pending event to `input`; false once the window was asked to close.
  bool PumpEvents(DeviceInput& input);
  void Swap();

  int DrawableWidth() const { return drawableWidth_; }
  int DrawableHeight() const { return drawableHeight_; }
  // Window points to drawable pixels (2 on a double-density display).
  float PixelScale() const { return pixelScale_; }
  Surface GetSurface() const;
  // Refreshes the drawable size; true when it changed.
  bool UpdateSize();

  void SetFullscreen(bool on);
  bool Fullscreen() const { return fullscreen_; }
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  // False when the driver refuses (the swap then keeps its old interval).
  bool SetVsync(bool on);
  bool Vsync() const { return vsync_; }

  // The renderer's description: "OpenGL 3.3 (Core Profile) Mesa ..., llvmpipe".
  const std::string& Description() const { return description_; }

  // Reads the back buffer as RGBA rows, top row first.
  void ReadPixels(std::vector<std::uint8_t>& rgba) const;

 private:
  void* window_ = nullptr;   // SDL_Window
  void* context_ = nullptr;  // SDL_GLContext
  bool videoStarted_ = false;
  int drawableWidth_ = 0;
  int drawableHeight_ = 0;
  float pixelScale_ = 1;
  bool fullscreen_ = false;
  bool vsync_ = true;
  bool gles_ = false;
  std::string description_;
};

// Writes RGBA rows (top row first) as a PNG; false with a message when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

}  // namespace engine
