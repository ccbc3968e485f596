#pragma once
// An animation controller: the parameters, states and transitions of one state machine, read
// from a file of content/animation/ (see docs/ARCHITECTURE.md, "Animation", for the format).
// A controller is immutable once loaded and shared by every animator that names it.
//
//   std::string error;
//   auto zombie = engine::AnimationController::Load("content/animation/zombie.json", error);
//   if (!zombie) engine::Log::Main().Error(error);  // names the file and the broken entry

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace engine {

enum class ParameterType { Float, Int, Bool, Trigger };
const char* ParameterTypeName(ParameterType type);

// The identifier of a parameter name, stable across runs and platforms (32-bit FNV-1a).
// Components keep it and set parameters by it instead of by name.
int AnimationParameterId(std::string_view name);

struct AnimationParameter {
  std::string name;
  int id = 0;
  ParameterType type = ParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

// An operation called on the animator's object when the state's time crosses `time`.
struct ClipEvent {
  double time = 0;  // normalised, in [0, 1]
  std::string operation;
  Value argument;  // null: none
};

struct AnimationState {
  std::string name;
  std::string clip;  // what the renderer poses; the state's name when the file gives none
  float length = 1;  // seconds of the clip at speed 1
  bool loop = false;
  float speed = 1;
  std::vector<ClipEvent> events;        // sorted by time, ties in written order
  std::vector<std::string> behaviours;  // registered state behaviour names
  std::vector<int> transitions;         // indices into the controller's transitions, in file order
};

enum class ConditionMode { Greater, Less, Equals, NotEquals, True, False, Set };
const char* ConditionModeName(ConditionMode mode);

struct TransitionCondition {
  int parameter = 0;  // index into the controller's parameters
  ConditionMode mode = ConditionMode::Set;
  float threshold = 0;  // Greater, Less for floats
  int integer = 0;      // Greater, Less, Equals, NotEquals for ints
};

struct AnimationTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // a state index, or kAnyState
  int to = 0;
  std::vector<TransitionCondition> conditions;
  bool hasExitTime = false;
  double exitTime = 0;               // normalised time since the state was entered
  float duration = 0;                // seconds the previous state stays readable for a cross-fade
  bool canTransitionToSelf = false;  // any-state transitions only
};

class AnimationController {
 public:
  // Reads and checks a controller file; nullptr and a message naming the file and the
  // entry when it is broken. The controller's name is the file name without ".json".
  static std::shared_ptr<const AnimationController> Load(const std::string& path, std::string& error);
  // The same from JSON text; `label` stands for the file in messages.
  static std::shared_ptr<const AnimationController> FromText(std::string name, std::string_view json,
                                                             const std::string& label, std::string& error);

  const std::string& Name() const { return name_; }
  const std::string& Label() const { return label_; }
  const std::vector<AnimationParameter>& Parameters() const { return parameters_; }
  const std::vector<AnimationState>& States() const { return states_; }
  const std::vector<AnimationTransition>& Transitions() const { return transitions_; }
  // Indices of the transitions from any state, in file order.
  const std::vector<int>& AnyStateTransitions() const { return anyState_; }
  int DefaultState() const { return defaultState_; }

  // -1 when there is none.
  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;
  int FindParameterById(int id) const;

  // Behaviour names of the file that no one has registered (warned about once at load).
  const std::vector<std::string>& UnregisteredBehaviours() const { return unregistered_; }

  // Once-only reports about content met at run time (the controller is shared, so "once"
  // means once per controller). Each gives true the first time it is asked for its key.
  bool FirstReport(int state, int event, int kind) const;
  bool FirstReport(char kind, std::string_view name) const;

 private:
  friend struct ControllerReader;
  std::string name_;
  std::string label_;
  std::vector<AnimationParameter> parameters_;
  std::vector<AnimationState> states_;
  std::vector<AnimationTransition> transitions_;
  std::vector<int> anyState_;
  int defaultState_ = 0;
  std::vector<std::string> unregistered_;
  mutable std::vector<std::int64_t> reportedEvents_;
  mutable std::vector<std::pair<char, std::string>> reportedNames_;
};

using AnimationControllerPtr = std::shared_ptr<const AnimationController>;

}  // namespace engine
