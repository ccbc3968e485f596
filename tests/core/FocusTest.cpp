// The application's focus: who hears of a change, how often, and where in the frame.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/ContentLibrary.h"
#include "tests/core/Recorder.h"

using testing_support::Journal;

namespace {

constexpr float kStep = 1.0f / 60;

// Writes its focus steps into the journal; on a loss it may pause the game, as the in-run
// settings do, and it counts the physics steps it is given.
class FocusListener : public engine::Component {
 public:
  std::string label = "?";
  bool pausesOnLoss = false;
  bool destroysOther = false;
  engine::SceneObject* other = nullptr;
  int physicsSteps = 0;
  void OnApplicationFocus(bool hasFocus) override {
    Journal().push_back(label + (hasFocus ? ":focus" : ":lost"));
    if (!hasFocus && pausesOnLoss) GetEngine().SetTimeScale(0);
    if (destroysOther && other != nullptr) {
      GetEngine().Destroy(other);
      other = nullptr;
    }
  }
  void OnPhysicsStep() override {
    ++physicsSteps;
    Journal().push_back(label + ":physics");
  }
  void OnFrame() override { Journal().push_back(label + ":frame"); }
};

// Asks for a focus change from a frame-begin hook, as the touch input's script does.
class FocusSwitch : public engine::System {
 public:
  int Order() const override { return -1000; }
  void OnFrameBegin(engine::Engine& engine) override {
    Journal().push_back("begin");
    for (bool focus : requests) engine.SetApplicationFocus(focus);
    requests.clear();
  }
  std::vector<bool> requests;
};

class Focus : public ::testing::Test {
 protected:
  void SetUp() override {
    Journal().clear();
    engine.SetSceneSource(&library);
    engine.AddSystem(&focusSwitch);
  }
  FocusListener* Listen(engine::SceneObject* object, const std::string& label) {
    auto* l = object->AddComponent<FocusListener>();
    l->label = label;
    return l;
  }
  std::vector<std::string> Take() {
    std::vector<std::string> j = Journal();
    Journal().clear();
    return j;
  }

  engine::LogCapture log;
  engine::ContentLibrary library;
  FocusSwitch focusSwitch;
  engine::Engine engine;
};

using Steps = std::vector<std::string>;

TEST_F(Focus, ReachesActiveEnabledComponentsOfTheSceneAndTheSurvivorsOncePerChange) {
  library.AddSceneText("Arena", R"({"objects": [
    {"name": "A", "children": [{"name": "Hidden", "active": false}, {"name": "Child"}]},
    {"name": "Off"},
    {"name": "Keeper"}]})");
  std::string error;
  ASSERT_TRUE(engine.LoadScene("Arena", &error)) << error;
  Listen(engine.FindByPath("A"), "A");
  Listen(engine.FindByPath("A/Hidden"), "hidden");  // never created while its object is inactive
  Listen(engine.FindByPath("A/Child"), "child");
  Listen(engine.FindByPath("Off"), "off")->SetEnabled(false);
  Listen(engine.FindByPath("Keeper"), "keeper");
  engine.MarkSurvivesLoads(*engine.FindByPath("Keeper"));
  engine::SceneObject* off = engine.FindByPath("Off");
  engine::SceneObject* late = engine.CreateObject("Late");  // created, its scene start not run yet
  Listen(late, "late");
  Take();

  EXPECT_TRUE(engine.HasApplicationFocus());
  engine.SetApplicationFocus(true);  // no change, no call
  EXPECT_EQ(Take(), Steps{});

  engine.SetApplicationFocus(false);  // outside a frame: at once, the active scene, then the survivors
  EXPECT_FALSE(engine.HasApplicationFocus());
  EXPECT_EQ(Take(), (Steps{"A:lost", "child:lost", "late:lost", "keeper:lost"}));
  engine.SetApplicationFocus(false);
  EXPECT_EQ(Take(), Steps{});

  // A disabled component hears nothing, and nothing of what it missed once enabled again.
  engine.FindByPath("A/Child")->SetActive(false);
  off->FindComponent<FocusListener>()->SetEnabled(true);
  Take();
  engine.SetApplicationFocus(true);
  EXPECT_TRUE(engine.HasApplicationFocus());
  EXPECT_EQ(Take(), (Steps{"A:focus", "off:focus", "late:focus", "keeper:focus"}));

  // The survivors still hear of it after the scene they came from is replaced.
  library.AddSceneText("Menu", R"({"objects": [{"name": "M"}]})");
  ASSERT_TRUE(engine.LoadScene("Menu", &error)) << error;
  Listen(engine.FindByPath("M"), "menu");
  Take();
  engine.SetApplicationFocus(false);
  EXPECT_EQ(Take(), (Steps{"menu:lost", "keeper:lost"}));
}

TEST_F(Focus, AFocusStepMayDestroyAComponentNotYetCalled) {
  engine::SceneObject* first = engine.CreateObject("First");
  engine::SceneObject* second = engine.CreateObject("Second");
  FocusListener* destroyer = Listen(first, "first");
  destroyer->destroysOther = true;
  destroyer->other = second;
  Listen(second, "second");
  engine.Frame(kStep);
  Take();
  engine.SetApplicationFocus(false);
  EXPECT_EQ(Take(), Steps{"first:lost"});
  engine.Frame(kStep);
  EXPECT_EQ(engine.FindByPath("Second"), nullptr);
}

TEST_F(Focus, AskedFromAFrameBeginHookItRunsBeforeThatFramesPhysicsSoAPauseStopsThem) {
  FocusListener* settings = Listen(engine.CreateObject("Settings"), "settings");
  settings->pausesOnLoss = true;
  engine.Frame(kStep);  // scene start
  engine.Frame(0.1f);
  ASSERT_EQ(settings->physicsSteps, 5);
  Take();

  // A long frame would hold five physics steps; paused on the loss, it has none, and its
  // scaled time does not move.
  focusSwitch.requests = {false};
  const double before = engine.GameTime();
  engine.Frame(0.1f);
  EXPECT_EQ(Take(), (Steps{"begin", "settings:lost", "settings:frame"}));
  EXPECT_EQ(settings->physicsSteps, 5);
  EXPECT_EQ(engine.GameTime(), before);
  EXPECT_EQ(engine.DeltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(engine.GetTime().unscaledDeltaTime, 0.1f);

  // Coming back leaves it paused.
  focusSwitch.requests = {true};
  engine.Frame(0.1f);
  EXPECT_EQ(Take(), (Steps{"begin", "settings:focus", "settings:frame"}));
  EXPECT_EQ(engine.GameTime(), before);
}

TEST_F(Focus, AskedLaterInAFrameItRunsAfterTheNextFramesBeginHooksBeforeItsPhysics) {
  class Asker : public engine::Component {
   public:
    void OnFrame() override {
      if (ask) GetEngine().SetApplicationFocus(false);
      ask = false;
    }
    bool ask = false;
  };
  engine::SceneObject* object = engine.CreateObject("Object");
  auto* asker = object->AddComponent<Asker>();
  Listen(object, "listener");
  engine.Frame(kStep);
  Take();

  asker->ask = true;
  engine.Frame(0.02f);
  EXPECT_FALSE(engine.HasApplicationFocus()) << "the value is read at once";
  EXPECT_EQ(Take(), (Steps{"begin", "listener:physics", "listener:frame"}));
  engine.Frame(0.02f);
  EXPECT_EQ(Take(), (Steps{"begin", "listener:lost", "listener:physics", "listener:frame"}));
}

TEST_F(Focus, ALossAndAReturnInOneFrameAreBothHeardInOrder) {
  FocusListener* settings = Listen(engine.CreateObject("Settings"), "settings");
  settings->pausesOnLoss = true;
  engine.Frame(kStep);
  Take();
  focusSwitch.requests = {false, true};
  engine.Frame(0.02f);
  EXPECT_EQ(Take(), (Steps{"begin", "settings:lost", "settings:focus", "settings:frame"}));
  EXPECT_TRUE(engine.HasApplicationFocus());
  EXPECT_EQ(engine.TimeScale(), 0.0f) << "the game paused on the loss stays paused";
}

TEST_F(Focus, AChangeAskedFromAFocusStepFollowsTheWalkItCameFrom) {
  class Bouncer : public engine::Component {
   public:
    void OnApplicationFocus(bool hasFocus) override {
      Journal().push_back(hasFocus ? "bouncer:focus" : "bouncer:lost");
      if (!hasFocus) GetEngine().SetApplicationFocus(true);
    }
  };
  engine::SceneObject* object = engine.CreateObject("Object");
  object->AddComponent<Bouncer>();
  Listen(object, "listener");
  engine.SetApplicationFocus(false);
  EXPECT_EQ(Take(), (Steps{"bouncer:lost", "listener:lost", "bouncer:focus", "listener:focus"}));
  EXPECT_TRUE(engine.HasApplicationFocus());
}

}  // namespace
