/*
 * Keeps one SDL window with its OpenGL context, along with the drawable size, pixel scale and swap
 * state that the renderer and the input code ask for. Open works in stages: video subsystem,
 * window, context, version check. A failure once SDL has started goes through Close, which copes
 * with a window that is only half open. PumpEvents takes in size changes before it hands an event
 * on, so the input code gets the surface as it stands after a resize.
 */
#include "engine/render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/render/DeviceInput.h"

namespace engine {

namespace {

SDL_Window* AsWindow(void* w) {
  return static_cast<SDL_Window*>(w);
}

}  // namespace

Window::Window() = default;

Window::~Window() {
  Close();
}

bool Window::Open(const WindowOptions& options, std::string& error) {
  Close();
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  // Touches come as fingers; the mouse is handled on its own.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display to open a window on (") + SDL_GetError() + ")";
    return false;
  }
  // Set only after SDL has started, so Close gives back exactly the one start made here; SDL
  // counts the starts of a subsystem.
  videoStarted_ = true;

  gles_ = options.gles;
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      gles_ ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles_ ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, gles_ ? 0 : SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, flags);
  if (w == nullptr) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")";
    Close();
    return false;
  }
  window_ = w;
  fullscreen_ = options.fullscreen;
  SDL_GLContext context = SDL_GL_CreateContext(w);
  if (context == nullptr) {
    error = std::string("the display has no ") + (gles_ ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
            " context (" + SDL_GetError() + ")";
    Close();
    return false;
  }
  context_ = context;
  SDL_GL_MakeCurrent(w, context);
  // epoxy gives the version as ten times the major number plus the minor: 33 is 3.3 and 30 is 3.0.
  // The call needs a current context, so it follows SDL_GL_MakeCurrent.
  if (epoxy_gl_version() < (gles_ ? 30 : 33)) {
    error = gles_ ? "the display's OpenGL ES is older than 3.0" : "the display's OpenGL is older than 3.3";
    Close();
    return false;
  }
  SetVsync(options.vsync);
  UpdateSize();
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  description_ = std::string("OpenGL ") + (version != nullptr ? version : "?") + ", " +
                 (renderer != nullptr ? renderer : "?");
  return true;
}

// Takes things down in the reverse of the order Open made them: the context needs its window, and
// the window needs the video subsystem. Each member is reset once released, so closing twice, or
// closing after a partial Open, does no harm.
void Window::Close() {
  if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  context_ = nullptr;
  if (window_ != nullptr) SDL_DestroyWindow(AsWindow(window_));
  window_ = nullptr;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  videoStarted_ = false;
  // The last one out lets SDL go (its desktop-bus connection with it).
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool Window::UpdateSize() {
  if (window_ == nullptr) return false;
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(AsWindow(window_), &pw, &ph);
  SDL_GL_GetDrawableSize(AsWindow(window_), &w, &h);
  const bool changed = w != drawableWidth_ || h != drawableHeight_;
  drawableWidth_ = w;
  drawableHeight_ = h;
  // 2560 drawable pixels over a window 1280 points wide give 2. A window that reports no width
  // gives 1 instead of a division by zero.
  pixelScale_ = pw > 0 ? static_cast<float>(w) / static_cast<float>(pw) : 1.0f;
  return changed;
}

bool Window::PumpEvents(DeviceInput& input) {
  bool open = true;
  SDL_Event event;
  input.BeginEvents();
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        // The loop goes on after a quit, so the events queued behind it still reach the input.
        open = false;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESIZED)
          UpdateSize();
        break;
      case SDL_KEYDOWN:
        // Key repeats are left out, or holding F11 would flip the mode over and over. The press
        // that toggles is kept from the input.
        if (event.key.repeat == 0 && event.key.keysym.sym == SDLK_F11) {
          ToggleFullscreen();
          continue;
        }
        break;
      default:
        break;
    }
    input.HandleEvent(event, GetSurface());
  }
  return open;
}

Surface Window::GetSurface() const {
  return {drawableWidth_, drawableHeight_, pixelScale_};
}

void Window::Swap() {
  if (window_ != nullptr) SDL_GL_SwapWindow(AsWindow(window_));
}

void Window::SetFullscreen(bool on) {
  if (window_ == nullptr || on == fullscreen_) return;
  // The flag follows SDL's answer, so a refused switch leaves Fullscreen() telling the mode the
  // window is really in.
  if (SDL_SetWindowFullscreen(AsWindow(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = on;
  UpdateSize();
}

bool Window::SetVsync(bool on) {
  if (window_ == nullptr) return false;
  int result = SDL_GL_SetSwapInterval(on ? 1 : 0);
  // An interval of -1 asks for adaptive vsync, tried when the plain kind is refused. If that fails
  // too, a last request for 1 decides the result.
  if (result != 0 && on) result = SDL_GL_SetSwapInterval(-1) == 0 ? 0 : SDL_GL_SetSwapInterval(1);
  if (result == 0) vsync_ = on;
  return result == 0;
}

// Has to run before Swap, because the back buffer's content is undefined after it.
void Window::ReadPixels(std::vector<std::uint8_t>& rgba) const {
  const int w = drawableWidth_, h = drawableHeight_;
  rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  if (w <= 0 || h <= 0) return;
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // OpenGL's rows run bottom to top; images run top to bottom.
  const size_t row = static_cast<size_t>(w) * 4;
  // Row y trades places with row h - 1 - y. With 5 rows, 0 and 4 then 1 and 3 are swapped, and the
  // middle row stays.
  for (int y = 0; y < h / 2; ++y) {
    std::uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
    std::uint8_t* b = rgba.data() + static_cast<size_t>(h - 1 - y) * row;
    for (size_t i = 0; i < row; ++i) std::swap(a[i], b[i]);
  }
  // Blending can leave any alpha in the back buffer; the image is made opaque so none of it shows
  // through.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

}  // namespace engine
