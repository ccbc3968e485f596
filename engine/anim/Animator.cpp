/*
 * Runs one state machine over a shared, immutable controller, with the parameter values, current
 * state and time kept per animator. Setters and Play merely record what is wanted; Advance acts on
 * it, in the order queued play or first entry, time and clip events, cross-fade, behaviour
 * updates, then at most one transition. Behaviours and event receivers may call back into the
 * animator, so whatever replaces or resets the state machine raises generation_, and the running
 * update stops as soon as Running sees a different value.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/anim/AnimationService.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace engine {

BACKLINE_COMPONENT(Animator) {
  type.Field("controller", &Animator::controller);
  type.Field("updateMode", &Animator::updateMode);
  type.Field("speed", &Animator::speed);
}

namespace {

enum BehaviourStep { kEnter, kUpdate, kExit };
// The kind is part of the key given to FirstReport, so an event can be reported once for each of
// the two reasons.
enum EventReport { kNoReceiver = 0, kBadArgument = 1 };

std::string Quote(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

std::string WithArticle(ParameterType type) {
  return (type == ParameterType::Int ? "an " : "a ") + std::string(ParameterTypeName(type));
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

// Lifecycle

void Animator::OnCreate() {
  service_ = GetEngine().Service<AnimationService>();
  if (service_ == nullptr) {
    Log::Main().Error("Animator on " + Object().Path() +
                      ": no animation service is installed; it does not animate");
    return;
  }
  service_->Add(*this);
  // An empty name is allowed: the animator is registered but idle until SetController gives it a
  // controller.
  if (!controller.empty()) Resolve(controller);
}

// Leaving the object's activity (or being disabled) puts the state machine back to the
// default state with the parameters at their defaults, without telling the behaviours: a
// reload cut short by putting a gun away does not complete.
void Animator::OnDeactivate() {
  Reset();
}

void Animator::OnDestroy() {
  // The service holds a plain pointer to this animator, so it has to be taken off the list before
  // the component goes away.
  if (service_ != nullptr) service_->Remove(*this);
  service_ = nullptr;
}

bool Animator::SetController(std::string_view name) {
  controller = std::string(name);
  // True here says only that the name was stored; an unknown name comes to light in OnCreate,
  // which logs it.
  if (!IsCreated()) return true;  // resolved by the creation step
  if (name.empty()) {
    controller_.reset();
    behaviours_.clear();
    behaviourStart_.clear();
    slots_.clear();
    // Raised so that an update in progress, if this was called from one of its callbacks, stops
    // before it touches the cleared vectors.
    ++generation_;
    return true;
  }
  if (service_ == nullptr) return false;  // said so at creation
  return Resolve(name);
}

// Needs a non-null service_, which both callers check. A failed lookup does not keep the previous
// controller: the animator ends up with none and stands idle.
bool Animator::Resolve(std::string_view name) {
  std::string error;
  AnimationControllerPtr found = service_->Find(name, error);
  ++generation_;
  controller_ = found;
  if (found == nullptr) {
    Log::Main().Error("Animator on " + Object().Path() + ": " + error);
    behaviours_.clear();
    behaviourStart_.clear();
    slots_.clear();
    return false;
  }
  BuildBehaviours();
  // The slots must have their new size before Reset, which writes defaults only into slots that
  // exist. From here on a parameter index of the controller is also a valid slot index.
  slots_.assign(controller_->Parameters().size(), Slot{});
  Reset();
  return true;
}

// Stores the behaviours of all states in one flat vector, with the start of each state's range in
// behaviourStart_. States with 2, 0 and 1 behaviours give the starts 0, 2, 2, 3; the extra last
// entry lets TellBehaviours read the end of a range at state + 1 for the last state too.
void Animator::BuildBehaviours() {
  behaviours_.clear();
  behaviourStart_.clear();
  const auto& registry = StateBehaviourRegistry::Main();
  for (const AnimationState& state : controller_->States()) {
    behaviourStart_.push_back(static_cast<int>(behaviours_.size()));
    for (const std::string& name : state.behaviours) behaviours_.push_back(registry.Create(name));
  }
  behaviourStart_.push_back(static_cast<int>(behaviours_.size()));
}

// Also drops a queued Play and a running cross-fade. The default state is only selected here: with
// entered_ false, the next effective Advance enters it and tells its behaviours.
void Animator::Reset() {
  ++generation_;
  if (controller_ == nullptr) return;
  const auto& parameters = controller_->Parameters();
  for (size_t i = 0; i < parameters.size() && i < slots_.size(); ++i) {
    slots_[i].number = parameters[i].defaultFloat;
    slots_[i].integer = parameters[i].defaultInt;
    slots_[i].flag = parameters[i].defaultBool;
  }
  state_ = controller_->DefaultState();
  time_ = 0;
  entered_ = false;
  pendingState_ = -1;
  pendingTime_ = 0;
  blendFrom_ = -1;
}

// Parameters

int Animator::Param(std::string_view name, ParameterType want) const {
  if (controller_ == nullptr) return -1;
  const int index = controller_->FindParameter(name);
  if (index >= 0 && controller_->Parameters()[static_cast<size_t>(index)].type == want) return index;
  Report(index, name, want);
  return -1;
}

int Animator::ParamById(int id, ParameterType want) const {
  if (controller_ == nullptr) return -1;
  const int index = controller_->FindParameterById(id);
  if (index >= 0 && controller_->Parameters()[static_cast<size_t>(index)].type == want) return index;
  // An unknown id has no name to show, so it is reported as "#" and the number. A known id of the
  // wrong type uses the parameter's name and so shares its once-only key with lookups by name.
  char name[24];
  std::snprintf(name, sizeof name, "#%d", id);
  Report(index,
         index >= 0 ? std::string_view(controller_->Parameters()[static_cast<size_t>(index)].name) : name,
         want);
  return -1;
}

void Animator::Report(int index, std::string_view name, ParameterType want) const {
  // The key is the name alone and is kept in the shared controller, so one report silences later
  // ones for that name from other animators too.
  if (!controller_->FirstReport('p', name)) return;
  std::string text = "Animator on " + Object().Path() + ": ";
  if (index < 0)
    text += "controller " + Quote(controller_->Name()) + " has no parameter " + Quote(name);
  else
    text += "parameter " + Quote(name) + " is " +
            WithArticle(controller_->Parameters()[static_cast<size_t>(index)].type) + ", not " +
            WithArticle(want);
  Log::Main().Warning(text + "; ignored");
}

void Animator::SetFloat(std::string_view name, float value) {
  if (int i = Param(name, ParameterType::Float); i >= 0) slots_[static_cast<size_t>(i)].number = value;
}
void Animator::SetFloat(int id, float value) {
  if (int i = ParamById(id, ParameterType::Float); i >= 0) slots_[static_cast<size_t>(i)].number = value;
}
float Animator::GetFloat(std::string_view name) const {
  const int i = Param(name, ParameterType::Float);
  return i >= 0 ? slots_[static_cast<size_t>(i)].number : 0.0f;
}
float Animator::GetFloat(int id) const {
  const int i = ParamById(id, ParameterType::Float);
  return i >= 0 ? slots_[static_cast<size_t>(i)].number : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
  if (int i = Param(name, ParameterType::Int); i >= 0) slots_[static_cast<size_t>(i)].integer = value;
}
void Animator::SetInteger(int id, int value) {
  if (int i = ParamById(id, ParameterType::Int); i >= 0) slots_[static_cast<size_t>(i)].integer = value;
}
int Animator::GetInteger(std::string_view name) const {
  const int i = Param(name, ParameterType::Int);
  return i >= 0 ? slots_[static_cast<size_t>(i)].integer : 0;
}
int Animator::GetInteger(int id) const {
  const int i = ParamById(id, ParameterType::Int);
  return i >= 0 ? slots_[static_cast<size_t>(i)].integer : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (int i = Param(name, ParameterType::Bool); i >= 0) slots_[static_cast<size_t>(i)].flag = value;
}
void Animator::SetBool(int id, bool value) {
  if (int i = ParamById(id, ParameterType::Bool); i >= 0) slots_[static_cast<size_t>(i)].flag = value;
}
bool Animator::GetBool(std::string_view name) const {
  const int i = Param(name, ParameterType::Bool);
  return i >= 0 && slots_[static_cast<size_t>(i)].flag;
}
bool Animator::GetBool(int id) const {
  const int i = ParamById(id, ParameterType::Bool);
  return i >= 0 && slots_[static_cast<size_t>(i)].flag;
}

// The flag stays up across updates until a transition that tests it is taken, ResetTrigger is
// called or the animator is reset. Setting it twice before then counts once.
void Animator::SetTrigger(std::string_view name) {
  if (int i = Param(name, ParameterType::Trigger); i >= 0) slots_[static_cast<size_t>(i)].flag = true;
}
void Animator::SetTrigger(int id) {
  if (int i = ParamById(id, ParameterType::Trigger); i >= 0) slots_[static_cast<size_t>(i)].flag = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (int i = Param(name, ParameterType::Trigger); i >= 0) slots_[static_cast<size_t>(i)].flag = false;
}
void Animator::ResetTrigger(int id) {
  if (int i = ParamById(id, ParameterType::Trigger); i >= 0) slots_[static_cast<size_t>(i)].flag = false;
}
bool Animator::IsTriggerSet(std::string_view name) const {
  const int i = Param(name, ParameterType::Trigger);
  return i >= 0 && slots_[static_cast<size_t>(i)].flag;
}
bool Animator::IsTriggerSet(int id) const {
  const int i = ParamById(id, ParameterType::Trigger);
  return i >= 0 && slots_[static_cast<size_t>(i)].flag;
}

// State queries

std::string_view Animator::CurrentState() const {
  return controller_ != nullptr ? std::string_view(controller_->States()[static_cast<size_t>(state_)].name)
                                : std::string_view();
}

AnimatorStateInfo Animator::InfoOf(int state, double time) const {
  AnimatorStateInfo info;
  if (controller_ == nullptr || state < 0) return info;
  const AnimationState& s = controller_->States()[static_cast<size_t>(state)];
  info.name = s.name;
  info.clip = s.clip;
  info.index = state;
  info.length = s.length;
  info.loop = s.loop;
  info.speed = s.speed;
  info.normalisedTime = time;
  return info;
}

// A queued Play does not show here: until the next effective Advance this is still the old state.
AnimatorStateInfo Animator::CurrentStateInfo() const {
  return InfoOf(state_, time_);
}

// time_ keeps growing past 1, so it is folded into the clip here: at 2.25 a looping state gives
// 0.25, while one that does not loop stays at 1.
float Animator::ClipPosition() const {
  if (controller_ == nullptr) return 0;
  if (controller_->States()[static_cast<size_t>(state_)].loop)
    return static_cast<float>(time_ - std::floor(time_));
  return static_cast<float>(std::min(time_, 1.0));
}

std::string_view Animator::BlendingFrom() const {
  return IsBlending() ? std::string_view(controller_->States()[static_cast<size_t>(blendFrom_)].name)
                      : std::string_view();
}

AnimatorStateInfo Animator::BlendingFromInfo() const {
  return IsBlending() ? InfoOf(blendFrom_, blendFromTime_) : AnimatorStateInfo{};
}

// The share of the current state in the cross-fade: 0.05 s into a 0.2 s blend gives 0.25. Without
// a blend the current state has full weight, 1.
float Animator::BlendWeight() const {
  if (!IsBlending() || blendDuration_ <= 0) return 1;
  return std::clamp(blendElapsed_ / blendDuration_, 0.0f, 1.0f);
}

// Play

void Animator::Play(std::string_view state, float normalisedTime) {
  if (controller_ == nullptr) return;
  const int index = controller_->FindState(state);
  if (index < 0) {
    if (controller_->FirstReport('s', state))
      Log::Main().Error("Animator on " + Object().Path() + ": Play: controller " +
                        Quote(controller_->Name()) + " has no state " + Quote(state));
    return;
  }
  // Queued rather than entered at once, which lets callbacks call Play in the middle of an update.
  // A second Play before the next Advance replaces the first.
  pendingState_ = index;
  // Negative, infinite and NaN start times become 0.
  pendingTime_ = std::isfinite(normalisedTime) && normalisedTime > 0 ? normalisedTime : 0.0;
}

void Animator::Restart(float normalisedTime) {
  if (controller_ == nullptr) return;
  // A queued Play keeps its target and changes only its start time; otherwise the current state is
  // queued to be left and entered again.
  pendingState_ = pendingState_ >= 0 ? pendingState_ : state_;
  pendingTime_ = std::isfinite(normalisedTime) && normalisedTime > 0 ? normalisedTime : 0.0;
}

// The update

bool Animator::Running(std::uint32_t generation) const {
  return generation_ == generation && ActiveAndEnabled();
}

void Animator::Advance(float dt) {
  if (controller_ == nullptr || !ActiveAndEnabled()) return;
  dt *= speed > 0 ? speed : 0.0f;
  // Written as a negation so that a NaN step is turned away as well. A stopped animator leaves
  // here, before a queued Play is looked at, so that Play waits until time moves again.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  const std::uint32_t run = generation_;

  if (pendingState_ >= 0) {
    const int target = pendingState_;
    const double at = pendingTime_;
    // Cleared before the callbacks, so a Play made from an exit or enter callback is kept for the
    // next Advance instead of being wiped.
    pendingState_ = -1;
    // A state that was selected but never entered gets no exit call.
    if (entered_ && !TellBehaviours(kExit, run)) return;
    blendFrom_ = -1;
    if (!Enter(target, at, run)) return;
  } else if (!entered_) {
    if (!Enter(state_, time_, run)) return;
  }

  const AnimationState& state = controller_->States()[static_cast<size_t>(state_)];
  const double before = time_;
  // Converts seconds to normalised time: a step of 0.5 s at state speed 1 in a 2 s clip adds 0.25.
  // It is not wrapped at 1, because exit times and looping events count whole loops.
  time_ += static_cast<double>(dt) * state.speed / state.length;
  if (!FireEvents(before, time_, false, run)) return;

  if (blendFrom_ >= 0) {
    // The blend runs on the animator's scaled seconds, without the state's own speed. The state
    // being left keeps moving so that its pose can be read, but its events no longer fire.
    blendElapsed_ += dt;
    if (blendElapsed_ >= blendDuration_) {
      blendFrom_ = -1;
    } else {
      const AnimationState& from = controller_->States()[static_cast<size_t>(blendFrom_)];
      blendFromTime_ += static_cast<double>(dt) * from.speed / from.length;
    }
  }
  if (!TellBehaviours(kUpdate, run)) return;
  TryTransitions(run);
}

// state_ and time_ are set first because TellBehaviours and FireEvents work on them. With from
// equal to to and includeFrom set, only the events at exactly the start time fire; the later ones
// are left to the next step of the time.
bool Animator::Enter(int state, double normalisedTime, std::uint32_t run) {
  state_ = state;
  time_ = normalisedTime;
  entered_ = true;
  return TellBehaviours(kEnter, run) && FireEvents(time_, time_, true, run);
}

// True when all conditions hold, and so also for an empty list. It changes nothing: triggers are
// cleared in Take, so a transition that fails on another condition does not use them up.
bool Animator::Conditions(const AnimationTransition& t) const {
  const auto& parameters = controller_->Parameters();
  for (const TransitionCondition& c : t.conditions) {
    const Slot& slot = slots_[static_cast<size_t>(c.parameter)];
    const bool isInt = parameters[static_cast<size_t>(c.parameter)].type == ParameterType::Int;
    bool holds = false;
    switch (c.mode) {
      case ConditionMode::Greater:
        holds = isInt ? slot.integer > c.integer : slot.number > c.threshold;
        break;
      case ConditionMode::Less:
        holds = isInt ? slot.integer < c.integer : slot.number < c.threshold;
        break;
      case ConditionMode::Equals:
        holds = slot.integer == c.integer;
        break;
      case ConditionMode::NotEquals:
        holds = slot.integer != c.integer;
        break;
      case ConditionMode::True:
      case ConditionMode::Set:
        holds = slot.flag;
        break;
      case ConditionMode::False:
        holds = !slot.flag;
        break;
    }
    if (!holds) return false;
  }
  return true;
}

// Takes the first ready transition, those from any state before the current state's own and each
// group in file order. The entered state's own transitions wait for the next Advance, so a chain
// of always-ready transitions moves one state per update.
void Animator::TryTransitions(std::uint32_t run) {
  const auto& transitions = controller_->Transitions();
  auto ready = [&](const AnimationTransition& t) {
    // time_ counts loops, so an exit time of 2.5 on a looping state is reached halfway through its
    // third loop.
    return (!t.hasExitTime || time_ >= t.exitTime) && Conditions(t);
  };
  for (int index : controller_->AnyStateTransitions()) {
    const AnimationTransition& t = transitions[static_cast<size_t>(index)];
    // Without this, a condition that stays true would enter the same state again on every update.
    if (t.to == state_ && !t.canTransitionToSelf) continue;
    if (ready(t)) return Take(t, run);
  }
  for (int index : controller_->States()[static_cast<size_t>(state_)].transitions) {
    const AnimationTransition& t = transitions[static_cast<size_t>(index)];
    if (ready(t)) return Take(t, run);
  }
}

void Animator::Take(const AnimationTransition& t, std::uint32_t run) {
  // The triggers it tested are used up before anyone hears of the change, so a behaviour
  // may set them again.
  const auto& parameters = controller_->Parameters();
  for (const TransitionCondition& c : t.conditions)
    if (parameters[static_cast<size_t>(c.parameter)].type == ParameterType::Trigger)
      slots_[static_cast<size_t>(c.parameter)].flag = false;
  // Copied because an exit callback may replace the controller and with it the memory t refers to.
  const int from = state_;
  const double fromTime = time_;
  const int to = t.to;
  const float duration = t.duration;
  // Must come before Enter changes state_, since TellBehaviours addresses the behaviours of the
  // current state.
  if (!TellBehaviours(kExit, run)) return;
  // A new transition ends a blend still in progress; the next one starts from the state just left,
  // at the time it had reached.
  blendFrom_ = -1;
  if (duration > 0) {
    blendFrom_ = from;
    blendFromTime_ = fromTime;
    blendElapsed_ = 0;
    blendDuration_ = duration;
  }
  // The new state starts at 0 whatever the overshoot: leaving at 1.1 with an exit time of 0.9
  // carries nothing over.
  Enter(to, 0.0, run);
}

bool Animator::TellBehaviours(int step, std::uint32_t run) {
  if (behaviourStart_.empty()) return true;
  const int begin = behaviourStart_[static_cast<size_t>(state_)];
  const int end = behaviourStart_[static_cast<size_t>(state_) + 1];
  if (begin == end) return true;
  // Taken once before the loop, so all behaviours of this step are given the same info.
  const AnimatorStateInfo info = CurrentStateInfo();
  for (int i = begin; i < end; ++i) {
    StateBehaviour* behaviour = behaviours_[static_cast<size_t>(i)].get();
    if (behaviour == nullptr) continue;  // not registered
    switch (step) {
      case kEnter:
        behaviour->OnStateEnter(*this, info);
        break;
      case kUpdate:
        behaviour->OnStateUpdate(*this, info);
        break;
      default:
        behaviour->OnStateExit(*this, info);
        break;
    }
    if (!Running(run)) return false;
  }
  return true;
}

// Clip events. An update that moves the time from a to b fires the events whose time lies in
// (a, b]; entering a state at t fires those at exactly t. Together they cover every moment of
// a state's time once. A looping state's event at e fires at e, 1 + e, 2 + e, ... so one long
// step that crosses several loops fires it once per crossing, in time order.
bool Animator::FireEvents(double from, double to, bool includeFrom, std::uint32_t run) {
  const AnimationState& state = controller_->States()[static_cast<size_t>(state_)];
  if (state.events.empty()) return true;
  double firstLoop = 0, lastLoop = 0;
  if (state.loop) {
    // This matters when a state is entered at exactly 1: floor(1) - 1 is 0, and an event at time 1
    // of loop 0 lies at 0 + 1 = 1 and fires.
    firstLoop = std::max(0.0, std::floor(from) - 1);  // an event at 1 of the loop before
    lastLoop = std::floor(to);
  }
  // Going from 0.9 to 2.3 with an event at 0.5 tries loops 0 to 2: 0.5 is already past, 1.5 fires,
  // and 2.5 is beyond the end.
  for (double loop = firstLoop; loop <= lastLoop; ++loop) {
    for (size_t i = 0; i < state.events.size(); ++i) {
      const double at = loop + state.events[i].time;
      // Events are sorted by time, so the rest of this loop lies beyond the end as well.
      if (at > to) break;
      if (at > from || (includeFrom && at == from)) {
        if (!Dispatch(static_cast<int>(i), run)) return false;
      }
    }
  }
  return true;
}

// An event is a message to the animator's object: every component whose type has the named
// operation receives it, in the order of the object's components.
bool Animator::Dispatch(int eventIndex, std::uint32_t run) {
  const AnimationControllerPtr keep = controller_;  // what the event calls may replace it
  // Copied so that the reports below name the state the event belongs to, even if a receiver
  // changes the current one.
  const int state = state_;
  const ClipEvent& event = keep->States()[static_cast<size_t>(state)].events[static_cast<size_t>(eventIndex)];
  const auto& components = Object().Components();
  bool received = false;
  // The size is read again on each pass, since a receiver may change the object's components.
  for (size_t i = 0; i < components.size(); ++i) {
    Component* component = components[i].get();
    if (Tracked::Resolve(component->SlotIndex(), component->SlotGeneration()) == nullptr)
      continue;  // destroyed
    const ComponentType* type = component->Type();
    const OperationInfo* operation = type != nullptr ? type->FindOperation(event.operation) : nullptr;
    if (operation == nullptr) continue;
    // Set before the call, so a component that refuses the argument still counts as a receiver and
    // only the refusal is reported.
    received = true;
    NoReferences context;
    std::string error;
    if (!operation->call(*component, event.argument, context, error) &&
        keep->FirstReport(state, eventIndex, kBadArgument)) {
      Log::Main().Error("Animator on " + Object().Path() + ": event " + Quote(event.operation) +
                        " of state " + Quote(keep->States()[static_cast<size_t>(state)].name) +
                        " in controller " + Quote(keep->Name()) + ": " + std::string(component->TypeName()) +
                        " refuses the argument: " + error);
    }
    // A receiver that disables or resets the animator also keeps the remaining components from
    // getting this event.
    if (!Running(run)) return false;
  }
  if (!received && keep->FirstReport(state, eventIndex, kNoReceiver)) {
    Log::Main().Warning("Animator on " + Object().Path() + ": no component receives the event " +
                        Quote(event.operation) + " of state " +
                        Quote(keep->States()[static_cast<size_t>(state)].name) + " in controller " +
                        Quote(keep->Name()));
  }
  return true;
}

}  // namespace engine
