#include "engine/anim/AnimationController.h"

#include "engine/core/Files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <sstream>

#include "engine/anim/StateBehaviour.h"
#include "engine/core/Log.h"

namespace engine {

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

int AnimationParameterId(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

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

int AnimationController::FindParameterById(int id) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].id == id) return static_cast<int>(i);
  return -1;
}

bool AnimationController::FirstReport(int state, int event, int kind) const {
  const std::int64_t key = (static_cast<std::int64_t>(state) << 32) |
                           (static_cast<std::int64_t>(static_cast<std::uint32_t>(event)) << 2) | (kind & 3);
  if (std::find(reportedEvents_.begin(), reportedEvents_.end(), key) != reportedEvents_.end()) return false;
  reportedEvents_.push_back(key);
  return true;
}

bool AnimationController::FirstReport(char kind, std::string_view name) const {
  for (const auto& [k, n] : reportedNames_)
    if (k == kind && n == name) return false;
  reportedNames_.emplace_back(kind, std::string(name));
  return true;
}

// Reads the value tree of a controller file into a controller, stopping at the first fault
// with a message "<file>: <entry>: <what is wrong>".
struct ControllerReader {
  AnimationController& out;
  const std::string& label;
  std::string& error;

  bool Fail(const std::string& where, const std::string& what) {
    error = label + ": " + (where.empty() ? "" : where + ": ") + what;
    return false;
  }

  static std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

  bool Keys(const Value& map, std::initializer_list<const char*> allowed, const std::string& where) {
    for (const auto& [key, value] : map.AsMap()) {
      bool known = false;
      for (const char* a : allowed) known = known || key == a;
      if (known) continue;
      std::string list;
      for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
      return Fail(where, "unknown key " + Quote(key) + " (expected " + list + ")");
    }
    return true;
  }

  bool Map(const Value& v, const std::string& where) {
    return v.IsMap() || Fail(where, std::string("must be an object, not ") + v.KindName());
  }

  bool List(const Value* v, const char* key, const std::string& where) {
    return v == nullptr || v->IsList() ||
           Fail(where, Quote(key) + std::string(" must be a list, not ") + v->KindName());
  }

  // A non-empty string under `key`; `required` false lets it be missing (out is untouched).
  bool Text(const Value& map, const char* key, bool required, std::string& text, const std::string& where) {
    const Value* v = map.Find(key);
    if (v == nullptr) return !required || Fail(where, "needs " + Quote(key));
    if (!v->IsString() || v->AsString().empty())
      return Fail(where, Quote(key) + " must be a non-empty string, not " +
                             (v->IsString() ? std::string("an empty one") : v->KindName()));
    text = v->AsString();
    return true;
  }

  bool Number(const Value& map, const char* key, bool required, double& number, const std::string& where) {
    const Value* v = map.Find(key);
    if (v == nullptr) return !required || Fail(where, "needs " + Quote(key));
    if (!v->IsNumber() || !std::isfinite(v->AsDouble()))
      return Fail(where, Quote(key) + std::string(" must be a number, not ") + v->KindName());
    number = v->AsDouble();
    return true;
  }

  bool Flag(const Value& map, const char* key, bool& flag, const std::string& where) {
    const Value* v = map.Find(key);
    if (v == nullptr) return true;
    if (!v->IsBool())
      return Fail(where, Quote(key) + std::string(" must be true or false, not ") + v->KindName());
    flag = v->AsBool();
    return true;
  }

  static bool Whole(const Value& v, int& out) {
    if (!v.IsNumber()) return false;
    const double d = v.AsDouble();
    if (std::floor(d) != d || d < -2147483648.0 || d > 2147483647.0) return false;
    out = static_cast<int>(d);
    return true;
  }

  static std::string Number(double d) {
    std::ostringstream s;
    s << d;
    return s.str();
  }

  bool Read(const Value& root) {
    if (!root.IsMap()) return Fail("", std::string("a controller must be an object, not ") + root.KindName());
    if (!Keys(root, {"description", "parameters", "states", "defaultState", "transitions"}, "")) return false;
    const Value* parameters = root.Find("parameters");
    const Value* states = root.Find("states");
    const Value* transitions = root.Find("transitions");
    if (!List(parameters, "parameters", "") || !List(transitions, "transitions", "")) return false;
    if (states == nullptr) return Fail("", "needs \"states\"");
    if (!List(states, "states", "")) return false;
    if (states->Size() == 0) return Fail("", "\"states\" is empty; a controller needs at least one state");
    if (parameters != nullptr)
      for (size_t i = 0; i < parameters->Size(); ++i)
        if (!ReadParameter(parameters->AsList()[i], i)) return false;
    for (size_t i = 0; i < states->Size(); ++i)
      if (!ReadState(states->AsList()[i], i)) return false;
    std::string defaultState;
    if (!Text(root, "defaultState", true, defaultState, "")) return false;
    out.defaultState_ = out.FindState(defaultState);
    if (out.defaultState_ < 0) return Fail("", "\"defaultState\" names no state: " + Quote(defaultState));
    if (transitions != nullptr)
      for (size_t i = 0; i < transitions->Size(); ++i)
        if (!ReadTransition(transitions->AsList()[i], i)) return false;
    return true;
  }

  bool ReadParameter(const Value& v, size_t index) {
    std::string where = "parameters[" + std::to_string(index) + "]";
    if (!Map(v, where)) return false;
    AnimationParameter p;
    if (!Text(v, "name", true, p.name, where)) return false;
    where = "parameter " + Quote(p.name);
    if (!Keys(v, {"name", "type", "default"}, where)) return false;
    std::string type;
    if (!Text(v, "type", true, type, where)) return false;
    if (type == "float") {
      p.type = ParameterType::Float;
    } else if (type == "int") {
      p.type = ParameterType::Int;
    } else if (type == "bool") {
      p.type = ParameterType::Bool;
    } else if (type == "trigger") {
      p.type = ParameterType::Trigger;
    } else {
      return Fail(where, "unknown type " + Quote(type) + " (float, int, bool or trigger)");
    }
    if (const Value* d = v.Find("default")) {
      bool ok = true;
      switch (p.type) {
        case ParameterType::Float:
          ok = d->IsNumber() && std::isfinite(d->AsDouble());
          p.defaultFloat = ok ? static_cast<float>(d->AsDouble()) : 0;
          break;
        case ParameterType::Int:
          ok = Whole(*d, p.defaultInt);
          break;
        case ParameterType::Bool:
          ok = d->IsBool();
          p.defaultBool = ok && d->AsBool();
          break;
        case ParameterType::Trigger:
          return Fail(where, "a trigger takes no \"default\"; it starts unset");
      }
      if (!ok) {
        const char* want = p.type == ParameterType::Float ? "a number"
                           : p.type == ParameterType::Int ? "a whole number"
                                                          : "true or false";
        return Fail(where, std::string("\"default\" must be ") + want + ", not " + d->KindName() +
                               (d->IsNumber() ? " " + Number(d->AsDouble()) : std::string()));
      }
    }
    if (out.FindParameter(p.name) >= 0) return Fail(where, "is declared twice");
    p.id = AnimationParameterId(p.name);
    if (int other = out.FindParameterById(p.id); other >= 0)
      return Fail(where, "has the same identifier as parameter " + Quote(out.parameters_[other].name) +
                             "; rename one of them");
    out.parameters_.push_back(std::move(p));
    return true;
  }

  bool ReadState(const Value& v, size_t index) {
    std::string where = "states[" + std::to_string(index) + "]";
    if (!Map(v, where)) return false;
    AnimationState s;
    if (!Text(v, "name", true, s.name, where)) return false;
    where = "state " + Quote(s.name);
    if (!Keys(v, {"name", "clip", "length", "loop", "speed", "events", "behaviours"}, where)) return false;
    if (s.name == "*") return Fail(where, "\"*\" is kept for transitions from any state");
    if (out.FindState(s.name) >= 0) return Fail(where, "is declared twice");
    s.clip = s.name;
    if (!Text(v, "clip", false, s.clip, where)) return false;
    double length = 0, speed = 1;
    if (!Number(v, "length", true, length, where)) return false;
    if (length <= 0) return Fail(where, "\"length\" must be greater than 0 seconds, not " + Number(length));
    if (!Number(v, "speed", false, speed, where)) return false;
    if (speed < 0) return Fail(where, "\"speed\" must be 0 or more, not " + Number(speed));
    s.length = static_cast<float>(length);
    s.speed = static_cast<float>(speed);
    if (!Flag(v, "loop", s.loop, where)) return false;

    const Value* events = v.Find("events");
    if (!List(events, "events", where)) return false;
    for (size_t i = 0; events != nullptr && i < events->Size(); ++i) {
      const Value& e = events->AsList()[i];
      const std::string at = where + ": events[" + std::to_string(i) + "]";
      if (!Map(e, at) || !Keys(e, {"time", "operation", "argument"}, at)) return false;
      ClipEvent event;
      if (!Number(e, "time", true, event.time, at) || !Text(e, "operation", true, event.operation, at))
        return false;
      if (event.time < 0 || event.time > 1)
        return Fail(at, "\"time\" is a normalised time in [0, 1], not " + Number(event.time));
      if (const Value* argument = e.Find("argument")) event.argument = *argument;
      s.events.push_back(std::move(event));
    }
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });

    const Value* behaviours = v.Find("behaviours");
    if (!List(behaviours, "behaviours", where)) return false;
    for (size_t i = 0; behaviours != nullptr && i < behaviours->Size(); ++i) {
      const Value& b = behaviours->AsList()[i];
      if (!b.IsString() || b.AsString().empty())
        return Fail(where, "behaviours[" + std::to_string(i) + "] must be a behaviour's name, not " +
                               (b.IsString() ? std::string("an empty string") : b.KindName()));
      const std::string& name = b.AsString();
      if (!StateBehaviourRegistry::Main().Has(name) &&
          std::find(out.unregistered_.begin(), out.unregistered_.end(), name) == out.unregistered_.end()) {
        out.unregistered_.push_back(name);
        Log::Main().Warning(label + ": " + where + ": behaviour " + Quote(name) +
                            " is not registered; the state runs without it until the game registers it");
      }
      s.behaviours.push_back(name);
    }
    out.states_.push_back(std::move(s));
    return true;
  }

  bool ReadTransition(const Value& v, size_t index) {
    std::string where = "transitions[" + std::to_string(index) + "]";
    if (!Map(v, where)) return false;
    if (!Keys(v, {"from", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"}, where))
      return false;
    AnimationTransition t;
    std::string from, to;
    if (!Text(v, "from", true, from, where) || !Text(v, "to", true, to, where)) return false;
    where += " (from " + Quote(from) + " to " + Quote(to) + ")";
    if (from != "*") {
      t.from = out.FindState(from);
      if (t.from < 0) return Fail(where, "\"from\" names no state (a state's name, or \"*\" for any state)");
    }
    t.to = out.FindState(to);
    if (t.to < 0) return Fail(where, "\"to\" names no state");
    double exitTime = 0, duration = 0;
    if (v.Find("exitTime") != nullptr) {
      if (!Number(v, "exitTime", true, exitTime, where)) return false;
      if (exitTime < 0) return Fail(where, "\"exitTime\" must be 0 or more, not " + Number(exitTime));
      t.hasExitTime = true;
      t.exitTime = exitTime;
    }
    if (!Number(v, "duration", false, duration, where)) return false;
    if (duration < 0) return Fail(where, "\"duration\" must be 0 or more seconds, not " + Number(duration));
    t.duration = static_cast<float>(duration);
    if (v.Find("canTransitionToSelf") != nullptr && t.from != AnimationTransition::kAnyState)
      return Fail(where, "only transitions from \"*\" take \"canTransitionToSelf\"");
    if (!Flag(v, "canTransitionToSelf", t.canTransitionToSelf, where)) return false;

    const Value* conditions = v.Find("conditions");
    if (!List(conditions, "conditions", where)) return false;
    for (size_t i = 0; conditions != nullptr && i < conditions->Size(); ++i) {
      TransitionCondition c;
      if (!ReadCondition(conditions->AsList()[i], where + ": conditions[" + std::to_string(i) + "]", c))
        return false;
      t.conditions.push_back(c);
    }
    if (t.conditions.empty() && !t.hasExitTime)
      return Fail(where, "has neither conditions nor an exit time, so it would be taken at once, every time");

    const int number = static_cast<int>(out.transitions_.size());
    if (t.from == AnimationTransition::kAnyState)
      out.anyState_.push_back(number);
    else
      out.states_[static_cast<size_t>(t.from)].transitions.push_back(number);
    out.transitions_.push_back(std::move(t));
    return true;
  }

  bool ReadCondition(const Value& v, const std::string& where, TransitionCondition& c) {
    if (!Map(v, where) || !Keys(v, {"parameter", "mode", "value"}, where)) return false;
    std::string name, mode;
    if (!Text(v, "parameter", true, name, where)) return false;
    c.parameter = out.FindParameter(name);
    if (c.parameter < 0) return Fail(where, "unknown parameter " + Quote(name));
    const ParameterType type = out.parameters_[static_cast<size_t>(c.parameter)].type;
    const std::string typeText = std::string(ParameterTypeName(type)) + " parameter " + Quote(name);
    if (type == ParameterType::Trigger && v.Find("mode") == nullptr) mode = "set";
    if (!Text(v, "mode", mode.empty(), mode, where)) return false;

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
      return Fail(where, "mode " + Quote(mode) + " does not apply to the " + typeText + " (" + allowed + ")");
    if (mode == "greater") c.mode = ConditionMode::Greater;
    if (mode == "less") c.mode = ConditionMode::Less;
    if (mode == "equals") c.mode = ConditionMode::Equals;
    if (mode == "notEquals") c.mode = ConditionMode::NotEquals;
    if (mode == "true") c.mode = ConditionMode::True;
    if (mode == "false") c.mode = ConditionMode::False;
    if (mode == "set") c.mode = ConditionMode::Set;

    const Value* value = v.Find("value");
    const bool wantsValue = type == ParameterType::Float || type == ParameterType::Int;
    if (!wantsValue) return value == nullptr || Fail(where, "mode " + Quote(mode) + " takes no \"value\"");
    if (value == nullptr) return Fail(where, "mode " + Quote(mode) + " needs a \"value\" to compare with");
    if (type == ParameterType::Int) {
      if (!Whole(*value, c.integer))
        return Fail(where,
                    "\"value\" must be a whole number for the " + typeText + ", not " + value->KindName());
    } else {
      if (!value->IsNumber() || !std::isfinite(value->AsDouble()))
        return Fail(where, std::string("\"value\" must be a number, not ") + value->KindName());
      c.threshold = static_cast<float>(value->AsDouble());
    }
    return true;
  }
};

AnimationControllerPtr AnimationController::FromText(std::string name, std::string_view json,
                                                     const std::string& label, std::string& error) {
  Value root;
  std::string parseError;
  if (!ParseJson(json, root, parseError)) {
    error = label + ": " + parseError;
    return nullptr;
  }
  auto controller = std::make_shared<AnimationController>();
  controller->name_ = std::move(name);
  controller->label_ = label;
  ControllerReader reader{*controller, label, error};
  if (!reader.Read(root)) return nullptr;
  return controller;
}

AnimationControllerPtr AnimationController::Load(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text, error)) return nullptr;
  return FromText(std::filesystem::path(path).stem().string(), text, path, error);
}

}  // namespace engine
