/*
 * Plays an engine whose scene is already loaded in a window, from opening the window to giving
 * back what the engine was lent. The window comes first because the renderer needs its OpenGL
 * context; the keys, the input and the renderer are then tied to the engine for the length of the
 * loop. Each pass pumps events, runs one engine frame, updates the sound, swaps, and waits out
 * what is left of the frame's time. Set-up failures return 1 before anything is registered, and
 * the normal way out undoes the registrations, since the objects behind them are locals here.
 */
#include "engine/render/RunWindowed.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/KeyActions.h"
#include "engine/input/TouchInput.h"
#include "engine/render/DeviceInput.h"
#include "engine/render/Renderer.h"
#include "engine/render/SoundDevice.h"
#include "engine/render/Window.h"
#include "engine/scene/ContentLibrary.h"

namespace engine {

namespace {

// Ticks are unsigned, so `from` must not be later than `to`: a negative difference would wrap to a
// huge time.
double Seconds(Uint64 from, Uint64 to) {
  return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// The window's own keys, after the game's in the hint.
constexpr const char* kWindowKeysHint = "F3 stats  F11 full screen";

// The game's keys come from its content folder's input/bindings.json; without that file no
// key is bound (the window's own keys still work).
void LoadGameKeys(Engine& engine, KeyActions& keys) {
  const auto* content = engine.Service<ContentLibrary>();
  if (content == nullptr) return;
  const std::string path = content->ContentDir() + "/input/bindings.json";
  // With an error code the check does not throw: a path that cannot be examined counts as having
  // no bindings file.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  std::string error;
  if (!LoadKeyBindings(path, keys, error)) Log::Main().Error("keys: " + error + "; no key is bound");
}

}  // namespace

// With vsync pacing, a target of 60 gives 0 and an fps option of 30 still gives 30. An fps option
// of 0 or less counts as not given.
int HeldFrameRate(const WindowOptions& options, const Time& time, bool vsyncPaces) {
  if (options.fps > 0) return options.fps;
  if (vsyncPaces) return 0;
  return time.targetFrameRate > 0 ? time.targetFrameRate : 0;
}

int RunWindowed(const WindowOptions& options, Engine& engine, SoundDevice* sound, WindowRun* run) {
  Window window;
  std::string error;
  if (!window.Open(options, error)) {
    std::fprintf(stderr,
                 "backline: %s.\nWithout a display the game runs headless, for example:\n"
                 "  backline --headless --scene %s --seconds 10\n",
                 error.c_str(),
                 engine.ActiveScene() != nullptr ? engine.ActiveScene()->Name().c_str() : "NAME");
    return 1;
  }
  // Declared after the window, so it is destroyed before it, while the window still exists.
  Renderer renderer;
  RendererOptions rendererOptions;
  rendererOptions.glesShaders = window.IsGles();
  if (!renderer.Init(rendererOptions, error)) {
    std::fprintf(stderr, "backline: the renderer cannot start: %s\n", error.c_str());
    return 1;
  }
  KeyActions keys;
  LoadGameKeys(engine, keys);
  // Kept to be put back at the end: the new table is a local, and the engine must not hold its
  // address after the return.
  KeyActions* previousKeys = engine.Service<KeyActions>();
  engine.SetService<KeyActions>(&keys);
  // Focus changes reach the engine as the events are pumped, before the frame.
  DeviceInput input(engine.Service<TouchInput>(), &keys, &engine);
  engine.SetScreenSize(window.DrawableWidth(), window.DrawableHeight());
  renderer.SetViewport(window.DrawableWidth(), window.DrawableHeight());
  engine.AddSystem(&renderer);
  renderer.ShowStats(options.stats);
  const bool screenshot = !options.screenshotPath.empty();
  // A screenshot run sets no hint, which keeps the controls line out of the picture.
  if (!screenshot)
    renderer.SetHint(keys.Hint().empty() ? kWindowKeysHint : keys.Hint() + "  " + kWindowKeysHint,
                     engine.GetTime().unscaledTime + 8);

  if (sound != nullptr && !sound->IsOpen()) {
    std::string soundError;
    if (!sound->Open(soundError)) Log::Main().Warning("sound: " + soundError + "; playing without sound");
  }

  // A negative count means no limit. A screenshot needs a last frame, so it gets 60 by default,
  // one second at the fixed step.
  long long frames = options.frames;
  if (screenshot && frames < 0) frames = 60;
  const float fixedStep = 1.0f / 60.0f;
  const Uint64 start = SDL_GetPerformanceCounter();
  Uint64 last = start;
  double worst = 0;
  long long done = 0;
  int result = 0;
  std::vector<std::uint8_t> pixels;

  while (frames < 0 || done < frames) {
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    if (!window.PumpEvents(input)) break;
    if (input.FrameStatsAsked()) renderer.ShowStats(!renderer.StatsShown());
    // Engine and renderer get the new size together, before the frame, so that both work with the
    // same surface.
    if (window.DrawableWidth() != engine.ScreenWidth() || window.DrawableHeight() != engine.ScreenHeight()) {
      engine.SetScreenSize(window.DrawableWidth(), window.DrawableHeight());
      renderer.SetViewport(window.DrawableWidth(), window.DrawableHeight());
    }

    // After a stall of 2 s the game moves on by only 0.1 s.
    const float dt = screenshot ? fixedStep : static_cast<float>(std::min(Seconds(last, frameStart), 0.1));
    last = frameStart;
    // At the first frame `last` is still the start time, so the measured step would be almost
    // nothing; the fixed step stands in for it.
    engine.Frame(done == 0 && !screenshot ? fixedStep : dt);
    ++done;

    if (sound != nullptr) {
      // Looked up anew after each frame, as the frame may have changed the main camera, and so
      // that the pans use the positions just reached.
      const Camera* ears = Camera::Main(engine);
      sound->SetListener(ears != nullptr ? &ears->Object() : nullptr);
      sound->Update();
    }
    // The picture is read before the swap, because the back buffer's contents are undefined after
    // it.
    if (screenshot && done == frames) {
      window.ReadPixels(pixels);
      if (!WritePng(options.screenshotPath, window.DrawableWidth(), window.DrawableHeight(), pixels, error)) {
        std::fprintf(stderr, "backline: %s\n", error.c_str());
        result = 1;
      }
    }
    window.Swap();

    // Hold the frame rate when the display does not (read every frame: a scene's settings
    // loader sets the target when the scene loads). Vsync paces only when it was asked for
    // and taken: a driver that refuses to turn it off is not counted on to pace either.
    const int fps = HeldFrameRate(options, engine.GetTime(), options.vsync && window.Vsync());
    if (!screenshot && fps > 0) {
      const double budget = 1.0 / fps;
      double spent = Seconds(frameStart, SDL_GetPerformanceCounter());
      // Sleeps through most of the wait and spins for the rest, as a sleep may overrun. At 60 fps
      // with 5 ms spent, 11.67 ms remain: it sleeps 10 ms and spins about 1.67 ms. The 2 ms margin
      // keeps the value cast to unsigned above zero.
      if (spent + 0.002 < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0 - 1.0));
      while ((spent = Seconds(frameStart, SDL_GetPerformanceCounter())) < budget) {
      }
    }
    // Measured after the hold, so it is the full frame time, waiting included.
    const double ms = Seconds(frameStart, SDL_GetPerformanceCounter()) * 1000.0;
    worst = std::max(worst, ms);
    renderer.SetFrameTime(ms);
  }

  const double seconds = Seconds(start, SDL_GetPerformanceCounter());
  WindowRun figures;
  figures.frames = done;
  figures.seconds = seconds;
  figures.meanMs = done > 0 ? seconds * 1000.0 / static_cast<double>(done) : 0;
  figures.worstMs = worst;
  figures.renderer = window.Description();
  if (frames >= 0)
    std::printf(
        "window %dx%d: %lld frames in %.3f s, %.1f frames per second (mean %.3f ms, worst %.3f ms); %s\n",
        window.DrawableWidth(), window.DrawableHeight(), done, seconds,
        seconds > 0 ? static_cast<double>(done) / seconds : 0.0, figures.meanMs, worst,
        figures.renderer.c_str());
  if (run != nullptr) *run = figures;

  // The device belongs to the caller and outlives this call, so its pointer to the camera's object
  // is cleared as well.
  engine.RemoveSystem(&renderer);
  engine.SetService<KeyActions>(previousKeys);
  if (sound != nullptr) sound->SetListener(nullptr);
  return result;
}

}  // namespace engine
