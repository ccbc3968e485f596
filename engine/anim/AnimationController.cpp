/*
 * Turns the JSON text of an animation controller into an AnimationController and answers lookups
 * in it by name or identifier. Load reads a file and passes its text to FromText, which parses it
 * and lets ControllerReader fill a new controller. Parameters are read first, then states, the
 * default state and transitions, because each later part turns names into indices of the earlier
 * lists. The first fault ends the reading: the caller gets null and a message in its error string,
 * and the part-filled controller is dropped. The controller also remembers which problems were
 * already reported, so that each can be reported once.
 */
#include "engine/anim/AnimationController.h"

#include "engine/core/Files.h"

#include <algorithm>
#include <filesystem>

#include "engine/anim/StateBehaviour.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"

namespace engine {

// Gives the word used for the type in controller files and in ReadCondition's messages; "?" is
// reached only by a value outside the enumeration.
const char* ParameterTypeName(ParameterType type) {
  switch (type) {
    case ParameterType::Float:
      return "float";
    case ParameterType::Int:
      return "int";
    case ParameterType::Bool:
      return "bool";
    case ParameterType::Trigger:
      return "trigger";
  }
  return "?";
}

const char* ConditionModeName(ConditionMode mode) {
  switch (mode) {
    case ConditionMode::Greater:
      return "greater";
    case ConditionMode::Less:
      return "less";
    case ConditionMode::Equals:
      return "equals";
    case ConditionMode::NotEquals:
      return "notEquals";
    case ConditionMode::True:
      return "true";
    case ConditionMode::False:
      return "false";
    case ConditionMode::Set:
      return "set";
  }
  return "?";
}

// 32-bit FNV-1a hash of the name, so the same name gives the same identifier in every controller.
// Identifiers may be negative: the empty name gives -2128831035. A negative value therefore
// doesn't mean "not found", unlike the indices returned by the Find methods.
int AnimationParameterId(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    // Through unsigned char, so that bytes above 127 aren't sign-extended where char is signed,
    // which would change the hash between platforms.
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

// The index of the state in file order, or -1. The reader refuses repeated names, so at most one
// can match.
int AnimationController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimationController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Returns an index, not an identifier. The reader refuses two parameters with the same identifier,
// so the first match is the only one.
int AnimationController::FindParameterById(int id) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].id == id) return static_cast<int>(i);
  return -1;
}

// True the first time this state, event and kind come together, false afterwards. The three are
// packed in one number: the state from bit 32 up, the event from bit 2, the kind in the lowest two
// bits. State 1, event 3, kind 2 gives 4294967296 + 12 + 2. The kind must lie in 0 to 3 and the
// event below 2^30 for keys to stay distinct.
bool AnimationController::FirstReport(int state, int event, int kind) const {
  const std::int64_t key = (static_cast<std::int64_t>(state) << 32) |
                           (static_cast<std::int64_t>(static_cast<std::uint32_t>(event)) << 2) | (kind & 3);
  if (std::find(reportedEvents_.begin(), reportedEvents_.end(), key) != reportedEvents_.end()) return false;
  reportedEvents_.push_back(key);
  return true;
}

// The same for problems known by a name: a name counts as new again under another kind.
bool AnimationController::FirstReport(char kind, std::string_view name) const {
  for (const auto& [k, n] : reportedNames_)
    if (k == kind && n == name) return false;
  reportedNames_.emplace_back(kind, std::string(name));
  return true;
}

// Reads the value tree of a controller file into a controller through the one reader,
// stopping at the first fault with a message "<file>: <path>: <what is wrong>"; the entries
// that have a name carry it after their index: states[2] ("Walk").events[1].time: ...
struct ControllerReader {
  AnimationController& out;

  static std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }
  static std::string Number(double d) { return JsonReader::Number(d); }

  bool Read(const JsonReader& root) {
    if (!root.Ref().IsMap())
      return root.Fail("expects an object (a controller), not " + JsonReader::Describe(root.Ref()));
    // "description" is accepted as a key but never read.
    if (!root.Keys({"description", "parameters", "states", "defaultState", "transitions"}, "a controller"))
      return false;
    const JsonReader parameters = root["parameters"], states = root["states"],
                     transitions = root["transitions"];
    // Parameters and transitions may be left out, but must be lists when given; states are
    // required.
    if (parameters.Has() && !parameters.IsList()) return false;
    if (transitions.Has() && !transitions.IsList()) return false;
    if (!states.IsList()) return false;
    if (states.Size() == 0) return states.Fail("is empty; a controller needs at least one state");
    if (!parameters.EachItem([&](const JsonReader& p) { return ReadParameter(p); })) return false;
    if (!states.EachItem([&](const JsonReader& s) { return ReadState(s); })) return false;
    std::string defaultState;
    if (!root["defaultState"].Text(defaultState)) return false;
    // Possible only now that all states are in, since the default may name any of them.
    out.defaultState_ = out.FindState(defaultState);
    if (out.defaultState_ < 0) return root["defaultState"].Fail(Quote(defaultState) + " names no state");
    return transitions.EachItem([&](const JsonReader& t) { return ReadTransition(t); });
  }

  bool ReadParameter(const JsonReader& item) {
    if (!item.IsMap()) return false;
    AnimationParameter p;
    if (!item["name"].Text(p.name)) return false;
    // From here on messages carry the parameter's name as well as its index.
    const JsonReader at = item.Labelled(Quote(p.name));
    if (!at.Keys({"name", "type", "default"}, "a parameter")) return false;
    std::string type;
    if (!at["type"].Text(type)) return false;
    if (type == "float") {
      p.type = ParameterType::Float;
    } else if (type == "int") {
      p.type = ParameterType::Int;
    } else if (type == "bool") {
      p.type = ParameterType::Bool;
    } else if (type == "trigger") {
      p.type = ParameterType::Trigger;
    } else {
      return at["type"].Fail("unknown type " + Quote(type) + " (float, int, bool or trigger)");
    }
    const JsonReader d = at["default"];
    switch (p.type) {
      case ParameterType::Float:
        if (!d.Optional(p.defaultFloat)) return false;
        break;
      case ParameterType::Int:
        if (!d.Optional(p.defaultInt)) return false;
        break;
      case ParameterType::Bool:
        if (!d.Optional(p.defaultBool)) return false;
        break;
      case ParameterType::Trigger:
        // Even a default of false is refused here: for a trigger the key itself is the fault.
        if (d.Has()) return d.Fail("a trigger takes no default; it starts unset");
        break;
    }
    if (out.FindParameter(p.name) >= 0) return at.Fail("is declared twice");
    p.id = AnimationParameterId(p.name);
    // Two different names can hash to the same number. FindParameterById would then reach only the
    // first, so the file is refused instead.
    if (int other = out.FindParameterById(p.id); other >= 0)
      return at.Fail("has the same identifier as parameter " + Quote(out.parameters_[other].name) +
                     "; rename one of them");
    // The position in this list is the index that conditions store, so parameters must not be
    // reordered afterwards.
    out.parameters_.push_back(std::move(p));
    return true;
  }

  bool ReadState(const JsonReader& item) {
    if (!item.IsMap()) return false;
    AnimationState s;
    if (!item["name"].Text(s.name)) return false;
    const JsonReader at = item.Labelled(Quote(s.name));
    if (!at.Keys({"name", "clip", "length", "loop", "speed", "events", "behaviours"}, "a state"))
      return false;
    // A state with this name could not be told from the wildcard that ReadTransition accepts in
    // "from".
    if (s.name == "*") return at["name"].Fail("\"*\" is kept for transitions from any state");
    if (out.FindState(s.name) >= 0) return at.Fail("is declared twice");
    // The clip is named after the state unless the file gives another.
    s.clip = s.name;
    if (!at["clip"].OptionalText(s.clip)) return false;
    if (!at["length"].Read(s.length)) return false;
    if (s.length <= 0) return at["length"].Fail("must be greater than 0 seconds, not " + Number(s.length));
    if (!at["speed"].Optional(s.speed)) return false;
    // Zero is allowed for speed, though not for length.
    if (s.speed < 0) return at["speed"].Fail("must be 0 or more, not " + Number(s.speed));
    if (!at["loop"].Optional(s.loop)) return false;

    const bool eventsRead = at["events"].EachItem([&](const JsonReader& e) {
      if (!e.Keys({"time", "operation", "argument"}, "an event")) return false;
      ClipEvent event;
      if (!e["time"].Read(event.time)) return false;
      // Event times are fractions of the clip, not seconds: 0.5 is the middle whatever the length.
      if (event.time < 0 || event.time > 1)
        return e["time"].Fail("must be a normalised time in [0, 1], not " + Number(event.time));
      if (!e["operation"].Text(event.operation)) return false;
      // The argument is kept as the raw value, of any type; nothing here checks it against the
      // operation.
      if (const JsonReader argument = e["argument"]; argument.Has()) event.argument = argument.Ref();
      s.events.push_back(std::move(event));
      return true;
    });
    if (!eventsRead) return false;
    // Puts the events in time order whatever the file's order. The sort is stable, so events at
    // the same time keep the order they were written in: times 0.5, 0.2, 0.5 become 0.2, then the
    // two at 0.5 as they stood.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });

    const bool behavioursRead = at["behaviours"].EachItem([&](const JsonReader& b) {
      const Value& v = b.Ref();
      if (!v.IsString() || v.AsString().empty())
        return b.Fail("expects a behaviour's name, not " +
                      (v.IsString() ? std::string("an empty string") : JsonReader::Describe(v)));
      const std::string& name = v.AsString();
      // An unknown behaviour is only a warning, as the game may register it later. The name is
      // noted in unregistered_, so two states that name it cause one warning, and it still joins
      // the state's list below.
      if (!StateBehaviourRegistry::Main().Has(name) &&
          std::find(out.unregistered_.begin(), out.unregistered_.end(), name) == out.unregistered_.end()) {
        out.unregistered_.push_back(name);
        Log::Main().Warning(b.Where() + ": behaviour " + Quote(name) +
                            " is not registered; the state runs without it until the game registers it");
      }
      s.behaviours.push_back(name);
      return true;
    });
    if (!behavioursRead) return false;
    out.states_.push_back(std::move(s));
    return true;
  }

  bool ReadTransition(const JsonReader& item) {
    if (!item.Keys({"from", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"},
                   "a transition"))
      return false;
    AnimationTransition t;
    std::string from, to;
    if (!item["from"].Text(from) || !item["to"].Text(to)) return false;
    const JsonReader at = item.Labelled("from " + Quote(from) + " to " + Quote(to));
    // For "*" t.from keeps its initial value, which the tests below compare with kAnyState.
    if (from != "*") {
      t.from = out.FindState(from);
      if (t.from < 0)
        return at["from"].Fail(Quote(from) + " names no state (a state's name, or \"*\" for any state)");
    }
    t.to = out.FindState(to);
    if (t.to < 0) return at["to"].Fail(Quote(to) + " names no state");
    if (const JsonReader exitTime = at["exitTime"]; exitTime.Has()) {
      if (!exitTime.Read(t.exitTime)) return false;
      if (t.exitTime < 0) return exitTime.Fail("must be 0 or more, not " + Number(t.exitTime));
      // The key's presence is what counts: an exit time written as 0 is still an exit time, while
      // leaving it out means there is none. Values above 1 are accepted too.
      t.hasExitTime = true;
    }
    if (!at["duration"].Optional(t.duration)) return false;
    if (t.duration < 0) return at["duration"].Fail("must be 0 or more seconds, not " + Number(t.duration));
    const JsonReader toSelf = at["canTransitionToSelf"];
    // Refused even when written as false, because it has no meaning for a transition that starts
    // from one named state.
    if (toSelf.Has() && t.from != AnimationTransition::kAnyState)
      return toSelf.Fail("only transitions from \"*\" take \"canTransitionToSelf\"");
    if (!toSelf.Optional(t.canTransitionToSelf)) return false;

    const bool conditionsRead = at["conditions"].EachItem([&](const JsonReader& c) {
      TransitionCondition condition;
      if (!ReadCondition(c, condition)) return false;
      t.conditions.push_back(condition);
      return true;
    });
    if (!conditionsRead) return false;
    if (t.conditions.empty() && !t.hasExitTime)
      return at.Fail("has neither conditions nor an exit time, so it would be taken at once, every time");

    // The transition's index is taken before it is appended. States and the any-state list hold
    // such indices in file order, so the order within each list follows the file.
    const int number = static_cast<int>(out.transitions_.size());
    if (t.from == AnimationTransition::kAnyState)
      out.anyState_.push_back(number);
    else
      out.states_[static_cast<size_t>(t.from)].transitions.push_back(number);
    out.transitions_.push_back(std::move(t));
    return true;
  }

  // Fills c from one condition: the parameter is looked up first, as its type decides which modes
  // are allowed and whether a value is needed.
  bool ReadCondition(const JsonReader& at, TransitionCondition& c) {
    if (!at.Keys({"parameter", "mode", "value"}, "a condition")) return false;
    std::string name, mode;
    if (!at["parameter"].Text(name)) return false;
    c.parameter = out.FindParameter(name);
    if (c.parameter < 0) return at["parameter"].Fail("unknown parameter " + Quote(name));
    const ParameterType type = out.parameters_[static_cast<size_t>(c.parameter)].type;
    const std::string typeText = std::string(ParameterTypeName(type)) + " parameter " + Quote(name);
    // Triggers have a single mode, so it may be left out.
    if (type == ParameterType::Trigger && !at["mode"].Has())
      mode = "set";
    else if (!at["mode"].Text(mode))
      return false;

    const char* allowed = "";
    bool known = true;
    switch (type) {
      case ParameterType::Float:
        allowed = "greater or less";
        known = mode == "greater" || mode == "less";
        break;
      case ParameterType::Int:
        allowed = "greater, less, equals or notEquals";
        known = mode == "greater" || mode == "less" || mode == "equals" || mode == "notEquals";
        break;
      case ParameterType::Bool:
        allowed = "true or false";
        known = mode == "true" || mode == "false";
        break;
      case ParameterType::Trigger:
        allowed = "set";
        known = mode == "set";
        break;
    }
    if (!known)
      return at["mode"].Fail(Quote(mode) + " does not apply to the " + typeText + " (" + allowed + ")");
    // The mode has passed the check for its type, so exactly one of these lines applies.
    if (mode == "greater") c.mode = ConditionMode::Greater;
    if (mode == "less") c.mode = ConditionMode::Less;
    if (mode == "equals") c.mode = ConditionMode::Equals;
    if (mode == "notEquals") c.mode = ConditionMode::NotEquals;
    if (mode == "true") c.mode = ConditionMode::True;
    if (mode == "false") c.mode = ConditionMode::False;
    if (mode == "set") c.mode = ConditionMode::Set;

    const JsonReader value = at["value"];
    const bool wantsValue = type == ParameterType::Float || type == ParameterType::Int;
    // Bool and trigger conditions compare with nothing, so a value is a fault; without one the
    // condition is complete.
    if (!wantsValue) return !value.Has() || value.Fail("mode " + Quote(mode) + " takes no value");
    if (!value.Has()) return value.Fail("is missing; mode " + Quote(mode) + " needs a value to compare with");
    if (type == ParameterType::Int) {
      // The reader's own message goes into a throwaway string, so that the one below, which names
      // the parameter and its type, is the only one the caller sees. A value such as 1.5 for an
      // int parameter is meant to end here.
      std::string ignored;
      JsonReader quiet(value.Ref(), value.File(), ignored);
      if (!quiet.Read(c.integer))
        return value.Fail("expects a whole number for the " + typeText + ", not " +
                          JsonReader::Describe(value.Ref()));
      return true;
    }
    return value.Read(c.threshold);
  }
};

AnimationControllerPtr AnimationController::FromText(std::string name, std::string_view json,
                                                     const std::string& label, std::string& error) {
  Value root;
  if (!JsonReader::Parse(json, label, root, error)) return nullptr;
  auto controller = std::make_shared<AnimationController>();
  controller->name_ = std::move(name);
  controller->label_ = label;
  // The reader works on the controller in place, through a reference. On a fault the shared
  // pointer goes out of scope and frees what was filled so far.
  ControllerReader reader{*controller};
  if (!reader.Read(JsonReader(root, label, error))) return nullptr;
  return controller;
}

AnimationControllerPtr AnimationController::Load(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text, error)) return nullptr;
  // The controller is named after the file without folder or last extension, "anim/walker.json"
  // becoming "walker", while messages carry the full path.
  return FromText(std::filesystem::path(path).stem().string(), text, path, error);
}

}  // namespace engine
