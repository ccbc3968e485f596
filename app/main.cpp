// backline: the game. Windowed play, or the headless runner with --headless.
#include <cstdio>
#include <string>

#include "app/Runner.h"

int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  if (!app::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "backline: %s\n\n%s", error.c_str(), app::Usage().c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s", app::Usage().c_str());
    return 0;
  }
  if (!options.headless) {
    // The window is not there yet: play the default scene headless and report.
    if (options.scene.empty()) options.scene = "Sandbox";
    std::fprintf(stderr, "backline: no window yet; running %s headless\n", options.scene.c_str());
  }
  return app::RunHeadless(options);
}
