/*
 * Plays scripted touch input from JSON. Parse checks each entry with ReadEntry and sorts entry
 * indices into one list by frame and one by time. Advance, called once per frame, takes the
 * entries that have come due, and Start expands each into raw touch events on a heap ordered by
 * frame. The same call then pushes the events due now into TouchInput. Focus entries skip the heap
 * and act at once. The frame counter, the two list positions and the heap carry the playback state
 * from call to call.
 */
#include "engine/input/InputScript.h"

#include "engine/core/Files.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/input/TouchInput.h"

namespace engine {

namespace {

using Kind = InputScript::Kind;

// Five names at most may be listed per kind, so that the sixth place stays null and ends the loop
// in ReadEntry.
struct KindInfo {
  Kind kind;
  const char* name;
  const char* fields[6];  // besides type, frame, time and comment; ends at the first null
};

// This table drives parsing: a key not listed here for its kind is unknown to ReadEntry, whatever
// its switch reads. A new kind also needs a case in EventCount and in Start.
const KindInfo kKinds[] = {
    {Kind::Down, "down", {"finger", "at"}},
    {Kind::Move, "move", {"finger", "at"}},
    {Kind::Up, "up", {"finger", "at"}},
    {Kind::Cancel, "cancel", {"finger"}},
    {Kind::Tap, "tap", {"finger", "at", "frames"}},
    {Kind::Hold, "hold", {"finger", "at", "frames"}},
    {Kind::Swipe, "swipe", {"finger", "from", "to", "frames"}},
    {Kind::Pinch, "pinch", {"fingers", "center", "startDistance", "endDistance", "frames"}},
    {Kind::Focus, "focus", {"hasFocus"}},
};

const KindInfo& InfoOf(Kind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k;
  return kKinds[0];
}

// Points and distances in pixels: far beyond any screen, well within a float.
constexpr double kMaxCoordinate = 1e6;

std::string KindList() {
  std::string s;
  for (const auto& k : kKinds) s += (s.empty() ? "" : ", ") + std::string(k.name);
  return s;
}

// Keeps messages short: JSON text of 50 characters is cut to 37 plus three dots, 40 in all.
std::string Show(const Value& v) {
  std::string s = ToJson(v, -1);
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// A whole number in [lo, hi]; `out` keeps its value when the field is absent and optional.
bool Whole(const JsonReader& at, std::int64_t lo, std::int64_t hi, bool required, std::int64_t& out) {
  if (!at.Has()) return !required || at.FailIfMissing();
  std::string ignored;
  // A reader with its own error string swallows the message of a failed Read, so the user sees the
  // one below with the allowed range.
  JsonReader quiet(at.Ref(), at.File(), ignored);
  std::int64_t i = 0;
  if (!quiet.Read(i) || i < lo || i > hi)
    return at.Fail("must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                   ", not " + Show(at.Ref()));
  out = i;
  return true;
}

// A finite number in [lo, hi].
bool Number(const JsonReader& at, double lo, double hi, double& out) {
  if (at.FailIfMissing()) return false;
  const Value& v = at.Ref();
  // The finite test comes before the range, because NaN compares false with both limits and would
  // slip through them.
  if (!v.IsNumber() || !std::isfinite(v.AsDouble()) || v.AsDouble() < lo || v.AsDouble() > hi)
    return at.Fail("must be a number from " + std::to_string(static_cast<std::int64_t>(lo)) + " to " +
                   std::to_string(static_cast<std::int64_t>(hi)) + ", not " + Show(v));
  out = v.AsDouble();
  return true;
}

// There is no default: a missing value and one of the wrong type are both refused, each with its
// own message.
bool Bool(const JsonReader& at, bool& out) {
  if (!at.Has()) return at.Fail("is missing (true or false)");
  if (!at.Ref().IsBool()) return at.Fail("must be true or false, not " + Show(at.Ref()));
  out = at.Ref().AsBool();
  return true;
}

// Accepts two forms. Text is kept as a path and looked up when the entry starts; a pair of numbers
// is stored as pixels.
bool PointField(const JsonReader& at, bool required, InputScript::Point& out, bool& present) {
  present = at.Has();
  if (!at.Has()) return !required || at.FailIfMissing();
  const Value& v = at.Ref();
  if (v.IsString() && !v.AsString().empty()) {
    out.isPath = true;
    out.path = v.AsString();
    return true;
  }
  auto coordinate = [](const Value& c) {
    return c.IsNumber() && std::isfinite(c.AsDouble()) && std::fabs(c.AsDouble()) <= kMaxCoordinate;
  };
  // The size is tested before the elements are read, so a short list falls through to the message
  // instead of being indexed out of range.
  if (v.IsList() && v.Size() == 2 && coordinate(v.AsList()[0]) && coordinate(v.AsList()[1])) {
    out.isPath = false;
    out.at = {static_cast<float>(v.AsList()[0].AsDouble()), static_cast<float>(v.AsList()[1].AsDouble())};
    return true;
  }
  return at.Fail("must be [x, y] in pixels (each within 1000000 of 0) or the path of a UI object, not " +
                 Show(v));
}

// Fills one entry from its JSON object, in the order type, keys, start, finger, then the fields of
// the kind. The type comes first because the allowed keys depend on it.
bool ReadEntry(const JsonReader& item, int index, InputScript::Entry& e) {
  if (!item.Ref().IsMap()) return item.Fail("must be an object, not " + Show(item.Ref()));
  e.index = index;

  const JsonReader type = item["type"];
  if (!type.Has()) return type.Fail("is missing (one of " + KindList() + ")");
  const KindInfo* info = nullptr;
  if (type.Ref().IsString())
    for (const auto& k : kKinds)
      if (type.Ref().AsString() == k.name) info = &k;
  if (info == nullptr) return type.Fail("must be one of " + KindList() + ", not " + Show(type.Ref()));
  e.kind = info->kind;
  // From here on messages carry the name of the kind as well as the place in the file.
  const JsonReader at = item.Labelled(info->name);

  // Room for the four common keys and up to six from the table.
  std::string_view keys[10] = {"type", "frame", "time", "comment"};
  size_t keyCount = 4;
  for (const char* const* f = info->fields; *f != nullptr; ++f) keys[keyCount++] = *f;
  if (!at.Keys(keys, keyCount, std::string("a ") + info->name)) return false;
  if (const JsonReader c = at["comment"]; c.Has() && !c.Ref().IsString())
    return c.Fail("must be text, not " + Show(c.Ref()));

  // When it starts.
  const JsonReader frame = at["frame"], time = at["time"];
  // Exactly one start is allowed; with both, the two could disagree about when the entry begins.
  if (frame.Has() && time.Has()) return at.Fail("has both \"frame\" and \"time\"; give one");
  if (!frame.Has() && !time.Has()) return at.Fail("needs \"frame\" or \"time\" to say when it starts");
  if (frame.Has()) {
    if (!Whole(frame, 0, InputScript::kMaxLastFrame, true, e.frame)) return false;
  } else {
    e.byTime = true;
    if (!Number(time, 0, InputScript::kMaxTime, e.time)) return false;
  }

  std::int64_t n = 0;
  // A pinch names its two fingers itself and focus has none. Elsewhere an absent finger means 0.
  if (e.kind != Kind::Pinch && e.kind != Kind::Focus) {
    n = 0;
    if (!Whole(at["finger"], 0, InputScript::kMaxFinger, false, n)) return false;
    e.finger = static_cast<int>(n);
  }

  bool present = false;
  switch (e.kind) {
    case Kind::Down:
    case Kind::Move:
      if (!PointField(at["at"], true, e.point, present)) return false;
      e.hasPoint = true;
      break;
    case Kind::Up:
      if (!PointField(at["at"], false, e.point, present)) return false;
      // An up without a point is allowed; Start then marks its event as having no position.
      e.hasPoint = present;
      break;
    case Kind::Cancel:
      break;
    case Kind::Focus:
      if (!Bool(at["hasFocus"], e.hasFocus)) return false;
      break;
    case Kind::Tap:
    case Kind::Hold:
      if (!PointField(at["at"], true, e.point, present)) return false;
      e.hasPoint = true;
      // The default for a tap that gives no length: down in one frame and up in the next.
      n = 1;
      if (!Whole(at["frames"], 1, InputScript::kMaxFrames, e.kind == Kind::Hold, n)) return false;
      e.frames = static_cast<int>(n);
      break;
    case Kind::Swipe:
      if (!PointField(at["from"], true, e.point, present)) return false;
      if (!PointField(at["to"], true, e.target, present)) return false;
      e.hasPoint = true;
      if (!Whole(at["frames"], 1, InputScript::kMaxFrames, true, n)) return false;
      e.frames = static_cast<int>(n);
      break;
    case Kind::Pinch: {
      // Fingers 0 and 1 unless the entry names others. The two must differ, or one finger would be
      // pressed twice.
      e.finger = 0;
      e.secondFinger = 1;
      if (const JsonReader f = at["fingers"]; f.Has()) {
        const Value& v = f.Ref();
        auto fingerOk = [](const Value& x) {
          return x.IsInt() && x.AsInt() >= 0 && x.AsInt() <= InputScript::kMaxFinger;
        };
        if (!v.IsList() || v.Size() != 2 || !fingerOk(v.AsList()[0]) || !fingerOk(v.AsList()[1]) ||
            v.AsList()[0].AsInt() == v.AsList()[1].AsInt())
          return f.Fail("must be two different finger ids from 0 to " +
                        std::to_string(InputScript::kMaxFinger) + ", not " + Show(v));
        e.finger = static_cast<int>(v.AsList()[0].AsInt());
        e.secondFinger = static_cast<int>(v.AsList()[1].AsInt());
      }
      if (!PointField(at["center"], true, e.point, present)) return false;
      e.hasPoint = true;
      double d = 0;
      if (!Number(at["startDistance"], 0, kMaxCoordinate, d)) return false;
      e.startDistance = static_cast<float>(d);
      if (!Number(at["endDistance"], 0, kMaxCoordinate, d)) return false;
      e.endDistance = static_cast<float>(d);
      if (!Whole(at["frames"], 1, InputScript::kMaxFrames, true, n)) return false;
      e.frames = static_cast<int>(n);
      break;
    }
  }
  // A swipe or pinch lifts one frame after its last move, hence the + 1. An entry that starts by
  // time has no frame number yet, so it is not checked here.
  if (!e.byTime && e.frame + e.frames + 1 > InputScript::kMaxLastFrame)
    return at.Fail("ends at frame " + std::to_string(e.frame + e.frames + 1) +
                   ", past the last frame a script may play (" + std::to_string(InputScript::kMaxLastFrame) +
                   ")");
  return true;
}
// How many raw events an entry becomes.
size_t EventCount(const InputScript::Entry& e) {
  switch (e.kind) {
    case Kind::Focus:
      return 0;
    case Kind::Down:
    case Kind::Move:
    case Kind::Up:
    case Kind::Cancel:
      return 1;
    case Kind::Tap:
    case Kind::Hold:
      return 2;
    case Kind::Swipe:
      // One down, one move per frame and one up: 10 frames make 12 events. A pinch does this for
      // two fingers and makes 24.
      return static_cast<size_t>(e.frames) + 2;
    case Kind::Pinch:
      return 2 * (static_cast<size_t>(e.frames) + 2);
  }
  return 1;
}

}  // namespace

InputScript::~InputScript() = default;

// Gives a complete script or null. The first problem ends the parse, and the entries read so far
// are discarded with the script.
std::unique_ptr<InputScript> InputScript::Parse(std::string_view json, const std::string& label,
                                                std::string& error) {
  Value root;
  std::string parseError;
  if (!ParseJson(json, root, parseError)) {
    error = label + ": not valid JSON: " + parseError;
    return nullptr;
  }
  const JsonReader r(root, label, error);
  if (!root.IsMap()) {
    r.Fail("the script must be an object with an \"events\" list, not " + Show(root));
    return nullptr;
  }
  if (!r.Keys({"events", "comment"}, "a script")) return nullptr;
  const JsonReader events = r["events"];
  if (!events.Has() || !events.Ref().IsList()) {
    events.Fail("must be a list of entries" +
                (events.Has() ? ", not " + Show(events.Ref()) : std::string(" and is missing")));
    return nullptr;
  }
  if (events.Size() > kMaxEntries) {
    events.Fail("holds " + std::to_string(events.Size()) + " entries; a script may hold at most " +
                std::to_string(kMaxEntries));
    return nullptr;
  }

  std::unique_ptr<InputScript> script(new InputScript());
  script->label_ = label;
  // Sized once up front, so an entry's index is its place in the JSON list and references to
  // entries stay valid while the rest are read.
  script->entries_.resize(events.Size());
  size_t eventCount = 0;
  for (size_t i = 0; i < events.Size(); ++i) {
    Entry& e = script->entries_[i];
    if (!ReadEntry(events[i], static_cast<int>(i), e)) return nullptr;
    (e.byTime ? script->byTime_ : script->byFrame_).push_back(static_cast<int>(i));
    eventCount += EventCount(e);
    // Tested after each entry, so the message points at the one that went over the limit and a few
    // long gestures cannot fill memory during play.
    if (eventCount > kMaxTouchEvents) {
      events[i]
          .Labelled(InfoOf(e.kind).name)
          .Fail("the script's gestures come to more than " + std::to_string(kMaxTouchEvents) +
                " touch events by this entry");
      return nullptr;
    }
  }
  const auto& entries = script->entries_;
  // The lists hold indices, not entries, so sorting leaves the entries in file order. Stable
  // sorting keeps that order between equal starts.
  std::stable_sort(script->byFrame_.begin(), script->byFrame_.end(),
                   [&](int a, int b) { return entries[a].frame < entries[b].frame; });
  std::stable_sort(script->byTime_.begin(), script->byTime_.end(),
                   [&](int a, int b) { return entries[a].time < entries[b].time; });
  // An entry comes due once at most, so this is enough room for Advance to fill due_ without
  // allocating.
  script->due_.reserve(entries.size());
  return script;
}

std::unique_ptr<InputScript> InputScript::Load(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text, error)) {
    // Replaces the reader's message with one that says what the file was wanted for.
    error = path + ": cannot open the input script";
    return nullptr;
  }
  return Parse(text, path, error);
}

// Entries are numbered from 0. An index outside the script gets no kind name instead of a bad
// read.
std::string InputScript::Describe(int entry) const {
  std::string d = label_ + ": entry " + std::to_string(entry);
  if (entry >= 0 && static_cast<size_t>(entry) < entries_.size())
    d += std::string(" (") + InfoOf(entries_[static_cast<size_t>(entry)].kind).name + ")";
  return d;
}

// Started entries may still have events waiting, so the heap has to be empty too. A script with no
// entries is finished from the outset.
bool InputScript::Finished() const {
  return nextByFrame_ == byFrame_.size() && nextByTime_ == byTime_.size() && scheduled_.empty();
}

void InputScript::Advance(Engine& engine, ScreenPointLocator* locator, TouchInput& input) {
  const Time& clock = engine.GetTime();
  // Script time runs from the first call, not from the engine's start, and uses unscaled time, so
  // slow motion does not delay entries.
  if (frame_ == 0) startTime_ = clock.unscaledTime;
  const double now = clock.unscaledTime - startTime_;

  due_.clear();
  while (nextByFrame_ < byFrame_.size() &&
         entries_[static_cast<size_t>(byFrame_[nextByFrame_])].frame <= frame_)
    due_.push_back(byFrame_[nextByFrame_++]);
  // The small tolerance absorbs rounding: six steps of 1/60 s may add up to just under 0.1, and an
  // entry at 0.1 should still start on that frame.
  while (nextByTime_ < byTime_.size() &&
         entries_[static_cast<size_t>(byTime_[nextByTime_])].time <= now + 1e-6)
    due_.push_back(byTime_[nextByTime_++]);
  // Puts entries from both lists back into file order. If entry 4 is due by frame and entry 2 by
  // time, entry 2 starts first.
  std::sort(due_.begin(), due_.end());
  for (int i : due_) Start(entries_[static_cast<size_t>(i)], engine, locator, input);

  // Runs after the starts above, so the down of a gesture that begins now is pushed in this same
  // call.
  while (!scheduled_.empty() && scheduled_.front().frame <= frame_) {
    // pop_heap moves the earliest event to the back. The reference taken there ends with pop_back,
    // so the fields are copied out before it.
    std::pop_heap(scheduled_.begin(), scheduled_.end(), After);
    const Scheduled& s = scheduled_.back();
    TouchEvent ev;
    ev.kind = static_cast<TouchEvent::Kind>(s.kind);
    ev.fingerId = s.finger;
    ev.position = s.position;
    ev.hasPosition = s.hasPosition;
    ev.scriptEntry = s.entry;
    scheduled_.pop_back();
    input.Push(ev);
  }
  ++frame_;
}

// Runs when an entry starts, so a path gives the place the object has at that moment. If the
// object moves during the gesture, the points do not follow.
bool InputScript::Resolve(const Entry& entry, const Point& p, Engine& engine, ScreenPointLocator* locator,
                          Vec2& out) {
  if (!p.isPath) {
    out = p.at;
    return true;
  }
  std::string err;
  if (locator == nullptr) {
    err = "cannot find \"" + p.path + "\": no UI event system is installed";
  } else if (locator->CentreOf(engine, p.path, out, err)) {
    return true;
  }
  // A point that cannot be found is logged and costs one entry; the rest of the script plays on.
  Log::Main().Error(Describe(entry.index) + ": " + err + "; the entry is skipped");
  return false;
}

void InputScript::Schedule(std::int64_t frame, int entry, int kind, int finger, Vec2 position,
                           bool hasPosition) {
  // The running sequence number keeps events of one entry and frame in the order they were
  // scheduled, which a heap alone does not promise.
  scheduled_.push_back({frame, entry, sequence_++, kind, finger, position, hasPosition});
  std::push_heap(scheduled_.begin(), scheduled_.end(), After);
}

// The heap's order: the earliest (frame, entry, sequence) on top. Each push and pop costs a
// logarithm, so a long gesture expands in linear time.
bool InputScript::After(const Scheduled& a, const Scheduled& b) {
  // The comparison is reversed on purpose: the standard heap keeps its largest item on top, and
  // here that has to be the earliest event.
  if (a.frame != b.frame) return a.frame > b.frame;
  if (a.entry != b.entry) return a.entry > b.entry;
  return a.sequence > b.sequence;
}

// Expands an entry into its events, counted from the current frame. Points are resolved before
// anything is scheduled, so a skipped entry leaves no finger held down.
void InputScript::Start(const Entry& e, Engine& engine, ScreenPointLocator* locator, TouchInput& input) {
  const int down = static_cast<int>(TouchEvent::Kind::Down);
  const int move = static_cast<int>(TouchEvent::Kind::Move);
  const int up = static_cast<int>(TouchEvent::Kind::Up);
  const int cancel = static_cast<int>(TouchEvent::Kind::Cancel);
  const std::int64_t f = frame_;
  Vec2 a{0, 0};
  if (e.hasPoint && !Resolve(e, e.point, engine, locator, a)) return;

  switch (e.kind) {
    case Kind::Down:
      Schedule(f, e.index, down, e.finger, a, true);
      break;
    case Kind::Move:
      Schedule(f, e.index, move, e.finger, a, true);
      break;
    case Kind::Up:
      // Without a point the position stays (0, 0), and hasPoint tells the receiver not to use it.
      Schedule(f, e.index, up, e.finger, a, e.hasPoint);
      break;
    case Kind::Cancel:
      Schedule(f, e.index, cancel, e.finger, a, false);
      break;
    case Kind::Focus:
      // Called from the touch input's frame-begin hook: the engine's focus steps follow the
      // frame-begin hooks, before this frame's physics steps.
      if (!e.hasFocus) input.CancelAll();
      engine.SetApplicationFocus(e.hasFocus);
      break;
    case Kind::Tap:
    case Kind::Hold:
      Schedule(f, e.index, down, e.finger, a, true);
      // An accepted length is at least 1, so the up falls in a later frame than the down.
      Schedule(f + e.frames, e.index, up, e.finger, a, true);
      break;
    case Kind::Swipe: {
      Vec2 b{0, 0};
      // The target is looked up before the down is scheduled; a failure after it would leave the
      // finger pressed with no up to follow.
      if (!Resolve(e, e.target, engine, locator, b)) return;
      Schedule(f, e.index, down, e.finger, a, true);
      // Counting from 1 makes the last move land on the target. From (0, 0) to (100, 0) in 4
      // frames the moves are at x = 25, 50, 75 and 100, and the up follows a frame later at 100.
      for (int i = 1; i <= e.frames; ++i)
        Schedule(f + i, e.index, move, e.finger,
                 a + (b - a) * (static_cast<float>(i) / static_cast<float>(e.frames)), true);
      Schedule(f + e.frames + 1, e.index, up, e.finger, b, true);
      break;
    }
    case Kind::Pinch: {
      // The fingers sit left and right of the centre, each half the distance away, so a pinch is
      // horizontal.
      auto half = [](float d) { return Vec2(d * 0.5f, 0); };
      Schedule(f, e.index, down, e.finger, a - half(e.startDistance), true);
      Schedule(f, e.index, down, e.secondFinger, a + half(e.startDistance), true);
      for (int i = 1; i <= e.frames; ++i) {
        // With the centre at x = 500 and a distance going from 100 to 300 in 2 frames, the fingers
        // press at 450 and 550, move to 400 and 600, then to 350 and 650, and lift there on the
        // third frame.
        float d = Lerp(e.startDistance, e.endDistance, static_cast<float>(i) / static_cast<float>(e.frames));
        Schedule(f + i, e.index, move, e.finger, a - half(d), true);
        Schedule(f + i, e.index, move, e.secondFinger, a + half(d), true);
      }
      Schedule(f + e.frames + 1, e.index, up, e.finger, a - half(e.endDistance), true);
      Schedule(f + e.frames + 1, e.index, up, e.secondFinger, a + half(e.endDistance), true);
      break;
    }
  }
}

}  // namespace engine
