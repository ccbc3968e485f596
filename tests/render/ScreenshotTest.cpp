// The window under a virtual display: render_probe renders the test scene (a ground, a
// figure, a glowing box, a yellow ball, a puff of particles and a small HUD with a vector
// sprite from tests/data/render/sprites) with Mesa's
// software renderer, through OpenGL 3.3 core and through OpenGL ES 3.0, and writes
// screenshots, which are checked region by region.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

struct Rgb {
  int r, g, b;
};

struct ProbeRun {
  int exitCode = -1;
  std::string output;
};

ProbeRun Shell(const std::string& command) {
  ProbeRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (fgets(buffer, sizeof(buffer), pipe) != nullptr) run.output += buffer;
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

bool HaveXvfb() {
  return Shell("command -v xvfb-run").exitCode == 0;
}

std::string ProbeCommand(const std::string& flags) {
  return std::string("\"") + RENDER_PROBE +
         "\" --content \"" BACKLINE_TEST_DATA_DIR "/render\" --scene RenderCheck " + flags;
}

// One screenshot of the test scene through each kind of context.
struct Shot {
  const char* name;
  const char* flags;
  ProbeRun run;
  std::string path;
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
};

class Screenshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveXvfb()) return;
    for (Shot& shot : shots_) {
      shot.path = ::testing::TempDir() + "backline_screenshot_" + shot.name + "_" +
                  std::to_string(::getpid()) + ".png";
      std::remove(shot.path.c_str());
      // The display's libraries keep a little memory to the end: a sanitizer build says nothing of it.
      shot.run = Shell(
          "xvfb-run -a -s '-screen 0 1024x768x24' env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "
          "ASAN_OPTIONS=detect_leaks=0 " +
          ProbeCommand(std::string(shot.flags) + " --windowed 640x360 --frames 3 --screenshot \"" +
                       shot.path + "\""));
      int channels = 0;
      shot.pixels = stbi_load(shot.path.c_str(), &shot.width, &shot.height, &channels, 3);
    }
  }
  static void TearDownTestSuite() {
    for (Shot& shot : shots_) {
      if (shot.pixels != nullptr) stbi_image_free(shot.pixels);
      shot.pixels = nullptr;
      std::remove(shot.path.c_str());
    }
  }
  void SetUp() override {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh installs it)";
    for (const Shot& shot : shots_) {
      ASSERT_EQ(shot.run.exitCode, 0) << shot.name << ": " << shot.run.output;
      ASSERT_NE(shot.pixels, nullptr) << shot.name << ": no screenshot was written: " << shot.run.output;
      ASSERT_EQ(shot.width, 640);
      ASSERT_EQ(shot.height, 360);
    }
  }

  // Runs the checks on every shot.
  template <typename Checks>
  static void EachShot(Checks checks) {
    for (const Shot& shot : shots_) {
      SCOPED_TRACE(shot.name);
      current_ = &shot;
      checks();
    }
  }
  // (x, y) from the top left of the image.
  static Rgb At(int x, int y) {
    const unsigned char* p =
        current_->pixels +
        (static_cast<size_t>(y) * static_cast<size_t>(current_->width) + static_cast<size_t>(x)) * 3;
    return {p[0], p[1], p[2]};
  }
  // How many pixels of a rectangle pass a test.
  template <typename Test>
  static int Count(int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += test(At(x, y)) ? 1 : 0;
    return n;
  }
  static bool Near(Rgb c, Rgb want, int tolerance = 12) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
  }

  static Shot shots_[2];
  static const Shot* current_;
};

Shot Screenshot::shots_[2] = {{"core", "", {}, {}, nullptr, 0, 0}, {"es", "--gles", {}, {}, nullptr, 0, 0}};
const Shot* Screenshot::current_ = nullptr;

TEST_F(Screenshot, TheSkyShowsTheSceneBackground) {
  // backgroundColor [0.55, 0.62, 0.72]
  EachShot([] { EXPECT_TRUE(Near(At(320, 80), {140, 158, 184})); });
}

TEST_F(Screenshot, TheGroundFillsTheBottomInItsLitColour) {
  EachShot([] {
    const int green = Count(200, 300, 440, 340, [](Rgb c) { return c.g > c.r + 30 && c.g > c.b + 30; });
    EXPECT_GT(green, 240 * 40 * 9 / 10);
  });
}

TEST_F(Screenshot, TheFigureStandsInTheMiddleInItsShirtColour) {
  EachShot([] {
    // The upright build's sky-blue shirt, lit: blue above red, and nothing like the sky's grey.
    const int shirt = Count(290, 120, 350, 190, [](Rgb c) { return c.b > c.r + 60 && c.g > c.r + 30; });
    EXPECT_GT(shirt, 300);
    // Its head has glowing eyes: yellow-white pixels above the shirt.
    const int eyes =
        Count(295, 100, 345, 140, [](Rgb c) { return c.r > 200 && c.g > 170 && c.r > c.b + 40; });
    EXPECT_GT(eyes, 2);
  });
}

TEST_F(Screenshot, EmissionShowsInFullWhateverTheLight) {
  EachShot([] {
    // The box's own colour is nearly black; its emission is [1, 0.1, 0.05].
    const int glowing = Count(420, 150, 500, 220, [](Rgb c) { return c.r > 235 && c.g < 70 && c.b < 60; });
    EXPECT_GT(glowing, 2000);
  });
}

TEST_F(Screenshot, TheSunLightsTheBallFromAbove) {
  EachShot([] {
    const Rgb top = At(184, 150), bottom = At(184, 205);
    EXPECT_GT(top.r + top.g, bottom.r + bottom.g + 60);
    EXPECT_GT(top.r, top.b + 80);  // yellow
  });
}

TEST_F(Screenshot, ParticlesShowAsSoftDiscs) {
  EachShot([] {
    const int orange =
        Count(215, 30, 270, 70, [](Rgb c) { return c.r > 200 && c.g > 100 && c.g < 180 && c.b < 90; });
    EXPECT_GT(orange, 150);
  });
}

TEST_F(Screenshot, TheHudDrawsImagesFillsMasksAndText) {
  EachShot([] {
    // A 200-pixel bar filled to half: magenta on its left half, the sky on its right.
    EXPECT_TRUE(Near(At(20, 30), {255, 0, 255}, 2));
    EXPECT_TRUE(Near(At(105, 30), {255, 0, 255}, 2));
    EXPECT_FALSE(Near(At(150, 30), {255, 0, 255}, 60));
    // A 300-pixel cyan image inside a 100-pixel mask at the top right: cut at the mask's edges.
    EXPECT_TRUE(Near(At(580, 30), {0, 255, 255}, 2));
    EXPECT_TRUE(Near(At(625, 30), {0, 255, 255}, 2));
    EXPECT_FALSE(Near(At(520, 30), {0, 255, 255}, 60));
    EXPECT_FALSE(Near(At(635, 30), {0, 255, 255}, 60));
    // White text at the bottom left, over the green ground.
    const int white = Count(10, 315, 250, 345, [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; });
    EXPECT_GT(white, 150);
    EXPECT_LT(white, 240 * 30 / 2);  // letters, not a block
  });
}

TEST_F(Screenshot, AVectorSpriteIsDrawnInItsImagesColour) {
  EachShot([] {
    // check/frame, 100 pixels at the bottom right (x 530 to 630, y 250 to 350 from the top),
    // yellow: a square frame 30 pixels thick whose middle is cut out.
    const auto yellow = [](Rgb c) { return c.r > 235 && c.g > 235 && c.b < 30; };
    EXPECT_TRUE(yellow(At(545, 300)));  // the frame's left side
    EXPECT_TRUE(yellow(At(615, 300)));  // its right side
    EXPECT_TRUE(yellow(At(580, 265)));  // its top
    EXPECT_EQ(Count(532, 252, 558, 348, yellow), 26 * 96);
    // The middle and the outside show the ground, as beside the image.
    const Rgb ground = At(515, 300);
    EXPECT_FALSE(yellow(ground));
    EXPECT_TRUE(Near(At(580, 300), ground, 16));
    EXPECT_TRUE(Near(At(580, 240), At(515, 240), 16));  // above it
    EXPECT_EQ(Count(562, 282, 598, 318, yellow), 0);
  });
}

TEST(WindowWithoutDisplay, SaysSoAndNamesTheHeadlessCommand) {
  ProbeRun run = Shell("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " + ProbeCommand("--frames 1"));
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("--headless --scene RenderCheck"), std::string::npos) << run.output;
}

TEST(WindowFlagsOnTheCommandLine, ABadFlagIsRefused) {
  ProbeRun run = Shell(ProbeCommand("--windowed big"));
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_NE(run.output.find("--windowed: \"big\" is not a size"), std::string::npos) << run.output;
}

}  // namespace
