// The animator's state machine: transitions, triggers, clip events, behaviours, clocks, Play.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/anim/AnimFixture.h"

namespace {

using testing_support::AnimCall;
using testing_support::AnimCalls;
using testing_support::CallsOf;
using testing_support::EventLog;

// Idle loops; the trigger "Attack" (while "Ready") swings once, then the swing fades back.
constexpr const char* kSwing = R"({
  "parameters": [
    {"name": "Attack", "type": "trigger"},
    {"name": "Ready", "type": "bool", "default": true},
    {"name": "Velocity", "type": "float", "default": 0.5},
    {"name": "Stance", "type": "int", "default": 2}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 1, "loop": true},
    {"name": "Swing", "length": 0.5, "behaviours": ["RecordingBehaviour"]}
  ],
  "transitions": [
    {"from": "Idle", "to": "Swing", "conditions": [{"parameter": "Attack"}, {"parameter": "Ready", "mode": "true"}]},
    {"from": "Swing", "to": "Idle", "exitTime": 1, "duration": 0.25}
  ]
})";

// One looping state of 1 s: "Note" 7 at its start, "Step" half-way.
constexpr const char* kSteps = R"({
  "defaultState": "Walk",
  "states": [
    {"name": "Walk", "length": 1, "loop": true, "events": [
      {"time": 0.5, "operation": "Step"},
      {"time": 0, "operation": "Note", "argument": 7}
    ]}
  ]
})";

std::vector<std::string> Whats(const std::vector<AnimCall>& calls) {
  std::vector<std::string> out;
  for (const auto& c : calls) out.push_back(c.what);
  return out;
}

class AnimatorTest : public testing_support::AnimFixture {};

// A frame of 0.125 s is a quarter of the 0.5 s swing, so the normalised time grows by 0.25 a frame
// and the values can be compared exactly.
TEST_F(AnimatorTest, TriggerEntersStateAndExitTimeFadesBack) {
  Controller("swing", kSwing);
  engine::Animator* anim = MakeAnimator("Zombie", "swing");
  Frames(1);
  EXPECT_EQ(anim->CurrentState(), "Idle");

  anim->SetTrigger("Attack");
  Frames(1);
  EXPECT_TRUE(anim->IsInState("Swing"));
  EXPECT_FALSE(anim->IsTriggerSet("Attack")) << "the transition used it up";
  // The frame that takes a transition leaves the new state at its start; the next frame is the
  // first to advance it.
  EXPECT_EQ(anim->NormalisedTime(), 0);
  EXPECT_FALSE(anim->IsBlending()) << "a transition without duration does not cross-fade";

  Frames(3);
  EXPECT_TRUE(anim->IsInState("Swing"));
  EXPECT_EQ(anim->NormalisedTime(), 0.75);
  Frames(1);  // reaches its exit time of 1
  EXPECT_TRUE(anim->IsInState("Idle"));
  EXPECT_EQ(anim->NormalisedTime(), 0) << "the new state starts at once";

  const auto told = CallsOf({"enter", "update", "exit"});
  // The enter comes with the frame that takes the trigger, the four updates at 0.25, 0.5, 0.75 and
  // 1, and the exit in the same frame as the last update.
  EXPECT_EQ(Whats(told), (std::vector<std::string>{"enter", "update", "update", "update", "update", "exit"}));
  for (const AnimCall& c : told) {
    EXPECT_EQ(c.animator, anim);
    EXPECT_EQ(c.state, "Swing");
  }
  EXPECT_EQ(told.front().normalisedTime, 0);
  // The exit is told the time the swing had reached, not the 0 of the state that follows.
  EXPECT_EQ(told.back().normalisedTime, 1);

  // The swing stays readable for the 0.25 s of the transition, still running.
  ASSERT_TRUE(anim->IsBlending());
  EXPECT_EQ(anim->BlendingFrom(), "Swing");
  EXPECT_EQ(anim->BlendWeight(), 0);
  Frames(1);
  // One frame is half of the 0.25 s fade: 0.125 / 0.25.
  EXPECT_EQ(anim->BlendWeight(), 0.5f);
  // The state being left runs past its end although it does not loop: 1 + 0.125 / 0.5.
  EXPECT_EQ(anim->BlendingFromInfo().normalisedTime, 1.25);
  Frames(1);
  EXPECT_FALSE(anim->IsBlending());
  // With no fade running the current state has the full weight.
  EXPECT_EQ(anim->BlendWeight(), 1);
}

TEST_F(AnimatorTest, TriggerWaitsForATransitionThatUsesIt) {
  Controller("swing", kSwing);
  engine::Animator* anim = MakeAnimator("Zombie", "swing");

  // A transition that is not taken leaves its trigger set.
  anim->SetBool("Ready", false);
  anim->SetTrigger("Attack");
  // Both conditions must hold: the trigger is set, but "Ready" is false, so Idle stays and the
  // trigger is not used up.
  Frames(2);
  EXPECT_TRUE(anim->IsInState("Idle"));
  EXPECT_TRUE(anim->IsTriggerSet("Attack"));
  anim->SetBool("Ready", true);
  Frames(1);
  EXPECT_TRUE(anim->IsInState("Swing"));
  EXPECT_FALSE(anim->IsTriggerSet("Attack"));

  // Set during the swing, which has no use for it: it waits and swings again from Idle.
  anim->SetTrigger("Attack");
  // Four frames bring the swing to its exit time. That frame already spends its transition on the
  // way to Idle, so the waiting trigger is taken one frame later.
  Frames(4);
  EXPECT_TRUE(anim->IsInState("Idle"));
  EXPECT_TRUE(anim->IsTriggerSet("Attack"));
  // The new swing starts although the 0.25 s fade out of the first one is only half over.
  Frames(1);
  EXPECT_TRUE(anim->IsInState("Swing"));

  // A reset trigger is gone.
  anim->SetTrigger("Attack");
  anim->ResetTrigger("Attack");
  // Four frames end the swing and two more pass in Idle, where a trigger still set would have
  // started a third swing.
  Frames(6);
  EXPECT_TRUE(anim->IsInState("Idle"));
  // Two enters for the whole test: the swing from "Ready" and the one from the waiting trigger.
  EXPECT_EQ(CallsOf({"enter"}).size(), 2u);
}

TEST_F(AnimatorTest, ClipEventsFireOnceAtTheirTimeOnEveryLoop) {
  Controller("steps", kSteps);
  MakeAnimator("Walker", "steps");
  Frames(12);  // 1.5 s of walking
  auto calls = CallsOf({"Step", "Note"});
  ASSERT_EQ(calls.size(), 4u);
  // Entering fires the event at 0; each later one fires in the frame that reaches it.
  const std::vector<std::pair<std::string, std::int64_t>> expected{
      {"Note", 1}, {"Step", 4}, {"Note", 8}, {"Step", 12}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(calls[i].what, expected[i].first) << i;
    EXPECT_EQ(calls[i].frame, expected[i].second) << i;
  }
  EXPECT_EQ(calls[0].argument, 7);

  // One long frame from 1.5 to 3.5 crosses 2, 2.5, 3 and 3.5: each once, in time order.
  AnimCalls().clear();
  // The event at 1.5 has fired in the frame that ended there and must not come again, while the
  // one at 3.5, exactly at the end of this frame, belongs to it. The file lists "Step" before
  // "Note", so the order comes from the times and not from the file.
  engine.Frame(2.0f);
  EXPECT_EQ(Whats(CallsOf({"Step", "Note"})), (std::vector<std::string>{"Note", "Step", "Note", "Step"}));
}

TEST_F(AnimatorTest, EventAtTheEndOfAStateFiresBeforeItsExitTimeLeavesIt) {
  Controller("once", R"({
    "defaultState": "Die",
    "states": [
      {"name": "Die", "length": 1, "events": [{"time": 1, "operation": "Finish"}, {"time": 0.5, "operation": "Step"}]},
      {"name": "Dead", "length": 1}
    ],
    "transitions": [{"from": "Die", "to": "Dead", "exitTime": 1}]
  })");
  engine::Animator* anim = MakeAnimator("Zombie", "once");
  // A single update enters "Die", crosses both events and satisfies the exit time. Leaving the
  // state before firing its events would lose "Finish".
  engine.Frame(5.0f);  // far past the end of a state that does not loop
  EXPECT_TRUE(anim->IsInState("Dead"));
  // Another 2.5 s in "Dead" would show an event that fires again after its state was left.
  Frames(20);
  EXPECT_EQ(Whats(CallsOf({"Step", "Finish"})), (std::vector<std::string>{"Step", "Finish"}));
}

TEST_F(AnimatorTest, EventsReachEveryComponentWithTheOperationAndMissesAreReportedOnce) {
  Controller("calls", R"({
    "defaultState": "Walk",
    "states": [
      {"name": "Walk", "length": 1, "loop": true, "events": [
        {"time": 0, "operation": "Step"},
        {"time": 0.25, "operation": "Nobody"},
        {"time": 0.5, "operation": "Note", "argument": "seven"}
      ]}
    ]
  })");
  // Capturing starts before the animators exist, so warnings from their setup and from the frames
  // are both counted.
  engine::LogCapture log;
  engine::Animator* first = MakeAnimator("First", "calls");
  // Added after the EventLog and the Animator, so it comes last in the object's component order.
  first->Object().AddComponent<testing_support::OtherReceiver>();
  MakeAnimator("Second", "calls");
  Frames(24);  // 3 s: "Step" at 0, 1, 2 and 3

  // Animators update in creation order; an event goes to the object's components in order.
  const auto steps = CallsOf({"Step"});
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps[0].receiver, "First");
  EXPECT_EQ(steps[1].receiver, "First/other");
  EXPECT_EQ(steps[2].receiver, "Second");
  // Four times "Step" for three receivers: two components on First and one on Second.
  EXPECT_EQ(steps.size(), 12u);

  // Two animators pass 0.25 in each of three loops, so the event misses six times and is still
  // reported once.
  EXPECT_EQ(
      log.Count(engine::LogLevel::Warning, "no component receives the event \"Nobody\" of state \"Walk\""), 1)
      << "once per controller and event";
  EXPECT_EQ(log.Count(engine::LogLevel::Error,
                      "event \"Note\" of state \"Walk\" in controller \"calls\": EventLog "
                      "refuses the argument"),
            1);
  // The text "seven" does not fit Note's int parameter, so the call is refused before anything is
  // recorded.
  EXPECT_TRUE(CallsOf({"Note"}).empty());
}

TEST_F(AnimatorTest, UnscaledAnimatorRunsWhileTheGameIsPaused) {
  Controller("steps", kSteps);
  engine::Animator* world = MakeAnimator("World", "steps");
  engine::Animator* button = MakeAnimator("Button", "steps");
  // Set before the first frame, while both animators still stand at the same time; only the clock
  // differs from here on.
  button->updateMode = engine::AnimatorUpdateMode::Unscaled;
  Frames(1);

  engine.SetTimeScale(0);
  Frames(4);
  EXPECT_EQ(world->NormalisedTime(), 0.125) << "scaled time stands still";
  // One frame at full scale and four while paused: 5 * 0.125.
  EXPECT_EQ(button->NormalisedTime(), 0.625);
  for (const AnimCall& c : CallsOf({"Step"})) EXPECT_EQ(c.receiver, "Button");
  // The button passed 0.5 during the pause, while the world animator stayed at 0.125 and has not
  // reached its "Step".
  EXPECT_EQ(CallsOf({"Step"}).size(), 1u);

  button->speed = 2;
  Frames(1);
  // Speed multiplies the unscaled step: 0.625 + 2 * 0.125.
  EXPECT_EQ(button->NormalisedTime(), 0.875);

  engine.SetTimeScale(0.5f);
  Frames(2);
  // Two frames at half scale add 2 * 0.0625 to the 0.125 at which the world stood still.
  EXPECT_EQ(world->NormalisedTime(), 0.25);
}

TEST_F(AnimatorTest, PlayEntersAStateAtANormalisedTimeOnTheNextUpdate) {
  Controller("moves", R"({
    "defaultState": "Idle",
    "states": [
      {"name": "Idle", "length": 1, "loop": true, "behaviours": ["RecordingBehaviour"]},
      {"name": "Walk", "length": 1, "loop": true, "behaviours": ["RecordingBehaviour"], "events": [
        {"time": 0.1, "operation": "Finish"},
        {"time": 0.25, "operation": "Step"},
        {"time": 0.5, "operation": "Note", "argument": 1}
      ]}
    ]
  })");
  engine::Animator* anim = MakeAnimator("Zombie", "moves");
  Frames(1);

  anim->Play("Walk", 0.25f);
  EXPECT_TRUE(anim->IsInState("Idle")) << "Play waits for the next update";
  Frames(1);
  EXPECT_TRUE(anim->IsInState("Walk"));
  // The update that carries out Play enters at 0.25 and then advances by a whole frame, unlike a
  // transition, which leaves the new state at its start.
  EXPECT_EQ(anim->NormalisedTime(), 0.375);

  // Restart jumps within the current state, here from 0.375 to 0.5, and is also carried out by the
  // next update.
  anim->Restart(0.5f);
  Frames(1);
  EXPECT_EQ(anim->NormalisedTime(), 0.625);

  // Events before the start point stay silent; the one at the start point fires on entry.
  EXPECT_EQ(Whats(CallsOf({"Finish", "Step", "Note"})), (std::vector<std::string>{"Step", "Note"}));
  std::vector<std::string> told;
  for (const AnimCall& c : CallsOf({"enter", "exit"})) told.push_back(c.what + " " + c.state);
  // Restarting the state it is already in counts as leaving and entering it, hence the second
  // "exit Walk" and "enter Walk".
  EXPECT_EQ(told,
            (std::vector<std::string>{"enter Idle", "exit Idle", "enter Walk", "exit Walk", "enter Walk"}));
  // The behaviour is told the start point, before the frame advances the state to 0.625.
  EXPECT_EQ(CallsOf({"enter"}).back().normalisedTime, 0.5);

  engine::LogCapture log;
  anim->Play("Nowhere");
  Frames(1);
  // An unknown state name is logged and leaves the running state as it was.
  EXPECT_TRUE(anim->IsInState("Walk"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "Animator on Zombie: Play: controller \"moves\" has no state "
                           "\"Nowhere\""));

  // Restarting before the first update only moves the entry point: nothing is left.
  AnimCalls().clear();
  engine::Animator* showcase = MakeAnimator("Showcase", "moves");
  showcase->Restart(0.75f);
  Frames(1);
  EXPECT_EQ(showcase->NormalisedTime(), 0.875);
  std::vector<std::string> showcaseTold;
  // Zombie still runs in the same engine and writes to the same list, so the calls are sorted out
  // by animator.
  for (const AnimCall& c : CallsOf({"enter", "exit"}))
    if (c.animator == showcase) showcaseTold.push_back(c.what);
  EXPECT_EQ(showcaseTold, std::vector<std::string>{"enter"});
}

TEST_F(AnimatorTest, DeactivationStartsOverWithoutTellingTheBehaviours) {
  Controller("swing", kSwing);
  engine::Animator* anim = MakeAnimator("Gun", "swing");
  anim->SetBool("Ready", true);
  anim->SetInteger("Stance", 5);
  anim->SetTrigger("Attack");
  Frames(2);
  ASSERT_TRUE(anim->IsInState("Swing"));

  anim->Object().SetActive(false);  // a gun put away in the middle of its swing
  anim->Object().SetActive(true);
  // The reset needs no frame: the default state is already current when the object is active
  // again.
  EXPECT_TRUE(anim->IsInState("Idle"));
  EXPECT_EQ(anim->GetInteger("Stance"), 2) << "parameters are back at their defaults";
  Frames(1);
  // The swing had been entered, yet its behaviour gets no exit. Code that cleans up in OnStateExit
  // cannot count on it when an object is deactivated.
  EXPECT_TRUE(CallsOf({"exit"}).empty());
}

TEST_F(AnimatorTest, ParametersByNameOrIdAndMistakesWarnedOnce) {
  Controller("swing", kSwing);
  engine::Animator* anim = MakeAnimator("Zombie", "swing");
  EXPECT_EQ(anim->GetFloat("Velocity"), 0.5f) << "the file's default";
  // The id needs no animator or controller, so it can be kept in a static and used in place of the
  // name.
  static const int velocity = engine::Animator::ParameterId("Velocity");
  anim->SetFloat(velocity, 0.8f);
  EXPECT_EQ(anim->GetFloat("Velocity"), 0.8f);
  anim->SetInteger(engine::Animator::ParameterId("Stance"), 3);
  EXPECT_EQ(anim->GetInteger("Stance"), 3);

  engine::LogCapture log;
  // Three rounds of the same mistakes; each kind must still give one warning.
  for (int i = 0; i < 3; ++i) {
    anim->SetFloat("Ready", 1);
    anim->SetFloat("Speed", 1);
    anim->SetTrigger(engine::Animator::ParameterId("isDead"));
  }
  EXPECT_TRUE(anim->GetBool("Ready")) << "a mistyped set leaves the bool alone";
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "parameter \"Ready\" is a bool, not a float"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "controller \"swing\" has no parameter \"Speed\""), 1);
  // A parameter set by an unknown id is reported with "#" and not with the name "isDead".
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "has no parameter \"#"), 1);
}

}  // namespace
