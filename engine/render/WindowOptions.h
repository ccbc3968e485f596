#pragma once
// The window's command-line flags (--windowed WxH, --fullscreen, --vsync on|off, --fps N,
// --screenshot FILE, --gles, --stats), taken out of argv before the rest of the command line
// is read, so the runner never sees them. Each is described once, in the flag table of
// WindowOptions.cpp, which also gives their help lines and messages. The number of frames
// comes from the runner's --frames.

#include <string>

namespace engine {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  int fps = 0;                 // 0: the engine's target frame rate, or unlimited
  std::string screenshotPath;  // empty: play until the window is closed
  bool gles = false;           // OpenGL ES 3.0 instead of OpenGL 3.3 core
  bool stats = false;          // the statistics line shown from the first frame
  long long frames = -1;       // -1: until the window is closed (60 for a screenshot)
  std::string title = "Backline";
  bool windowFlagsSeen = false;  // any window flag was given
};

// Removes the window flags from argv (argc shrinks) and fills `options`; false with a
// message naming the flag when a value is missing or wrong.
bool TakeWindowFlags(int& argc, char** argv, WindowOptions& options, std::string& error);

// The lines of the usage text for the window flags.
std::string WindowUsage();

}  // namespace engine
