/*
 * Turns the window's command-line flags into WindowOptions by way of one table, whose rows hold a
 * flag, the form of its value, its help text and a function that checks and stores the value. The
 * help text and the parsing both come from that table, so a new flag needs one new row. A row's
 * function changes the options only once its value has passed, and otherwise gives false with a
 * message.
 */
#include "engine/render/WindowOptions.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "engine/core/FlagTable.h"

namespace engine {

namespace {

// Takes the text only if all of it is a number: "60" passes, "60fps" stops at the "f" and fails.
// The copy supplies the terminating zero strtoll needs, and errno is reset first because strtoll
// sets it on overflow but never clears it.
bool ParseInt(std::string_view text, long long& out) {
  if (text.empty()) return false;
  std::string copy(text);
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(copy.c_str(), &end, 10);
  return end != nullptr && *end == '\0' && errno != ERANGE && copy[0] != '+' && copy[0] != ' ';
}

// "1280x720" splits at the first x into 1280 and 720; "1280x720x2" fails because "720x2" is no
// number. The outputs are written only when both sides pass.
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

using Row = Flag<WindowOptions>;

const Row kWindowFlags[] = {
    {"--windowed", "WxH", "play in a window of that size (default 1280x720)",
     [](WindowOptions& o, const std::string& v, std::string& error) {
       if (!ParseSize(v, o.width, o.height)) {
         error = "--windowed: \"" + v + "\" is not a size like 1280x720 (64 to 16384 pixels a side)";
         return false;
       }
       o.fullscreen = false;
       return true;
     }},
    {"--fullscreen", "", "play full screen (F11 toggles)",
     [](WindowOptions& o, const std::string&, std::string&) {
       o.fullscreen = true;
       return true;
     }},
    {"--vsync", "on|off", "wait for the display's refresh (default on)",
     [](WindowOptions& o, const std::string& v, std::string& error) {
       if (v != "on" && v != "off") {
         error = "--vsync: \"" + v + "\" is neither on nor off";
         return false;
       }
       o.vsync = v == "on";
       return true;
     }},
    {"--fps", "N", "hold N frames per second (with --vsync off)",
     [](WindowOptions& o, const std::string& v, std::string& error) {
       long long fps = 0;
       if (!ParseInt(v, fps) || fps < 0 || fps > 1000) {
         error = "--fps: \"" + v + "\" is not a whole number from 0 to 1000";
         return false;
       }
       o.fps = static_cast<int>(fps);
       return true;
     }},
    {"--screenshot", "FILE", "render --frames frames (default 60), write the last as a PNG, quit",
     [](WindowOptions& o, const std::string& v, std::string&) {
       o.screenshotPath = v;
       return true;
     }},
    {"--gles", "", "draw through OpenGL ES 3.0, as on a phone",
     [](WindowOptions& o, const std::string&, std::string&) {
       o.gles = true;
       return true;
     }},
    {"--stats", "", "show the frame statistics from the start (F3 toggles them)",
     [](WindowOptions& o, const std::string&, std::string&) {
       o.stats = true;
       return true;
     }},
};

}  // namespace

std::string WindowUsage() {
  return FlagHelp<WindowOptions>(kWindowFlags);
}

bool TakeWindowFlags(int& argc, char** argv, WindowOptions& o, std::string& error) {
  const int given = argc;
  if (!TakeFlags<WindowOptions>(argc, argv, kWindowFlags, o, error)) return false;
  // Flags that were recognised are gone from argv, so a smaller argc shows that at least one was
  // given.
  if (argc < given) o.windowFlagsSeen = true;
  return true;
}

}  // namespace engine
