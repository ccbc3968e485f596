/*
 * Writes what the state machines call into one shared list. Two components record the clip events
 * that reach them, and a state behaviour records enter, update and exit; the macros at the end
 * register all three so that controller files can refer to the operations and the behaviour by
 * name. Tests read the list through CallsOf or clear it through AnimCalls.
 */
#include "tests/anim/AnimFixture.h"

#include "engine/anim/StateBehaviour.h"
#include "engine/core/Registry.h"

namespace testing_support {

std::vector<AnimCall>& AnimCalls() {
  // Lives until the process ends, so records would run on from one test into the next if
  // AnimFixture's constructor did not clear them.
  static std::vector<AnimCall> calls;
  return calls;
}

std::vector<AnimCall> CallsOf(std::initializer_list<std::string_view> names) {
  std::vector<AnimCall> out;
  // With the calls in the outer loop the result keeps the order of recording, whatever the order
  // of the names.
  for (const AnimCall& c : AnimCalls())
    for (std::string_view n : names)
      if (c.what == n) out.push_back(c);
  return out;
}

void EventLog::Record(std::string what, int argument) {
  AnimCall call;
  call.what = std::move(what);
  call.receiver = Object().Name();
  call.argument = argument;
  call.frame = GetEngine().GetTime().frameCount;
  AnimCalls().push_back(std::move(call));
}

void OtherReceiver::Step() {
  AnimCall call;
  call.what = "Step";
  // The suffix tells this record from the one an EventLog on the same object makes.
  call.receiver = Object().Name() + "/other";
  call.frame = GetEngine().GetTime().frameCount;
  AnimCalls().push_back(std::move(call));
}

namespace {

class RecordingBehaviour : public engine::StateBehaviour {
 public:
  void OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo& s) override {
    Record("enter", a, s);
  }
  void OnStateUpdate(engine::Animator& a, const engine::AnimatorStateInfo& s) override {
    Record("update", a, s);
  }
  void OnStateExit(engine::Animator& a, const engine::AnimatorStateInfo& s) override { Record("exit", a, s); }

 private:
  void Record(const char* what, engine::Animator& animator, const engine::AnimatorStateInfo& state) {
    AnimCall call;
    call.what = what;
    call.receiver = animator.Object().Name();
    call.state = std::string(state.name);
    call.normalisedTime = state.normalisedTime;
    call.animator = &animator;
    call.frame = animator.GetEngine().GetTime().frameCount;
    AnimCalls().push_back(std::move(call));
  }
};

}  // namespace

}  // namespace testing_support

BACKLINE_COMPONENT(testing_support::EventLog) {
  type.Operation("Step", &testing_support::EventLog::Step);
  type.Operation("Note", &testing_support::EventLog::Note);
  type.Operation("Finish", &testing_support::EventLog::Finish);
}

BACKLINE_COMPONENT(testing_support::OtherReceiver) {
  type.Operation("Step", &testing_support::OtherReceiver::Step);
}

BACKLINE_STATE_BEHAVIOUR(testing_support::RecordingBehaviour);
