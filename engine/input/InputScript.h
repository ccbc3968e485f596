#pragma once
// Input scripts: timed touch events and gestures for headless runs and tests, in JSON.
//
//   {
//     "events": [
//       {"frame": 0,   "type": "down",  "finger": 0, "at": [100, 200]},
//       {"frame": 5,   "type": "move",  "finger": 0, "at": [180, 200]},
//       {"frame": 6,   "type": "up",    "finger": 0},
//       {"time": 1.5,  "type": "tap",   "at": "Canvas/PlayButton"},
//       {"frame": 90,  "type": "hold",  "at": "Canvas/FireButton", "frames": 30},
//       {"frame": 200, "type": "swipe", "from": [900, 500], "to": [1200, 500], "frames": 10},
//       {"frame": 300, "type": "pinch", "center": [960, 540], "startDistance": 100,
//        "endDistance": 300, "frames": 15, "fingers": [0, 1]},
//       {"time": 5,    "type": "focus", "hasFocus": false}
//     ]
//   }
//
// Each entry starts at a script frame ("frame": whole number, 0 is the first frame played)
// or at a script time ("time": seconds of unscaled time since the script's first frame; the
// first frame at or past it). A point is [x, y] in screen pixels (origin bottom left) or the
// path of a UI object, which stands for the centre of its rectangle on screen, looked up when
// the entry starts. A "focus" entry sends the application to the background (false: every
// finger down is cancelled, as the window does) or brings it back, through
// Engine::SetApplicationFocus, in the frame it starts, before that frame's physics steps.
// The whole file is checked when it is read: a wrong script is refused with a message naming
// the entry and the field, "script.json: events[3] (hold).frames: must be a whole number ...".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Engine;
class ScreenPointLocator;
class TouchInput;

class InputScript {
 public:
  enum class Kind { Down, Move, Up, Cancel, Tap, Hold, Swipe, Pinch, Focus };

  struct Point {
    bool isPath = false;
    Vec2 at{0, 0};
    std::string path;
  };

  struct Entry {
    int index = 0;
    Kind kind = Kind::Down;
    bool byTime = false;
    std::int64_t frame = 0;
    double time = 0;
    int finger = 0;
    int secondFinger = 1;  // pinch
    bool hasPoint = false;
    Point point;   // down, move, up, tap, hold: "at"; swipe: "from"; pinch: "center"
    Point target;  // swipe: "to"
    int frames = 1;
    float startDistance = 0;  // pinch
    float endDistance = 0;
    bool hasFocus = true;  // focus
  };

  // What a script may ask for (see "Limits" in docs/ARCHITECTURE.md): beyond these it is
  // refused when read, naming the entry.
  static constexpr int kMaxFinger = 31;
  static constexpr int kMaxFrames = 100000;               // frames of one gesture
  static constexpr std::int64_t kMaxLastFrame = 1000000;  // a frame entry's start and end
  static constexpr double kMaxTime = 100000;              // seconds, a time entry's start
  static constexpr size_t kMaxEntries = 10000;            // entries in a script
  static constexpr size_t kMaxTouchEvents = 200000;       // the touch events they come to

  // Parses and checks a script; nullptr and a message when it is wrong. `label` names the
  // script in messages (its file path).
  static std::unique_ptr<InputScript> Parse(std::string_view json, const std::string& label,
                                            std::string& error);
  static std::unique_ptr<InputScript> Load(const std::string& path, std::string& error);

  ~InputScript();

  const std::string& Label() const { return label_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  // "label: entry 3 (hold)", for messages about an entry.
  std::string Describe(int entry) const;

  // Plays one frame: starts the entries that are due and pushes this frame's events into
  // `input`. TouchInput calls it at the start of every frame.
  void Advance(Engine& engine, ScreenPointLocator* locator, TouchInput& input);
  bool Finished() const;
  // Script frames played so far.
  std::int64_t FramesPlayed() const { return frame_; }

 private:
  struct Scheduled {
    std::int64_t frame;
    int entry;
    int sequence;
    int kind;  // TouchEvent::Kind
    int finger;
    Vec2 position;
    bool hasPosition;
  };
  InputScript() = default;
  void Start(const Entry& entry, Engine& engine, ScreenPointLocator* locator, TouchInput& input);
  bool Resolve(const Entry& entry, const Point& p, Engine& engine, ScreenPointLocator* locator, Vec2& out);
  void Schedule(std::int64_t frame, int entry, int kind, int finger, Vec2 position, bool hasPosition);
  static bool After(const Scheduled& a, const Scheduled& b);

  std::string label_;
  std::vector<Entry> entries_;
  std::vector<int> byFrame_;  // entries started by frame, in start order
  std::vector<int> byTime_;   // entries started by time, in start order
  size_t nextByFrame_ = 0;
  size_t nextByTime_ = 0;
  std::vector<int> due_;
  std::vector<Scheduled> scheduled_;  // a heap, the earliest (frame, entry, sequence) first
  std::int64_t frame_ = 0;
  double startTime_ = 0;
  int sequence_ = 0;
};

}  // namespace engine
