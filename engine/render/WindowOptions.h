#pragma once
// The window's command-line flags, taken out of argv before the rest of the command line
// is read, so the runner never sees them:
//
//   --windowed WxH      a window of that size (the default is 1280x720)
//   --fullscreen        the desktop's resolution, borderless
//   --vsync on|off      wait for the display's refresh (default on)
//   --fps N             the frame rate to hold when vsync is off (1..1000; 0: as fast as it goes)
//   --screenshot FILE   render the frames, write the last one as a PNG and quit
//   --gles              an OpenGL ES 3.0 context, as on a phone (where the driver offers one)
//   --stats             the frame statistics line from the start (F3 toggles it)
//
// The number of frames comes from the runner's --frames.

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
