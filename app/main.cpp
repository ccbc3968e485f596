// backline: the game. Windowed play, or the headless runner with --headless.
#include <cstdio>
#include <string>

#include "app/Runner.h"

int main(int argc, char** argv) {
  app::Options options;
  engine::WindowOptions window;
  std::string error;
  // The window's own flags first; what is left is the runner's.
  if (!engine::TakeWindowFlags(argc, argv, window, error) || !app::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "backline: %s\n\n%s%s", error.c_str(), app::Usage().c_str(), engine::WindowUsage().c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s%s", app::Usage().c_str(), engine::WindowUsage().c_str());
    return 0;
  }
  if (options.headless) return app::RunHeadless(options);
  return app::RunWindow(options, window);
}
