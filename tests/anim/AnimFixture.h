#pragma once
// An engine with the animation service installed, and recorders for what the state machines
// call: clip events reach EventLog (and OtherReceiver) components, and the state behaviour
// "RecordingBehaviour" writes down every enter, update and exit it is told of.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationService.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace testing_support {

// One call made by a state machine, in the order they happened.
struct AnimCall {
  std::string what;           // an event's operation, or "enter", "update", "exit"
  std::string receiver;       // object name of the component or behaviour's animator
  std::string state;          // behaviours: the state they were told about
  double normalisedTime = 0;  // behaviours: the time in their state info
  int argument = 0;
  const engine::Animator* animator = nullptr;
  std::int64_t frame = 0;
};

std::vector<AnimCall>& AnimCalls();
// The calls whose `what` is one of the given names.
std::vector<AnimCall> CallsOf(std::initializer_list<std::string_view> names);

// Receives the clip events "Step", "Note" (an int argument) and "Finish", and the ones the
// game's controllers send, each recorded under its operation name.
class EventLog : public engine::Component {
 public:
  void Step() { Record("Step"); }
  void Note(int value) { Record("Note", value); }
  void Finish() { Record("Finish"); }
  void Record(std::string what, int argument = 0);
};

// A second receiver of "Step": events go to every component that has the operation.
class OtherReceiver : public engine::Component {
 public:
  void Step();
};

class AnimFixture : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.125f;  // exact in binary, so times add up without drift

  AnimFixture() {
    AnimCalls().clear();
    engine.SetService<engine::AnimationService>(&animation);
    engine.AddSystem(&animation);
  }

  void Controller(const std::string& name, std::string_view json) {
    std::string error;
    ASSERT_TRUE(animation.AddFromText(name, json, name + ".json", error)) << error;
  }

  // An object with an animator on `controller` and an event recorder.
  engine::Animator* MakeAnimator(const std::string& objectName, const std::string& controller) {
    engine::SceneObject* object = engine.CreateObject(objectName);
    object->AddComponent<EventLog>();
    auto* animator = object->AddComponent<engine::Animator>();
    EXPECT_TRUE(animator->SetController(controller));
    return animator;
  }

  void Frames(int count, float dt = kStep) {
    for (int i = 0; i < count; ++i) engine.Frame(dt);
  }

  engine::AnimationService animation;  // outlives the engine
  engine::Engine engine;
};

}  // namespace testing_support
