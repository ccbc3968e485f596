/*
 * Runs argument lists through engine::TakeWindowFlags and checks what it takes, what it leaves and
 * how it refuses. Take builds an argv as main would receive it and gathers the result, the filled
 * options, the arguments left over and the error text into one Parsed. The tests then compare
 * those parts: flags mixed with foreign ones, the defaults, two flags that contradict each other,
 * and a table of bad values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/WindowOptions.h"

namespace {

struct Parsed {
  bool ok;
  engine::WindowOptions options;
  std::vector<std::string> rest;
  std::string error;
};

// The argv pointers point into the strings of args, so args must not change once they are
// collected. The parser shortens argc and moves the kept arguments forward, so whatever lies from
// index 1 up to the new argc is the rest.
Parsed Take(std::vector<std::string> args) {
  args.insert(args.begin(), "backline");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // The argument list ends in a null pointer, as the one given to main does; argc does not count
  // it.
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  Parsed p;
  p.ok = engine::TakeWindowFlags(argc, argv.data(), p.options, p.error);
  for (int i = 1; i < argc; ++i) p.rest.emplace_back(argv[static_cast<size_t>(i)]);
  return p;
}

TEST(WindowFlags, TakesItsFlagsAndLeavesTheRestInOrder) {
  Parsed p = Take({"--scene", "Sandbox", "--windowed", "800x600", "--vsync", "off", "--frames", "10", "--fps",
                   "144", "--screenshot", "out.png", "--gles", "--stats", "--seed", "3"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.options.width, 800);
  EXPECT_EQ(p.options.height, 600);
  EXPECT_FALSE(p.options.vsync);
  EXPECT_EQ(p.options.fps, 144);
  EXPECT_EQ(p.options.screenshotPath, "out.png");
  EXPECT_TRUE(p.options.gles);
  EXPECT_TRUE(p.options.stats);
  EXPECT_TRUE(p.options.windowFlagsSeen);
  EXPECT_EQ(p.rest, (std::vector<std::string>{"--scene", "Sandbox", "--frames", "10", "--seed", "3"}));
}

TEST(WindowFlags, DefaultsWithoutFlags) {
  Parsed p = Take({"--headless"});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.options.width, 1280);
  EXPECT_EQ(p.options.height, 720);
  EXPECT_TRUE(p.options.vsync);
  EXPECT_FALSE(p.options.fullscreen);
  EXPECT_FALSE(p.options.windowFlagsSeen);
  EXPECT_EQ(p.rest, std::vector<std::string>{"--headless"});
}

// Both orders are tried, as one alone would also pass if one flag simply outranked the other.
TEST(WindowFlags, TheLastOfWindowedAndFullscreenWins) {
  EXPECT_TRUE(Take({"--windowed", "640x480", "--fullscreen"}).options.fullscreen);
  EXPECT_FALSE(Take({"--fullscreen", "--windowed", "640x480"}).options.fullscreen);
}

// A flag directly after --windowed counts as a missing value and is not swallowed as one. 10x10
// has the right form and 5000 is a whole number, yet both are refused, so range errors share the
// message of malformed values.
TEST(WindowFlags, BadValuesAreRefusedWithTheFlagNamed) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--windowed"}, "--windowed needs a value"},
      {{"--windowed", "--fullscreen"}, "--windowed needs a value"},
      {{"--windowed", "800"}, "--windowed: \"800\" is not a size"},
      {{"--windowed", "800x"}, "--windowed: \"800x\" is not a size"},
      {{"--windowed", "10x10"}, "--windowed: \"10x10\" is not a size"},
      {{"--windowed", "-800x600"}, "--windowed: \"-800x600\" is not a size"},
      {{"--windowed", "800x600x2"}, "--windowed: \"800x600x2\" is not a size"},
      {{"--vsync", "maybe"}, "--vsync: \"maybe\" is neither on nor off"},
      {{"--fps", "fast"}, "--fps: \"fast\" is not a whole number"},
      {{"--fps", "-5"}, "--fps: \"-5\" is not a whole number"},
      {{"--fps", "5000"}, "--fps: \"5000\" is not a whole number"},
      {{"--screenshot"}, "--screenshot needs a value"},
  };
  for (const auto& c : cases) {
    Parsed p = Take(c.args);
    EXPECT_FALSE(p.ok) << c.args[0];
    EXPECT_NE(p.error.find(c.message), std::string::npos) << p.error;
  }
}

}  // namespace
