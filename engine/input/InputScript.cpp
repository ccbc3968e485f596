#include "engine/input/InputScript.h"

#include "engine/core/Files.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/input/TouchInput.h"

namespace engine {

namespace {

using Kind = InputScript::Kind;

struct KindInfo {
  Kind kind;
  const char* name;
  const char* fields[6];  // besides type, frame, time and comment; ends at the first null
};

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

std::string KindList() {
  std::string s;
  for (const auto& k : kKinds) s += (s.empty() ? "" : ", ") + std::string(k.name);
  return s;
}

std::string Show(const Value& v) {
  std::string s = ToJson(v, -1);
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// Reads the fields of one entry and words the errors: "<label>: entry 3 (hold): ...".
class EntryReader {
 public:
  EntryReader(const std::string& label, int index, const Value& entry, std::string& error)
      : label_(label), index_(index), entry_(entry), error_(error) {}

  void SetKindName(const char* name) { kindName_ = name; }

  std::string Where() const {
    std::string w = label_ + ": entry " + std::to_string(index_);
    if (kindName_ != nullptr) w += std::string(" (") + kindName_ + ")";
    return w;
  }

  bool Fail(const std::string& what) {
    error_ = Where() + ": " + what;
    return false;
  }
  bool FailField(const char* field, const std::string& what) {
    return Fail("\"" + std::string(field) + "\" " + what);
  }

  const Value* Find(const char* field) const { return entry_.Find(field); }

  // A whole number in [lo, hi]; `out` keeps its value when the field is absent and optional.
  bool Whole(const char* field, std::int64_t lo, std::int64_t hi, bool required, std::int64_t& out) {
    const Value* v = Find(field);
    if (v == nullptr) return required ? FailField(field, "is missing") : true;
    bool whole =
        v->IsInt() || (v->IsNumber() && std::isfinite(v->AsDouble()) &&
                       std::floor(v->AsDouble()) == v->AsDouble() && std::fabs(v->AsDouble()) < 9e18);
    std::int64_t i = whole ? v->AsInt() : 0;
    if (!whole || i < lo || i > hi)
      return FailField(field, "must be a whole number from " + std::to_string(lo) + " to " +
                                  std::to_string(hi) + ", not " + Show(*v));
    out = i;
    return true;
  }

  bool Number(const char* field, double lo, double& out) {
    const Value* v = Find(field);
    if (v == nullptr) return FailField(field, "is missing");
    if (!v->IsNumber() || !std::isfinite(v->AsDouble()) || v->AsDouble() < lo) {
      std::ostringstream bound;
      bound << lo;
      return FailField(field, "must be a number of at least " + bound.str() + ", not " + Show(*v));
    }
    out = v->AsDouble();
    return true;
  }

  bool Bool(const char* field, bool& out) {
    const Value* v = Find(field);
    if (v == nullptr) return FailField(field, "is missing (true or false)");
    if (!v->IsBool()) return FailField(field, "must be true or false, not " + Show(*v));
    out = v->AsBool();
    return true;
  }

  bool PointField(const char* field, bool required, InputScript::Point& out, bool& present) {
    const Value* v = Find(field);
    present = v != nullptr;
    if (v == nullptr) return required ? FailField(field, "is missing") : true;
    if (v->IsString() && !v->AsString().empty()) {
      out.isPath = true;
      out.path = v->AsString();
      return true;
    }
    if (v->IsList() && v->Size() == 2 && v->AsList()[0].IsNumber() && v->AsList()[1].IsNumber() &&
        std::isfinite(v->AsList()[0].AsDouble()) && std::isfinite(v->AsList()[1].AsDouble())) {
      out.isPath = false;
      out.at = {static_cast<float>(v->AsList()[0].AsDouble()), static_cast<float>(v->AsList()[1].AsDouble())};
      return true;
    }
    return FailField(field, "must be [x, y] in pixels or the path of a UI object, not " + Show(*v));
  }

 private:
  const std::string& label_;
  int index_;
  const Value& entry_;
  std::string& error_;
  const char* kindName_ = nullptr;
};

bool ReadEntry(const std::string& label, int index, const Value& v, InputScript::Entry& e,
               std::string& error) {
  EntryReader r(label, index, v, error);
  if (!v.IsMap()) return r.Fail("must be an object, not " + Show(v));
  e.index = index;

  const Value* type = v.Find("type");
  if (type == nullptr) return r.FailField("type", "is missing (one of " + KindList() + ")");
  const KindInfo* info = nullptr;
  if (type->IsString())
    for (const auto& k : kKinds)
      if (type->AsString() == k.name) info = &k;
  if (info == nullptr) return r.FailField("type", "must be one of " + KindList() + ", not " + Show(*type));
  e.kind = info->kind;
  r.SetKindName(info->name);

  for (const auto& [key, unused] : v.AsMap()) {
    (void)unused;
    bool known = key == "type" || key == "frame" || key == "time" || key == "comment";
    for (const char* const* f = info->fields; *f != nullptr; ++f) known = known || key == *f;
    if (!known) {
      std::string allowed = "frame or time";
      for (const char* const* f = info->fields; *f != nullptr; ++f) allowed += std::string(", ") + *f;
      return r.Fail("unknown field \"" + key + "\" (a " + info->name + " takes " + allowed + ")");
    }
  }
  if (const Value* c = v.Find("comment"); c != nullptr && !c->IsString())
    return r.FailField("comment", "must be text, not " + Show(*c));

  // When it starts.
  const Value* frame = v.Find("frame");
  const Value* time = v.Find("time");
  if (frame != nullptr && time != nullptr) return r.Fail("has both \"frame\" and \"time\"; give one");
  if (frame == nullptr && time == nullptr) return r.Fail("needs \"frame\" or \"time\" to say when it starts");
  if (frame != nullptr) {
    if (!r.Whole("frame", 0, 1000000000, true, e.frame)) return false;
  } else {
    e.byTime = true;
    if (!r.Number("time", 0, e.time)) return false;
  }

  std::int64_t n = 0;
  if (e.kind != Kind::Pinch && e.kind != Kind::Focus) {
    n = 0;
    if (!r.Whole("finger", 0, InputScript::kMaxFinger, false, n)) return false;
    e.finger = static_cast<int>(n);
  }

  bool present = false;
  switch (e.kind) {
    case Kind::Down:
    case Kind::Move:
      if (!r.PointField("at", true, e.point, present)) return false;
      e.hasPoint = true;
      break;
    case Kind::Up:
      if (!r.PointField("at", false, e.point, present)) return false;
      e.hasPoint = present;
      break;
    case Kind::Cancel:
      break;
    case Kind::Focus:
      if (!r.Bool("hasFocus", e.hasFocus)) return false;
      break;
    case Kind::Tap:
    case Kind::Hold:
      if (!r.PointField("at", true, e.point, present)) return false;
      e.hasPoint = true;
      n = 1;
      if (!r.Whole("frames", 1, InputScript::kMaxFrames, e.kind == Kind::Hold, n)) return false;
      e.frames = static_cast<int>(n);
      break;
    case Kind::Swipe:
      if (!r.PointField("from", true, e.point, present)) return false;
      if (!r.PointField("to", true, e.target, present)) return false;
      e.hasPoint = true;
      if (!r.Whole("frames", 1, InputScript::kMaxFrames, true, n)) return false;
      e.frames = static_cast<int>(n);
      break;
    case Kind::Pinch: {
      e.finger = 0;
      e.secondFinger = 1;
      if (const Value* f = v.Find("fingers")) {
        auto fingerOk = [](const Value& x) {
          return x.IsInt() && x.AsInt() >= 0 && x.AsInt() <= InputScript::kMaxFinger;
        };
        if (!f->IsList() || f->Size() != 2 || !fingerOk(f->AsList()[0]) || !fingerOk(f->AsList()[1]) ||
            f->AsList()[0].AsInt() == f->AsList()[1].AsInt())
          return r.FailField("fingers", "must be two different finger ids from 0 to " +
                                            std::to_string(InputScript::kMaxFinger) + ", not " + Show(*f));
        e.finger = static_cast<int>(f->AsList()[0].AsInt());
        e.secondFinger = static_cast<int>(f->AsList()[1].AsInt());
      }
      if (!r.PointField("center", true, e.point, present)) return false;
      e.hasPoint = true;
      double d = 0;
      if (!r.Number("startDistance", 0, d)) return false;
      e.startDistance = static_cast<float>(d);
      if (!r.Number("endDistance", 0, d)) return false;
      e.endDistance = static_cast<float>(d);
      if (!r.Whole("frames", 1, InputScript::kMaxFrames, true, n)) return false;
      e.frames = static_cast<int>(n);
      break;
    }
  }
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
      return static_cast<size_t>(e.frames) + 2;
    case Kind::Pinch:
      return 2 * (static_cast<size_t>(e.frames) + 2);
  }
  return 1;
}

}  // namespace

InputScript::~InputScript() = default;

std::unique_ptr<InputScript> InputScript::Parse(std::string_view json, const std::string& label,
                                                std::string& error) {
  Value root;
  std::string parseError;
  if (!ParseJson(json, root, parseError)) {
    error = label + ": not valid JSON: " + parseError;
    return nullptr;
  }
  if (!root.IsMap()) {
    error = label + ": the script must be an object with an \"events\" list, not " + Show(root);
    return nullptr;
  }
  for (const auto& [key, unused] : root.AsMap()) {
    (void)unused;
    if (key != "events" && key != "comment") {
      error = label + ": unknown field \"" + key + "\" at the top (a script holds \"events\")";
      return nullptr;
    }
  }
  const Value* events = root.Find("events");
  if (events == nullptr || !events->IsList()) {
    error = label + ": \"events\" must be a list of entries" +
            (events == nullptr ? std::string(" and is missing") : ", not " + Show(*events));
    return nullptr;
  }

  std::unique_ptr<InputScript> script(new InputScript());
  script->label_ = label;
  script->entries_.resize(events->Size());
  size_t eventCount = 0;
  for (size_t i = 0; i < events->Size(); ++i) {
    Entry& e = script->entries_[i];
    if (!ReadEntry(label, static_cast<int>(i), events->AsList()[i], e, error)) return nullptr;
    (e.byTime ? script->byTime_ : script->byFrame_).push_back(static_cast<int>(i));
    eventCount += EventCount(e);
  }
  const auto& entries = script->entries_;
  std::stable_sort(script->byFrame_.begin(), script->byFrame_.end(),
                   [&](int a, int b) { return entries[a].frame < entries[b].frame; });
  std::stable_sort(script->byTime_.begin(), script->byTime_.end(),
                   [&](int a, int b) { return entries[a].time < entries[b].time; });
  script->scheduled_.reserve(eventCount);
  script->due_.reserve(entries.size());
  return script;
}

std::unique_ptr<InputScript> InputScript::Load(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text, error)) {
    error = path + ": cannot open the input script";
    return nullptr;
  }
  return Parse(text, path, error);
}

std::string InputScript::Describe(int entry) const {
  std::string d = label_ + ": entry " + std::to_string(entry);
  if (entry >= 0 && static_cast<size_t>(entry) < entries_.size())
    d += std::string(" (") + InfoOf(entries_[static_cast<size_t>(entry)].kind).name + ")";
  return d;
}

bool InputScript::Finished() const {
  return nextByFrame_ == byFrame_.size() && nextByTime_ == byTime_.size() && scheduled_.empty();
}

void InputScript::Advance(Engine& engine, ScreenPointLocator* locator, TouchInput& input) {
  const Time& clock = engine.GetTime();
  if (frame_ == 0) startTime_ = clock.unscaledTime;
  const double now = clock.unscaledTime - startTime_;

  due_.clear();
  while (nextByFrame_ < byFrame_.size() &&
         entries_[static_cast<size_t>(byFrame_[nextByFrame_])].frame <= frame_)
    due_.push_back(byFrame_[nextByFrame_++]);
  while (nextByTime_ < byTime_.size() &&
         entries_[static_cast<size_t>(byTime_[nextByTime_])].time <= now + 1e-6)
    due_.push_back(byTime_[nextByTime_++]);
  std::sort(due_.begin(), due_.end());
  for (int i : due_) Start(entries_[static_cast<size_t>(i)], engine, locator, input);

  size_t n = 0;
  while (n < scheduled_.size() && scheduled_[n].frame <= frame_) {
    const Scheduled& s = scheduled_[n++];
    TouchEvent ev;
    ev.kind = static_cast<TouchEvent::Kind>(s.kind);
    ev.fingerId = s.finger;
    ev.position = s.position;
    ev.hasPosition = s.hasPosition;
    ev.scriptEntry = s.entry;
    input.Push(ev);
  }
  scheduled_.erase(scheduled_.begin(), scheduled_.begin() + static_cast<std::ptrdiff_t>(n));
  ++frame_;
}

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
  Log::Main().Error(Describe(entry.index) + ": " + err + "; the entry is skipped");
  return false;
}

void InputScript::Schedule(std::int64_t frame, int entry, int kind, int finger, Vec2 position,
                           bool hasPosition) {
  Scheduled s{frame, entry, sequence_++, kind, finger, position, hasPosition};
  auto later = [](const Scheduled& a, const Scheduled& b) {
    if (a.frame != b.frame) return a.frame < b.frame;
    if (a.entry != b.entry) return a.entry < b.entry;
    return a.sequence < b.sequence;
  };
  scheduled_.insert(std::upper_bound(scheduled_.begin(), scheduled_.end(), s, later), s);
}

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
      Schedule(f + e.frames, e.index, up, e.finger, a, true);
      break;
    case Kind::Swipe: {
      Vec2 b{0, 0};
      if (!Resolve(e, e.target, engine, locator, b)) return;
      Schedule(f, e.index, down, e.finger, a, true);
      for (int i = 1; i <= e.frames; ++i)
        Schedule(f + i, e.index, move, e.finger,
                 a + (b - a) * (static_cast<float>(i) / static_cast<float>(e.frames)), true);
      Schedule(f + e.frames + 1, e.index, up, e.finger, b, true);
      break;
    }
    case Kind::Pinch: {
      auto half = [](float d) { return Vec2(d * 0.5f, 0); };
      Schedule(f, e.index, down, e.finger, a - half(e.startDistance), true);
      Schedule(f, e.index, down, e.secondFinger, a + half(e.startDistance), true);
      for (int i = 1; i <= e.frames; ++i) {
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
