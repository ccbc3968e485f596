/*
 * Pushes finger events into a touch input by hand and reads back the touches that each engine
 * frame shows. Events wait until the next frame, and one finger shows one phase per frame, so
 * several events between two frames may take several frames to appear. Events that do not fit a
 * finger's state are dropped with a warning. The last test plays a script file through the same
 * input.
 */
#include "engine/input/TouchInput.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputScript.h"

namespace engine {
namespace {

// Lists finger and phase only, in the order the input keeps; positions are checked through
// FindTouch where they matter.
std::string Listed(const TouchInput& input) {
  if (input.TouchCount() == 0) return "-";
  std::string s;
  for (const Touch& t : input.Touches())
    s += (s.empty() ? "" : " ") + std::to_string(t.fingerId) + ":" + TouchPhaseName(t.phase);
  return s;
}

// An engine whose only added system is the touch input. The input is declared first, so it is
// destroyed after the engine that points to it.
class TouchInputTest : public ::testing::Test {
 protected:
  TouchInputTest() { engine.AddSystem(&input); }
  std::string Frame() {
    engine.Frame(1.0f / 60);
    return Listed(input);
  }
  TouchInput input;
  Engine engine;
};

TEST_F(TouchInputTest, FingersKeepTheOrderTheyCameDownIn) {
  input.PushDown(3, {10, 10});
  EXPECT_EQ(Frame(), "3:Began");
  input.PushDown(0, {20, 20});
  EXPECT_EQ(Frame(), "3:Stationary 0:Began");
  input.PushUp(3, {10, 10});
  input.PushMove(0, {25, 20});
  EXPECT_EQ(Frame(), "3:Ended 0:Moved");
  EXPECT_EQ(input.FindTouch(0)->deltaPosition, Vec2(5, 0));
  input.PushDown(3, {30, 30});  // the same finger again: listed after the one still down
  EXPECT_EQ(Frame(), "0:Stationary 3:Began");
  // An index past the list gives a touch with finger id -1, which no real finger has.
  EXPECT_EQ(input.GetTouch(5).fingerId, -1);
}

TEST_F(TouchInputTest, EventsBetweenTwoFramesShowOnePhasePerFrameInOrder) {
  // A quick tap between two frames is still seen to begin and to end.
  input.PushDown(0, {1, 1});
  input.PushMove(0, {2, 1});
  input.PushUp(0, {3, 1});
  EXPECT_EQ(Frame(), "0:Began");
  EXPECT_EQ(Frame(), "0:Ended");
  EXPECT_EQ(input.FindTouch(0)->position, Vec2(3, 1));
  EXPECT_EQ(input.FindTouch(0)->deltaPosition, Vec2(2, 0));  // the move and the up together
  EXPECT_EQ(Frame(), "-");

  // Lifted and put down again before the next frame: the end first, the new touch after.
  input.PushDown(1, {0, 0});
  Frame();
  input.PushUp(1, {0, 0});
  input.PushDown(1, {50, 50});
  EXPECT_EQ(Frame(), "1:Ended");
  EXPECT_EQ(Frame(), "1:Began");
  EXPECT_EQ(input.FindTouch(1)->position, Vec2(50, 50));

  // The cancelled touch is still listed for one frame, so that its end can be seen, and is gone in
  // the next.
  input.CancelAll();
  EXPECT_EQ(Frame(), "1:Cancelled");
  EXPECT_EQ(Frame(), "-");
}

TEST_F(TouchInputTest, EventsThatDoNotFitTheFingerAreIgnoredWithAWarning) {
  LogCapture log;
  input.PushMove(2, {1, 1});
  input.PushDown(-1, {1, 1});
  EXPECT_EQ(Frame(), "-");
  input.PushDown(2, {1, 1});
  Frame();
  // The second down must not move the touch: its position stays at (1, 1), and the finger is
  // listed as standing still.
  input.PushDown(2, {9, 9});
  EXPECT_EQ(Frame(), "2:Stationary");
  EXPECT_EQ(input.FindTouch(2)->position, Vec2(1, 1));
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning, "touch input: move of finger 2 ignored: the finger is not down"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "down of finger -1 ignored: finger ids are 0 or more"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "down of finger 2 ignored: the finger is already down"));
}

TEST_F(TouchInputTest, LoadsScriptFilesAndNamesTheFileThatIsMissing) {
  std::string error;
  EXPECT_FALSE(LoadInputScript("/nonexistent/taps.json", input, error));
  EXPECT_EQ(error, "/nonexistent/taps.json: cannot open the input script");

  const std::string path = std::string(BACKLINE_TEST_DATA_DIR) + "/input/tap_and_swipe.json";
  ASSERT_TRUE(LoadInputScript(path, input, error)) << error;
  EXPECT_EQ(input.Script()->Label(), path);
  EXPECT_EQ(Frame(), "0:Began");
  EXPECT_EQ(input.FindTouch(0)->position, Vec2(960, 540));
  int frames = 1;
  // The limit of 100 frames turns a script that never finishes into a failed count instead of an
  // endless loop.
  while (!input.ScriptFinished() && frames < 100) {
    Frame();
    ++frames;
  }
  // The count starts at 1 for the frame above. The swipe has its down in script frame 5, its moves
  // in 6 to 8 and its up in 9, and frames 0 to 9 are ten.
  EXPECT_EQ(frames, 10);  // the swipe starts at frame 5: down, 3 moves, up
  EXPECT_EQ(input.FindTouch(1)->position, Vec2(400, 100));
}

}  // namespace
}  // namespace engine
