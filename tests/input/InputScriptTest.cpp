/*
 * Drives scripted touch input end to end: JSON text is parsed into a script, the script is handed
 * to a touch input registered as a system of an engine, and the touches after each frame are
 * compared with expected text. Refused scripts come back as null with an error, and the tests look
 * for a fragment of that error. Accepted ones are moved into the touch input and played at a fixed
 * frame step, so every expected position can be worked out by hand. Focus entries are watched
 * through a component that records what it hears and stops time.
 */
#include "engine/input/InputScript.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/TouchInput.h"

namespace engine {
namespace {

// "0:Began@10,20" per touch, "+dx,dy" when it moved; touches joined by spaces, "-" for none.
std::string Listed(const TouchInput& input) {
  if (input.TouchCount() == 0) return "-";
  std::string s;
  char buf[96];
  for (const Touch& t : input.Touches()) {
    // %g drops trailing zeros, so 10.0 prints as 10 and the expected lists can use whole numbers.
    // snprintf cuts text that does not fit instead of running past the buffer.
    std::snprintf(buf, sizeof buf, "%d:%s@%g,%g", t.fingerId, TouchPhaseName(t.phase), t.position.x,
                  t.position.y);
    s += (s.empty() ? "" : " ") + std::string(buf);
    // The buffer can be reused because the first part is already copied into s. The plus is a
    // literal separator and not a sign, so a step of (-10, 0) is written "+-10,0".
    if (t.deltaPosition != Vec2(0, 0)) {
      std::snprintf(buf, sizeof buf, "+%g,%g", t.deltaPosition.x, t.deltaPosition.y);
      s += buf;
    }
  }
  return s;
}

// A script that must be refused, with text its error has to contain. The text is searched for
// anywhere in the error, so a case may leave out the file name or the end of a long message.
struct BadScript {
  std::string json;
  const char* message;  // a fragment of the error
};

TEST(InputScriptTest, RefusesWrongScriptsNamingTheEntryAndTheField) {
  // A valid entry that ends in a comma, to stand in front of a broken one: an accepted entry must
  // not end the checking of those after it.
  const std::string ok = R"({"frame": 0, "type": "tap", "at": [1, 2]}, )";
  // The last case shows that the event total runs across entries. A swipe is a down, a move per
  // frame and an up, so 100000 frames give 100002 events. One such swipe stays under 200000 and
  // two do not, which is why the error names events[1].
  const BadScript cases[] = {
      {"{\"events\": [", "script.json: not valid JSON"},
      {"[]", "script.json: the script must be an object with an \"events\" list"},
      {R"({"event": []})", "script.json: \"event\" is not a key of a script (the keys are: events, comment)"},
      {R"({"events": 3})", "script.json: events: must be a list of entries, not 3"},
      {R"({"events": [5]})", "script.json: events[0]: must be an object, not 5"},
      {R"({"events": [{"frame": 0}]})", "events[0].type: is missing"},
      {R"({"events": [{"frame": 0, "type": "jump"}]})", "events[0].type: must be one of down, move, up"},
      {R"({"events": [{"type": "tap", "at": [1, 2]}]})", "events[0] (tap): needs \"frame\" or \"time\""},
      {R"({"events": [{"frame": 1, "time": 1, "type": "tap", "at": [1, 2]}]})",
       "events[0] (tap): has both \"frame\" and \"time\""},
      {R"({"events": [{"frame": -1, "type": "tap", "at": [1, 2]}]})",
       "events[0] (tap).frame: must be a whole number from 0 to 1000000, not -1"},
      {R"({"events": [{"frame": 1.5, "type": "tap", "at": [1, 2]}]})", "(tap).frame: must be a whole number"},
      {R"({"events": [{"time": -2, "type": "tap", "at": [1, 2]}]})",
       "events[0] (tap).time: must be a number from 0 to 100000, not -2"},
      {R"({"events": [{"frame": 0, "type": "down", "finger": 32, "at": [1, 2]}]})",
       "events[0] (down).finger: must be a whole number from 0 to 31, not 32"},
      {R"({"events": [{"frame": 0, "type": "down"}]})", "events[0] (down).at: is missing"},
      {R"({"events": [{"frame": 0, "type": "down", "at": [1]}]})",
       "events[0] (down).at: must be [x, y] in pixels (each within 1000000 of 0) or the path of a UI object, "
       "not [1]"},
      {R"({"events": [{"frame": 0, "type": "down", "at": ""}]})", "(down).at: must be [x, y]"},
      {R"({"events": [{"frame": 0, "type": "cancel", "at": [1, 2]}]})",
       "events[0] (cancel): \"at\" is not a key of a cancel (the keys are: type, frame, time, comment, "
       "finger)"},
      {R"({"events": [{"frame": 0, "type": "hold", "at": "Canvas/Fire"}]})",
       "events[0] (hold).frames: is missing"},
      {R"({"events": [{"frame": 0, "type": "swipe", "from": [0, 0], "to": [1, 1], "frames": 0}]})",
       "events[0] (swipe).frames: must be a whole number from 1 to 100000, not 0"},
      {R"({"events": [{"frame": 0, "type": "swipe", "from": [0, 0], "frames": 3}]})",
       "events[0] (swipe).to: is missing"},
      {R"({"events": [{"frame": 0, "type": "pinch", "center": [5, 5], "startDistance": 10, "endDistance": 20,
           "frames": 2, "fingers": [1, 1]}]})",
       "events[0] (pinch).fingers: must be two different finger ids"},
      {R"({"events": [{"frame": 0, "type": "pinch", "center": [5, 5], "startDistance": "far", "endDistance": 20,
           "frames": 2}]})",
       "events[0] (pinch).startDistance: must be a number from 0 to 1000000, not \"far\""},
      {R"({"events": [{"frame": 0, "type": "pinch", "finger": 0, "center": [5, 5], "startDistance": 1,
           "endDistance": 2, "frames": 2}]})",
       "events[0] (pinch): \"finger\" is not a key of a pinch"},
      {R"({"events": [{"time": 5, "type": "focus"}]})", "events[0] (focus).hasFocus: is missing"},
      {R"({"events": [{"time": 5, "type": "focus", "hasFocus": 0}]})",
       "events[0] (focus).hasFocus: must be true or false, not 0"},
      {R"({"events": [{"time": 5, "type": "focus", "hasFocus": "false"}]})",
       "events[0] (focus).hasFocus: must be true or false, not \"false\""},
      {R"({"events": [{"frame": 0, "type": "focus", "hasFocus": true, "finger": 0}]})",
       "events[0] (focus): \"finger\" is not a key of a focus (the keys are: type, frame, time, comment, "
       "hasFocus)"},
      {R"({"events": [{"frame": 0, "type": "tap", "at": [1, 2], "hasFocus": false}]})",
       "events[0] (tap): \"hasFocus\" is not a key of a tap"},
      {R"({"events": [{"type": "focus", "hasFocus": false}]})",
       "events[0] (focus): needs \"frame\" or \"time\""},
      // The index counts from the first entry, so the second one is events[1].
      {R"({"events": [)" + ok + R"({"frame": 3, "type": "tap", "at": [1, 2], "frmes": 2}]})",
       "script.json: events[1] (tap): \"frmes\" is not a key of a tap"},
      // Hostile numbers and sizes are refused when read, naming the entry.
      {R"({"events": [{"frame": 1e400, "type": "up"}]})",
       "script.json: not valid JSON: parse error at line 1, column 23: the number 1e400 is beyond the range"},
      {R"({"events": [{"frame": 0, "type": "down", "at": [1e39, 0]}]})",
       "events[0] (down).at: must be [x, y] in pixels (each within 1000000 of 0)"},
      {R"({"events": [{"frame": 0, "type": "pinch", "center": [5, 5], "startDistance": 1, "endDistance": 1e30,
           "frames": 2}]})",
       "events[0] (pinch).endDistance: must be a number from 0 to 1000000, not 1e+30"},
      {R"({"events": [{"time": 1e12, "type": "tap", "at": [1, 2]}]})",
       "events[0] (tap).time: must be a number from 0 to 100000"},
      {R"({"events": [{"frame": 999999, "type": "hold", "at": [1, 2], "frames": 100}]})",
       "events[0] (hold): ends at frame 1000100, past the last frame a script may play (1000000)"},
      {R"({"events": [{"frame": 0, "type": "swipe", "from": [0, 0], "to": [1, 1], "frames": 100000},
                      {"frame": 0, "type": "swipe", "finger": 1, "from": [0, 0], "to": [1, 1], "frames": 100000}]})",
       "events[1] (swipe): the script's gestures come to more than 200000 touch events by this entry"},
  };
  for (const BadScript& c : cases) {
    SCOPED_TRACE(c.json);
    // Declared inside the loop so that a message left by one case cannot satisfy the search of the
    // next.
    std::string error;
    EXPECT_EQ(InputScript::Parse(c.json, "script.json", error), nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// The loop writes exactly kMaxEntries entries and `last` adds one more, which gives the 10001 of
// the message. The numbers are written out in the expected text, so a change of the limit has to
// be made there too.
TEST(InputScriptTest, RefusesMoreEntriesThanAScriptMayHold) {
  std::string json = R"({"events": [)";
  for (size_t i = 0; i < InputScript::kMaxEntries; ++i)
    json += R"({"frame": 0, "type": "tap", "at": [1, 2]}, )";
  // The last entry has no comma after it. JSON allows none before the closing bracket, and a
  // syntax error would hide the refusal that is being tested.
  const std::string last = R"({"frame": 0, "type": "tap", "at": [1, 2]}]})";
  std::string error;
  EXPECT_EQ(InputScript::Parse(json + last, "script.json", error), nullptr);
  EXPECT_NE(error.find("script.json: events: holds 10001 entries; a script may hold at most 10000"),
            std::string::npos)
      << error;
}

// A script with the touches expected after each frame. The length of `frames` is also the number
// of frames played, so the list must reach the frame in which the script finishes.
struct Played {
  const char* name;
  const char* script;
  std::vector<const char*> frames;  // the touches listed in each frame from the first
};

TEST(InputScriptTest, GesturesBecomeTheseTouchesFrameByFrame) {
  // The positions follow from even steps. The swipe covers (30, 60) in 3 frames, so 10,20 a frame.
  // The pinch keeps each finger at half the distance from the centre: 20 puts them at 100 - 10 and
  // 100 + 10, 60 at 70 and 130, so each moves 10 a frame over 2 frames. The time 0.05 is 3 frames
  // of 1/60 s, so the tap begins in the fourth frame, after three empty ones.
  const Played cases[] = {
      {"a hold waits for its frame, stands still, ends, then is gone",
       R"({"events": [{"frame": 1, "type": "hold", "at": [10, 20], "frames": 3}]})",
       {"-", "0:Began@10,20", "0:Stationary@10,20", "0:Stationary@10,20", "0:Ended@10,20", "-"}},
      {"a tap is down for one frame",
       R"({"events": [{"frame": 0, "type": "tap", "finger": 2, "at": [5, 5]}]})",
       {"2:Began@5,5", "2:Ended@5,5", "-"}},
      {"a swipe moves evenly, ends where it stopped",
       R"({"events": [{"frame": 0, "type": "swipe", "from": [0, 0], "to": [30, 60], "frames": 3}]})",
       {"0:Began@0,0", "0:Moved@10,20+10,20", "0:Moved@20,40+10,20", "0:Moved@30,60+10,20", "0:Ended@30,60",
        "-"}},
      {"a pinch puts two fingers down in order, spreads them about the centre",
       R"({"events": [{"frame": 0, "type": "pinch", "center": [100, 50], "startDistance": 20, "endDistance": 60,
           "frames": 2, "fingers": [3, 1]}]})",
       {"3:Began@90,50 1:Began@110,50", "3:Moved@80,50+-10,0 1:Moved@120,50+10,0",
        "3:Moved@70,50+-10,0 1:Moved@130,50+10,0", "3:Ended@70,50 1:Ended@130,50", "-"}},
      {"a time starts an entry in the first frame at or past it (frames of 1/60 s)",
       R"({"events": [{"time": 0.05, "type": "tap", "at": [1, 1]}]})",
       {"-", "-", "-", "0:Began@1,1", "0:Ended@1,1"}},
      {"raw events; a move in the frame of the down waits for the next frame",
       R"({"events": [{"frame": 0, "type": "down", "at": [0, 0]}, {"frame": 0, "type": "move", "at": [4, 0]},
                      {"frame": 2, "type": "up", "at": [6, 0]}]})",
       {"0:Began@0,0", "0:Moved@4,0+4,0", "0:Ended@6,0+2,0", "-"}},
      {"a cancelled touch is listed once as cancelled",
       R"({"events": [{"frame": 0, "type": "down", "at": [7, 7]}, {"frame": 1, "type": "cancel"}]})",
       {"0:Began@7,7", "0:Cancelled@7,7", "-"}},
  };
  for (const Played& c : cases) {
    SCOPED_TRACE(c.name);
    // The input is declared before the engine that is given its address. Locals are destroyed in
    // reverse order, so the engine never outlives a system it points to.
    TouchInput input;
    Engine engine;
    engine.AddSystem(&input);
    std::string error;
    auto script = InputScript::Parse(c.script, "script", error);
    // Stops here on a refused script, with the parser's error shown, before the null would be
    // handed to the input.
    ASSERT_NE(script, nullptr) << error;
    input.SetScript(std::move(script));
    // The first engine frame plays script frame 0, so f counts the script's own frames.
    for (size_t f = 0; f < c.frames.size(); ++f) {
      engine.Frame(1.0f / 60);
      EXPECT_EQ(Listed(input), c.frames[f]) << "frame " << f;
    }
    // Checked only after the last listed frame: by then no entry may be waiting and no gesture may
    // be half played.
    EXPECT_TRUE(input.ScriptFinished());
  }
}

// Hears the application's focus and pauses the game on a loss, as the in-run settings do.
class FocusProbe : public Component {
 public:
  // One entry per focus event, the engine's frame number and what was heard, such as "4:lost".
  std::vector<std::string> heard;
  int physicsSteps = 0;
  void OnApplicationFocus(bool hasFocus) override {
    // The frame number is read inside the callback, so the entry tells in which frame the event
    // arrived and not only in what order.
    heard.push_back(std::to_string(GetEngine().GetTime().frameCount) + (hasFocus ? ":focus" : ":lost"));
    // A time scale of 0 stops the physics steps of the same frame only if the event comes before
    // that frame's physics, and this is what the step counts show. Nothing sets the scale back
    // when the focus returns.
    if (!hasFocus) GetEngine().SetTimeScale(0);
  }
  void OnPhysicsStep() override { ++physicsSteps; }
};

// At 1/30 s a frame, the loss in script frame 3 is heard in engine frame 4. The return at 0.12 s
// falls between script frames 3 (0.1 s) and 4 (0.133 s), so it plays in frame 4 and is heard in
// engine frame 5. The entry at frame 8 finds the focus already there.
TEST(InputScriptTest, FocusEntriesSendTheGameToTheBackgroundAndBackBeforeTheirFramesPhysics) {
  // Through the runner's --input path: the file is read, checked and played by the touch input.
  const std::string path = ::testing::TempDir() + "focus_script.json";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(R"({"events": [
      {"frame": 0, "type": "down", "at": [10, 10]},
      {"frame": 3, "type": "focus", "hasFocus": false},
      {"time": 0.12, "type": "focus", "hasFocus": true},
      {"frame": 8, "type": "focus", "hasFocus": true}]})",
               f);
    // The file has to be closed before it is loaded, since text still in the stream's buffer would
    // be missing from it.
    std::fclose(f);
  }
  TouchInput input;
  Engine engine;
  engine.AddSystem(&input);
  auto* probe = engine.CreateObject("Settings")->AddComponent<FocusProbe>();
  std::string error;
  ASSERT_TRUE(LoadInputScript(path, input, error)) << error;
  // Loading has read and parsed the whole file, so it can go before the first frame is played.
  std::remove(path.c_str());

  // Script frame f is engine frame f + 1; a frame of 1/30 s holds a physics step or two.
  std::vector<std::string> touches;
  // Running totals, one after each frame: two equal neighbours mean that the later frame had no
  // physics step.
  std::vector<int> steps;
  for (int f = 0; f < 10; ++f) {
    engine.Frame(1.0f / 30);
    touches.push_back(Listed(input));
    steps.push_back(probe->physicsSteps);
  }
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"4:lost", "5:focus"}))
      << "the second return changes nothing and is not heard";
  EXPECT_TRUE(engine.HasApplicationFocus());
  // Going to the background cancels the finger down, as the window does.
  EXPECT_EQ(touches[2], "0:Stationary@10,10");
  EXPECT_EQ(touches[3], "0:Cancelled@10,10");
  // The return of the focus in this frame does not bring the finger back; a cancelled touch needs
  // a new down.
  EXPECT_EQ(touches[4], "-");
  // Paused on the loss, its frame had no physics step, nor any frame after.
  EXPECT_GT(steps[2], 0);
  // The check above that some steps were made before the loss gives this its meaning: with no
  // physics at all the totals would be equal too.
  EXPECT_EQ(steps[3], steps[2]);
  // Still the same total at the end, although the focus came back in between, because the time
  // scale stays at 0.
  EXPECT_EQ(steps[9], steps[2]);
  EXPECT_TRUE(input.ScriptFinished());
}

// Which fingers are down is known only while the script plays. The parser therefore accepts a lone
// up, and the mismatch is reported in the frame the entry plays in, with the script's label and
// the entry's index.
TEST(InputScriptTest, EntryOnAFingerThatIsNotDownIsIgnoredWithAWarningNamingIt) {
  TouchInput input;
  Engine engine;
  engine.AddSystem(&input);
  std::string error;
  input.SetScript(
      InputScript::Parse(R"({"events": [{"frame": 0, "type": "up", "finger": 4}]})", "s.json", error));
  // The capture has to exist before the frame, because the warning is logged while the frame runs.
  LogCapture log;
  engine.Frame(1.0f / 60);
  EXPECT_EQ(input.TouchCount(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "s.json: entry 0 (up): up of finger 4 ignored: the finger is not down"));
}

// A path is looked up when its entry plays, not when the script is parsed. If the lookup fails the
// whole tap is dropped, with no touch and no retry, and the entry counts as played, so the script
// still finishes.
TEST(InputScriptTest, PathWithoutAnInterfaceSkipsTheEntryWithAnError) {
  TouchInput input;
  Engine engine;
  engine.AddSystem(&input);  // no UI event system to find objects in
  std::string error;
  input.SetScript(InputScript::Parse(R"({"events": [{"frame": 0, "type": "tap", "at": "Canvas/Play"}]})",
                                     "s.json", error));
  LogCapture log;
  engine.Frame(1.0f / 60);
  EXPECT_EQ(input.TouchCount(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "s.json: entry 0 (tap): cannot find \"Canvas/Play\""));
  EXPECT_TRUE(input.ScriptFinished());
}

}  // namespace
}  // namespace engine
