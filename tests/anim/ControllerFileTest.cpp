// What a broken controller file, a missing controller and a missing service report.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/anim/AnimFixture.h"

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ControllerFile : public testing_support::AnimFixture {};

// Feeds the parser one faulty text after another and checks two things for each: no controller
// comes back, and the error says where the fault lies. Someone editing a controller by hand has
// just this message to go by, so its wording is part of what is tested.
TEST_F(ControllerFile, BrokenFilesNameTheFileAndTheEntry) {
  // The message is a piece that must occur in the error, not the whole of it. The case with the
  // trailing comma asks for no more than the file name in front, and some others leave out the
  // path to the entry.
  struct Case {
    const char* json;
    const char* message;
  };
  // Each text has one mistake and is otherwise valid, so that no other error can come first.
  // Places count from 0 and carry the entry's name where it has one: states[0] ("Idle").length,
  // but states[0].name when the name is what is missing. An unknown key such as "loops" is refused
  // and not skipped. Among the behaviours, "Attack" is merely unregistered and draws a warning;
  // the empty name after it is the error, hence behaviours[1]. The length 1e39 is a valid JSON
  // number but exceeds the largest float, about 3.4e38.
  const Case cases[] = {
      {R"({"defaultState": "Idle", "states": [{"name": "Idle", "length": 1,}]})", "broken.json: "},
      {R"({"parameters": [{"name": "Speed", "type": "double"}], "defaultState": "Idle",
           "states": [{"name": "Idle", "length": 1}]})",
       "broken.json: parameters[0] (\"Speed\").type: unknown type \"double\" (float, int, bool or trigger)"},
      {R"({"defaultState": "Idle", "states": [{"name": "Idle", "length": 0}]})",
       "broken.json: states[0] (\"Idle\").length: must be greater than 0 seconds, not 0"},
      {R"({"defaultState": "Idle", "states": [{"name": "Idle", "length": 1, "loops": true}]})",
       "broken.json: states[0] (\"Idle\"): \"loops\" is not a key of a state (the keys are: name, clip, "
       "length, "
       "loop, speed, events, behaviours)"},
      {R"({"defaultState": "Walk", "states": [{"name": "Walk", "length": 1,
           "events": [{"time": 0.2, "operation": "Step"}, {"time": 1.5, "operation": "Step"}]}]})",
       "broken.json: states[0] (\"Walk\").events[1].time: must be a normalised time in [0, 1], not 1.5"},
      {R"({"defaultState": "Run", "states": [{"name": "Idle", "length": 1}]})",
       "broken.json: defaultState: \"Run\" names no state"},
      {R"({"parameters": [{"name": "isDead", "type": "bool"}], "defaultState": "Idle",
           "states": [{"name": "Idle", "length": 1}, {"name": "Fall", "length": 1}],
           "transitions": [{"from": "*", "to": "Fall", "conditions": [{"parameter": "isDead", "mode": "true"}]},
                           {"from": "Idle", "to": "Run", "exitTime": 1}]})",
       "broken.json: transitions[1] (from \"Idle\" to \"Run\").to: \"Run\" names no state"},
      {R"({"parameters": [{"name": "Velocity", "type": "float"}], "defaultState": "Idle",
           "states": [{"name": "Idle", "length": 1}, {"name": "Walk", "length": 1}],
           "transitions": [{"from": "Idle", "to": "Walk",
                            "conditions": [{"parameter": "Velocty", "mode": "greater", "value": 0.1}]}]})",
       "broken.json: transitions[0] (from \"Idle\" to \"Walk\").conditions[0].parameter: unknown parameter "
       "\"Velocty\""},
      {R"({"parameters": [{"name": "isDead", "type": "bool"}], "defaultState": "Idle",
           "states": [{"name": "Idle", "length": 1}, {"name": "Fall", "length": 1}],
           "transitions": [{"from": "Idle", "to": "Fall",
                            "conditions": [{"parameter": "isDead", "mode": "greater", "value": 0}]}]})",
       "conditions[0].mode: \"greater\" does not apply to the bool parameter \"isDead\" (true or false)"},
      {R"({"defaultState": "Idle", "states": [{"name": "Idle", "length": 1}, {"name": "Walk", "length": 1}],
           "transitions": [{"from": "Idle", "to": "Walk"}]})",
       "broken.json: transitions[0] (from \"Idle\" to \"Walk\"): has neither conditions nor an exit time"},
      // The kinds, in the one reader's words.
      {R"({"defaultState": "Walk", "states": [{"name": "Idle", "length": 1}, {"name": "Walk", "length": 1,
           "events": [{"time": 0.2, "operation": "Step"}, {"time": "end", "operation": "Step"}]}]})",
       "broken.json: states[1] (\"Walk\").events[1].time: expects a number, not a string"},
      {R"({"defaultState": "Idle"})", "broken.json: states: is missing"},
      {R"({"defaultState": "Idle", "states": []})",
       "broken.json: states: is empty; a controller needs at least one state"},
      {R"([{"name": "Idle", "length": 1}])", "broken.json: expects an object (a controller), not a list"},
      {R"({"states": [{"name": "Idle", "length": 1}]})", "broken.json: defaultState: is missing"},
      {R"({"defaultState": "Idle", "states": [{"length": 1}]})", "broken.json: states[0].name: is missing"},
      {R"({"parameters": [{"name": "Count", "type": "int", "default": 1.5}], "defaultState": "Idle",
           "states": [{"name": "Idle", "length": 1}]})",
       "broken.json: parameters[0] (\"Count\").default: expects a whole number, not 1.5"},
      {R"({"parameters": [{"name": "Fire", "type": "trigger", "default": true}], "defaultState": "Idle",
           "states": [{"name": "Idle", "length": 1}]})",
       "broken.json: parameters[0] (\"Fire\").default: a trigger takes no default; it starts unset"},
      {R"({"defaultState": "Idle", "states": [{"name": "Idle", "length": 1, "behaviours": ["Attack", ""]}]})",
       "broken.json: states[0] (\"Idle\").behaviours[1]: expects a behaviour's name, not an empty string"},
      {R"({"defaultState": "Idle", "states": [{"name": "Idle", "length": 1e39}]})",
       "broken.json: states[0] (\"Idle\").length: expects a number within the range of a float"},
      {R"({"parameters": [{"name": "Count", "type": "int"}], "defaultState": "Idle",
           "states": [{"name": "Idle", "length": 1}, {"name": "Walk", "length": 1}],
           "transitions": [{"from": "Idle", "to": "Walk",
                            "conditions": [{"parameter": "Count", "mode": "equals", "value": "two"}]}]})",
       "conditions[0].value: expects a whole number for the int parameter \"Count\", not a string"},
      {R"({"parameters": [{"name": "isDead", "type": "bool"}], "defaultState": "Idle",
           "states": [{"name": "Idle", "length": 1}, {"name": "Fall", "length": 1}],
           "transitions": [{"from": "Idle", "to": "Fall",
                            "conditions": [{"parameter": "isDead", "mode": "true", "value": 1}]}]})",
       "conditions[0].value: mode \"true\" takes no value"},
      {R"({"defaultState": "Idle", "states": [{"name": "Idle", "length": 1}, {"name": "Walk", "length": 1}],
           "transitions": [{"from": "Idle", "to": "Walk", "exitTime": 1, "canTransitionToSelf": true}]})",
       "transitions[0] (from \"Idle\" to \"Walk\").canTransitionToSelf: only transitions from \"*\" take "
       "\"canTransitionToSelf\""},
  };
  engine::LogCapture quiet;  // the unregistered behaviour's warning
  for (const Case& c : cases) {
    // A new string for each case, so a message left by the case before cannot satisfy the check.
    std::string error;
    // The expected message is printed on failure because the loop gives no other hint which case
    // it was.
    EXPECT_EQ(engine::AnimationController::FromText("broken", c.json, "broken.json", error), nullptr)
        << c.message;
    // Being an EXPECT, a failed case does not stop the loop, and one run shows all the messages
    // that differ.
    EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
  }
}

// Covers the two ways an animator gets its controller, the field read when the object becomes
// active and a call to SetController. In both the log must name the object, since the same
// controller may be used by many.
TEST_F(ControllerFile, AnimatorsReportAMissingOrBrokenControllerByObject) {
  std::string error;
  // Opening the folder succeeds although it holds the broken unfinished.json; that file's fault
  // comes up below, when an animator asks for it.
  ASSERT_TRUE(animation.Open(BACKLINE_TEST_DATA_DIR "/anim", error)) << error;
  engine::LogCapture log;

  // Named in the field before creation, as a scene file does.
  engine::SceneObject* zombie = engine.CreateObject("Zombie");
  engine::SceneObject* model = engine.CreateObject("Model", zombie);
  // The object is inactive while the component is added, which leaves time to fill in the field.
  // On an active object the animator would start with the field still empty.
  model->SetActive(false);
  auto* missing = model->AddComponent<engine::Animator>();
  missing->controller = "zombi";
  // Activation makes the animator look up the name in its field, so the error must be in the log
  // right after this line.
  model->SetActive(true);
  EXPECT_FALSE(missing->HasController());
  // The object is given by its path, parent first, which tells this Model from one under another
  // parent.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "Animator on Zombie/Model: no animation controller named \"zombi\""));

  auto* broken = engine.CreateObject("Gun")->AddComponent<engine::Animator>();
  // SetController reports failure through its result as well as in the log, so a caller can react
  // to it.
  EXPECT_FALSE(broken->SetController("unfinished"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Animator on Gun: "));
  // The object and the file are checked separately: the first says who asked, the second what has
  // to be mended. The parser's own words in between are left open.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "anim/unfinished.json: "));

  // Without a controller the animator answers plainly and does nothing.
  missing->SetTrigger("Attack");
  missing->Play("Idle");
  // The update has to cope with an animator that has no states, a trigger that was set and a Play
  // that was asked for.
  engine.Frame(0.125f);
  EXPECT_EQ(missing->CurrentState(), "");
  // The trigger is dropped, not kept for a controller that might be set later.
  EXPECT_FALSE(missing->IsTriggerSet("Attack"));
}

// A plain TEST, because AnimFixture's constructor installs the very service that has to be absent
// here.
TEST(AnimatorWithoutService, SaysSoOnceAndStandsStill) {
  // Capturing starts before the engine and the animator exist, so a message from creating the
  // component counts too.
  engine::LogCapture log;
  engine::Engine bare;
  auto* anim = bare.CreateObject("Zombie")->AddComponent<engine::Animator>();
  // Without the service no name can be resolved, so the call fails whatever the controller is
  // called.
  EXPECT_FALSE(anim->SetController("zombie"));
  bare.Frame(0.125f);
  EXPECT_FALSE(anim->HasController());
  // Adding the component, setting a controller and running a frame are all occasions to miss the
  // service; together they may log it once, or a scene full of animators would flood the log.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Animator on Zombie: no animation service is installed"), 1);
}

}  // namespace
