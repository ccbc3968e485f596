#pragma once
// Windowed play: opens the window on an engine whose scene is loaded, draws it, feeds the
// touch input from the mouse and touch screen and the key actions (the game's table, from
// its content folder's input/bindings.json) from the keyboard, sends the sound to the
// device, and runs frames on the wall clock (clamped to 0.1 s) until the window is closed,
// at the target frame rate (--fps, else the engine's targetFrameRate when vsync does not
// pace it: see HeldFrameRate). The window's focus (lost, minimised, the app sent to the
// background, and back) sets the engine's application focus as the events are pumped,
// before the frame they belong to.
//
// With a frame count it stops after that many frames and prints the frame rate; with a
// screenshot path it runs at a fixed step of 1/60 s, so a screenshot repeats, and writes the
// last frame as a PNG.
//
//   engine::WindowOptions window;
//   if (!engine::TakeWindowFlags(argc, argv, window, error)) { ...usage, exit 2... }
//   ... parse the rest, build the engine with a SoundDevice as its audio backend, load the scene ...
//   window.frames = options.frames;
//   return engine::RunWindowed(window, engine, &soundDevice);

#include <string>

#include "engine/render/WindowOptions.h"

namespace engine {

class Engine;
class SoundDevice;

struct Time;

// The frames per second the loop holds itself to after each frame, 0 for no hold: --fps when
// given (a session's choice, with or without vsync), else, while vsync does not pace the
// frames, the engine's Time::targetFrameRate (the game's settings loader sets it to the
// screen's refresh rate; -1, the platform's default, holds nothing).
int HeldFrameRate(const WindowOptions& options, const Time& time, bool vsyncPaces);

struct WindowRun {
  long long frames = 0;
  double seconds = 0;  // wall clock
  double meanMs = 0;   // per frame, the whole loop
  double worstMs = 0;
  std::string renderer;  // the OpenGL version and renderer
};

// The exit code: 0, or 1 with a message on stderr when there is no display (naming the
// headless command), the renderer cannot start or the screenshot cannot be written.
// `sound` (optional) is opened for the run; `run` (optional) receives the figures.
int RunWindowed(const WindowOptions& options, Engine& engine, SoundDevice* sound = nullptr,
                WindowRun* run = nullptr);

}  // namespace engine
