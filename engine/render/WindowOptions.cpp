#include "engine/render/WindowOptions.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace engine {

namespace {

bool ParseInt(std::string_view text, long long& out) {
  if (text.empty()) return false;
  std::string copy(text);
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(copy.c_str(), &end, 10);
  return end != nullptr && *end == '\0' && errno != ERANGE && copy[0] != '+' && copy[0] != ' ';
}

bool ParseSize(std::string_view text, int& width, int& height) {
  size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  long long w = 0, h = 0;
  if (!ParseInt(text.substr(0, x), w) || !ParseInt(text.substr(x + 1), h)) return false;
  if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace

std::string WindowUsage() {
  return "  --windowed WxH        play in a window of that size (default 1280x720)\n"
         "  --fullscreen          play full screen (F11 toggles)\n"
         "  --vsync on|off        wait for the display's refresh (default on)\n"
         "  --fps N               hold N frames per second (with --vsync off)\n"
         "  --screenshot FILE     render --frames frames (default 60), write the last as a PNG, quit\n"
         "  --gles                draw through OpenGL ES 3.0, as on a phone\n"
         "  --stats               show the frame statistics from the start (F3 toggles them)\n";
}

bool TakeWindowFlags(int& argc, char** argv, WindowOptions& o, std::string& error) {
  if (argc < 1) return true;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc || std::string_view(argv[i + 1]).rfind("--", 0) == 0) {
        error = flag + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (flag == "--windowed") {
      if (!value(v)) return false;
      if (!ParseSize(v, o.width, o.height)) {
        error = "--windowed: \"" + v + "\" is not a size like 1280x720 (64 to 16384 pixels a side)";
        return false;
      }
      o.fullscreen = false;
    } else if (flag == "--fullscreen") {
      o.fullscreen = true;
    } else if (flag == "--vsync") {
      if (!value(v)) return false;
      if (v == "on") {
        o.vsync = true;
      } else if (v == "off") {
        o.vsync = false;
      } else {
        error = "--vsync: \"" + v + "\" is neither on nor off";
        return false;
      }
    } else if (flag == "--fps") {
      long long fps = 0;
      if (!value(v)) return false;
      if (!ParseInt(v, fps) || fps < 0 || fps > 1000) {
        error = "--fps: \"" + v + "\" is not a whole number from 0 to 1000";
        return false;
      }
      o.fps = static_cast<int>(fps);
    } else if (flag == "--gles") {
      o.gles = true;
    } else if (flag == "--stats") {
      o.stats = true;
    } else if (flag == "--screenshot") {
      if (!value(o.screenshotPath)) return false;
    } else {
      argv[kept++] = argv[i];
      continue;
    }
    o.windowFlagsSeen = true;
  }
  argc = kept;
  argv[argc] = nullptr;
  return true;
}

}  // namespace engine
