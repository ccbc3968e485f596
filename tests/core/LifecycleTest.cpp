// The order of the lifecycle steps, routines and delayed calls, and how scene loads treat them.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/ContentLibrary.h"
#include "tests/core/Recorder.h"
#include "tests/support/AllocationCounter.h"

using testing_support::Journal;
using testing_support::Recorder;

// Registration lets scene text create a Recorder by its type name and fill the two fields; "Ping"
// is the name the tests pass to CallLater.
BACKLINE_COMPONENT(Recorder) {
  type.Field("label", &Recorder::label);
  type.Field("recordFrames", &Recorder::recordFrames);
  type.Operation("Ping", &Recorder::Ping);
}

namespace {

// Keeps its object across scene loads from its creation step on, as a service object does.
class SelfKeeper : public engine::Component {
 public:
  // This runs within the load's own creation pass, so the object changes owner while that pass is
  // still going through the scene's roots.
  void OnCreate() override { GetEngine().MarkSurvivesLoads(Object()); }
};

}  // namespace

// It has no fields to declare, but scene text can only name the type once it is registered. The
// components that tests add with AddComponent need no such entry.
BACKLINE_COMPONENT(SelfKeeper) {}

namespace {

// Sixty of these steps make about one second of scaled time. Where a test must pass a limit it
// runs a frame more, such as 61 for one second, so float rounding cannot decide the result.
constexpr float kStep = 1.0f / 60;

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    // The journal is one static list for the whole process, and the tests compare it whole, so
    // lines from an earlier test must go first.
    Journal().clear();
    engine.SetSceneSource(&library);
  }
  // Loads at once, because it is called between frames; the callers look objects up right after
  // it. A failed ASSERT leaves only this helper, and the test body goes on.
  void Load(const std::string& name, const std::string& text) {
    library.AddSceneText(name, text);
    std::string error;
    ASSERT_TRUE(engine.LoadScene(name, &error)) << error;
  }
  // The path must name a loaded object, since the result is dereferenced without a check.
  Recorder* RecorderOn(const std::string& path) { return engine.FindByPath(path)->FindComponent<Recorder>(); }

  // Members are destroyed in reverse order, so the engine goes first, while the library it was
  // given and the log capture still exist.
  engine::LogCapture log;
  engine::ContentLibrary library;
  engine::Engine engine;
};

// Hidden stands between A and B in file order, so any step it wrongly received would show up as an
// "H:" line in the journal.
const char* kTwoObjects = R"({"objects": [
  {"name": "A", "components": [{"type": "Recorder", "fields": {"label": "A"}}],
   "children": [{"name": "Hidden", "active": false,
                 "components": [{"type": "Recorder", "fields": {"label": "H"}}]}]},
  {"name": "B", "components": [{"type": "Recorder", "fields": {"label": "B"}}]}
]})";

TEST_F(Lifecycle, LoadRunsEveryCreationBeforeAnySceneStartAndSkipsInactiveObjects) {
  Load("Two", kTwoObjects);
  // Creation and activation come as a pair for each object, while the starts wait until both pairs
  // are done. No frame has run yet, so the starts belong to the load itself.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"A:create", "A:activate", "B:create", "B:activate", "A:start",
                                                 "B:start"}));
}

TEST_F(Lifecycle, ObjectInactiveAtLoadIsCreatedOnActivationAndStartsNextFrame) {
  Load("Two", kTwoObjects);
  engine.Frame(kStep);
  Journal().clear();
  engine.FindByPath("A/Hidden")->SetActive(true);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"H:create", "H:activate"}));
  engine.Frame(kStep);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"H:create", "H:activate", "H:start"}));
  // A second activation neither creates nor starts it again.
  Journal().clear();
  engine.FindByPath("A/Hidden")->SetActive(false);
  engine.FindByPath("A/Hidden")->SetActive(true);
  engine.Frame(kStep);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"H:deactivate", "H:activate"}));
}

TEST_F(Lifecycle, DeactivatingAParentDeactivatesItsChildrenAndDisabledComponentsSkipSteps) {
  Load("Two", R"({"objects": [{"name": "P", "components": [{"type": "Recorder", "fields": {"label": "P"}}],
      "children": [{"name": "C", "components": [{"type": "Recorder", "fields": {"label": "C", "recordFrames": true}}]},
                   {"name": "D", "components": [{"type": "Recorder", "enabled": false,
                                                 "fields": {"label": "D", "recordFrames": true}}]}]}]})");
  engine.Frame(kStep);
  // D comes after C in the file, so a per-frame step on the disabled D would have made "D:frame"
  // the last line.
  EXPECT_EQ(Journal().back(), "C:frame");
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "D:start"), 0) << "disabled: no scene start yet";
  Journal().clear();
  engine.FindByPath("P")->SetActive(false);
  EXPECT_FALSE(engine.FindByPath("P/C")->ActiveInHierarchy());
  // C's own flag stays set while its parent is off, which is why activating P alone is enough to
  // bring C back below.
  EXPECT_TRUE(engine.FindByPath("P/C")->ActiveSelf());
  engine.Frame(kStep);
  // The frame in between adds nothing: C records frames, yet no "C:frame" follows its
  // deactivation.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"P:deactivate", "C:deactivate"}));
  Journal().clear();
  engine.FindByPath("P")->SetActive(true);
  // D is still disabled when P comes back, so its activation line comes from this call and follows
  // C's. Its scene start waits for the next frame and runs before that frame's per-frame steps. No
  // "D:create" is expected, so enabling is not what creates a component.
  RecorderOn("P/D")->SetEnabled(true);
  engine.Frame(kStep);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"P:activate", "C:activate", "D:activate", "D:start", "C:frame",
                                                 "D:frame"}));
}

// A component whose routine counts frames and seconds.
class Counter : public engine::Component {
 public:
  int frames = 0;
  int seconds = 0;
  bool finished = false;
  // The loop has no exit of its own; it ends only from outside, by StopRoutine or by deactivation.
  // The count goes up after the wait, so it holds the frames reached since the start and not the
  // start itself.
  engine::Routine CountFrames() {
    while (true) {
      co_await engine::NextFrame();
      ++frames;
    }
  }
  engine::Routine CountSeconds() {
    for (int i = 0; i < 3; ++i) {
      co_await engine::WaitSeconds(1.0f);
      ++seconds;
    }
    // Reached only after the third wait, so a routine stopped early leaves this false.
    finished = true;
  }
};

// A routine that notes the frame at every end of frame it reaches.
class EndOfFrameCounter : public engine::Component {
 public:
  std::vector<std::int64_t> ends;
  engine::Routine NoteEnds() {
    while (true) {
      co_await engine::EndOfFrame();
      // The first Frame of an engine counts as 1, so four frames should give 1, 2, 3, 4 with no
      // gap and no number twice.
      ends.push_back(GetEngine().GetTime().frameCount);
    }
  }
  void OnFrame() override {
    // Clearing the flag afterwards keeps this to a single start. A second loop would note each
    // later frame twice.
    if (startInFrame) StartRoutine("NoteEnds", NoteEnds());
    startInFrame = false;
  }
  bool startInFrame = false;
};

TEST_F(Lifecycle, AnEndOfFrameLoopRunsAtTheEndOfEveryFrameWhereverItStarted) {
  Load("One", R"({"objects": [{"name": "A"}]})");
  auto* between = engine.FindByPath("A")->AddComponent<EndOfFrameCounter>();
  between->StartRoutine("NoteEnds", between->NoteEnds());  // between frames
  // A second component of the same type on the same object has its own list, so the two ways of
  // starting can be compared over the same four frames.
  auto* inFrame = engine.FindByPath("A")->AddComponent<EndOfFrameCounter>();
  inFrame->startInFrame = true;
  for (int i = 0; i < 4; ++i) engine.Frame(kStep);
  EXPECT_EQ(between->ends, (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(inFrame->ends, (std::vector<std::int64_t>{1, 2, 3, 4})) << "started in frame 1's per-frame steps";
}

TEST_F(Lifecycle, DeactivationEndsRoutinesButNotDelayedCalls) {
  Load("One", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"label": "A"}}]}]})");
  engine::SceneObject* a = engine.FindByPath("A");
  auto* counter = a->AddComponent<Counter>();
  counter->StartRoutine("CountFrames", counter->CountFrames());
  // Half a second is about 30 frames. Ten pass while A is active and 30 more while it is inactive,
  // so the call falls due at about frame 30, well after the deactivation.
  RecorderOn("A")->CallLater("Ping", 0.5f);
  for (int i = 0; i < 10; ++i) engine.Frame(kStep);
  EXPECT_EQ(counter->frames, 10);
  a->SetActive(false);
  // An ended routine may still be listed with its finished flag set, or may already be gone;
  // either is accepted. The empty check must come first because front() needs an element.
  EXPECT_TRUE(engine.Routines().empty() || engine.Routines().front().finished);
  for (int i = 0; i < 30; ++i) engine.Frame(kStep);
  EXPECT_EQ(counter->frames, 10) << "the routine ended with its object's deactivation";
  // Being the last line also shows that the ping came after "A:deactivate".
  EXPECT_EQ(Journal().back(), "A:ping") << "the delayed call still ran on the inactive object";
  a->SetActive(true);
  engine.Frame(kStep);
  EXPECT_EQ(counter->frames, 10) << "reactivation does not bring the routine back";
}

TEST_F(Lifecycle, RoutinesWaitOnScaledTimeAndStopThroughTheirHandle) {
  Load("One", R"({"objects": [{"name": "A"}]})");
  auto* counter = engine.FindByPath("A")->AddComponent<Counter>();
  engine::RoutineHandle seconds = counter->StartRoutine("CountSeconds", counter->CountSeconds());
  engine::RoutineHandle frames = counter->StartRoutine("CountFrames", counter->CountFrames());
  // Sixty frames bring the first of the three one-second waits to its end, which leaves two.
  for (int i = 0; i < 60; ++i) engine.Frame(kStep);
  EXPECT_EQ(counter->seconds, 1);
  counter->StopRoutine(frames);
  int framesAtStop = counter->frames;
  engine.SetTimeScale(0);
  // Frames still run at scale 0, ten seconds' worth of them, but they add no scaled time. The
  // stopped frame counter must not move either, although NextFrame does not wait for time.
  for (int i = 0; i < 600; ++i) engine.Frame(kStep);
  EXPECT_EQ(counter->seconds, 1) << "waits stand still at time scale 0";
  EXPECT_EQ(counter->frames, framesAtStop);
  EXPECT_TRUE(engine.IsRoutineRunning(seconds));
  engine.SetTimeScale(1);
  // The two remaining waits need about 120 frames; the last one is spare.
  for (int i = 0; i < 121; ++i) engine.Frame(kStep);
  EXPECT_TRUE(counter->finished);
  EXPECT_FALSE(engine.IsRoutineRunning(seconds));
}

// A zombie restarts its seeking routine every time it comes back: once a routine like it has
// ended, starting it again takes its frame and name from what the engine kept.
TEST_F(Lifecycle, RestartedRoutinesAllocateNothingAndKeepTheirHandles) {
  Load("One", R"({"objects": [{"name": "A"}]})");
  auto* counter = engine.FindByPath("A")->AddComponent<Counter>();
  const char* name = "CountFramesUntilStopped";  // longer than a short string holds in place
  std::vector<engine::RoutineHandle> stopped;
  // Each turn starts a routine, lets it run for a frame, stops it and runs another frame, so no
  // two of these routines overlap.
  auto cycle = [&] {
    engine::RoutineHandle h = counter->StartRoutine(name, counter->CountFrames());
    engine.Frame(kStep);
    counter->StopRoutine(h);
    engine.Frame(kStep);
    stopped.push_back(h);
    return h;
  };
  // The 51 handles pushed below fit in this space, so the vector itself never allocates inside the
  // measured part.
  stopped.reserve(64);
  // This one runs for three seconds. The 51 cycles take 102 frames, about 1.7 seconds, so it must
  // still be running at the end.
  engine::RoutineHandle lasting = counter->StartRoutine("CountSeconds", counter->CountSeconds());
  // One cycle before the count starts takes the first-time allocations out of the measurement.
  cycle();
  const long before = testing_support::AllocationCount();
  for (int i = 0; i < 50; ++i) cycle();
  EXPECT_EQ(testing_support::AllocationCount() - before, 0);
  for (const auto& h : stopped) EXPECT_FALSE(engine.IsRoutineRunning(h));
  EXPECT_TRUE(engine.IsRoutineRunning(lasting)) << "found among the ended ones";
  counter->StopRoutine(stopped.front());  // long gone: nothing happens
  // The old handle must not match a newer routine, so stopping through it leaves this one running.
  EXPECT_TRUE(engine.IsRoutineRunning(lasting));
}

TEST_F(Lifecycle, DelayedCallsAreDroppedWithTheirComponentOrScene) {
  Load("One", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"label": "A"}}]},
                              {"name": "B", "components": [{"type": "Recorder", "fields": {"label": "B"}}]}]})");
  RecorderOn("A")->CallLater("Ping", 0.1f);
  RecorderOn("B")->CallLater("Ping", 0.1f);
  // Only the component is destroyed here, not object A, and that alone must drop its call.
  engine.Destroy(RecorderOn("A"));
  // Twelve frames are about 0.2 seconds, twice the delay, so a call that was still pending would
  // have run.
  for (int i = 0; i < 12; ++i) engine.Frame(kStep);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "A:ping"), 0);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "B:ping"), 1);

  RecorderOn("B")->CallLater("Ping", 0.1f);
  Load("Other", R"({"objects": []})");
  for (int i = 0; i < 12; ++i) engine.Frame(kStep);
  // The one ping is from before the load. The second call was pending when B's scene was replaced,
  // and it never runs.
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "B:ping"), 1);
  EXPECT_TRUE(engine.PendingCalls().empty());
}

TEST_F(Lifecycle, UnknownDelayedOperationIsAnErrorNotACrash) {
  Load("One", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}]}]})");
  RecorderOn("A")->CallLater("NoSuchThing", 0.1f);
  // No frame has run, so the unknown name is reported by CallLater itself and nothing is queued.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "NoSuchThing"));
  EXPECT_TRUE(engine.PendingCalls().empty());
}

TEST_F(Lifecycle, DestroyAtOnceEmptiesHandlesAndAfterADelayWaitsOnScaledTime) {
  Load("One", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"label": "A"}}]},
                              {"name": "B", "components": [{"type": "Recorder", "fields": {"label": "B"}}]}]})");
  engine::Handle<engine::SceneObject> a(engine.FindByPath("A"));
  engine::Handle<Recorder> b(RecorderOn("B"));
  engine.Destroy(a.Get());
  EXPECT_FALSE(a) << "a destroyed object reads as gone at once";
  // The destruction step has run inside Destroy, with no frame needed.
  EXPECT_EQ(Journal().back(), "A:destroy");
  engine.Destroy(&b->Object(), 1.0f);
  engine.SetTimeScale(0);
  // Two seconds of frames at scale 0 must not use up any of the one-second delay.
  for (int i = 0; i < 120; ++i) engine.Frame(kStep);
  EXPECT_TRUE(b) << "a delayed destroy waits on scaled time";
  engine.SetTimeScale(1);
  // One second is about 60 frames; the extra one makes sure the delay has passed. The component's
  // handle empties along with its object.
  for (int i = 0; i < 61; ++i) engine.Frame(kStep);
  EXPECT_FALSE(b);
  EXPECT_EQ(engine.FindByPath("B"), nullptr);
}

TEST_F(Lifecycle, ObjectsMarkedToSurviveLoadsStay) {
  Load("One", R"({"objects": [{"name": "Keeper", "components": [{"type": "Recorder", "fields": {"label": "K"}}]},
                              {"name": "Other", "components": [{"type": "Recorder", "fields": {"label": "O"}}]}]})");
  engine.MarkSurvivesLoads(*engine.FindByPath("Keeper"));
  engine::Handle<engine::SceneObject> other(engine.FindByPath("Other"));
  Journal().clear();
  Load("Two", R"({"objects": [{"name": "New"}]})");
  EXPECT_FALSE(other);
  ASSERT_NE(engine.FindByPath("Keeper"), nullptr);
  // The survivor writes no line at all: it is neither deactivated by the load nor created again.
  // The object left behind is deactivated before it is destroyed.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"O:deactivate", "O:destroy"}));
  EXPECT_EQ(engine.ActiveScene()->Name(), "Two");
}

// An object that leaves the scene for the survivors while the scene wakes takes nobody's
// turn: every root after it is still created, in file order.
TEST_F(Lifecycle, AnObjectKeptFromItsCreationLeavesTheOthersTheirCreation) {
  Load("One", R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder", "fields": {"label": "A"}}]},
    {"name": "Keeper", "components": [{"type": "SelfKeeper"}, {"type": "Recorder", "fields": {"label": "K"}}]},
    {"name": "B", "components": [{"type": "Recorder", "fields": {"label": "B"}}]},
    {"name": "C", "components": [{"type": "Recorder", "fields": {"label": "C"}}]}]})");
  std::vector<std::string> created;
  // The suffix ":create" has 7 characters. The size test comes first because size() is unsigned,
  // and subtracting 7 from a shorter length would wrap round.
  for (const std::string& line : Journal())
    if (line.size() > 7 && line.compare(line.size() - 7, 7, ":create") == 0) created.push_back(line);
  // With the roots A, Keeper, B, C, taking Keeper out at index 1 moves B there. A pass that simply
  // went on to index 2 would miss B.
  EXPECT_EQ(created, (std::vector<std::string>{"A:create", "K:create", "B:create", "C:create"}));
  EXPECT_TRUE(RecorderOn("C")->IsCreated());
  Load("Two", R"({"objects": [{"name": "New"}]})");
  EXPECT_NE(engine.FindByPath("Keeper"), nullptr) << "kept across the load";
}

TEST_F(Lifecycle, LoadRequestedInsideAFrameHappensAtTheStartOfTheNext) {
  Load("One", R"({"objects": [{"name": "A"}]})");
  library.AddSceneText("Two", R"({"objects": [{"name": "B"}]})");
  class Loader : public engine::Component {
   public:
    void OnFrame() override {
      // The flag limits this to one request, made while the frame's steps are running on the scene
      // that is to be replaced.
      if (!asked) GetEngine().LoadScene("Two");
      asked = true;
    }
    bool asked = false;
  };
  engine.FindByPath("A")->AddComponent<Loader>();
  engine.Frame(kStep);
  // The frame that made the request still ends in the old scene; the next one makes the switch.
  EXPECT_EQ(engine.ActiveScene()->Name(), "One");
  engine.Frame(kStep);
  EXPECT_EQ(engine.ActiveScene()->Name(), "Two");
  EXPECT_NE(engine.FindByPath("B"), nullptr);
}

TEST_F(Lifecycle, AsynchronousLoadReportsProgressOverFrames) {
  Load("One", R"({"objects": [{"name": "A"}]})");
  library.AddSceneText("Two", R"({"objects": [{"name": "B"}]})");
  auto op = engine.LoadSceneAsync("Two");
  std::vector<float> progress;
  while (!op->isDone) {
    // The old scene stays active for as long as the operation is not done.
    EXPECT_EQ(engine.ActiveScene()->Name(), "One");
    engine.Frame(kStep);
    progress.push_back(op->progress);
    // The limit turns a load that never finishes into a failure instead of an endless loop.
    ASSERT_LT(progress.size(), 10u);
  }
  EXPECT_GT(progress.size(), 1u);
  // Equal neighbours pass too, so progress may stand still for a frame but may not go back.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(engine.ActiveScene()->Name(), "Two");
}

TEST_F(Lifecycle, FindsObjectsByTagNamePathAndComponentsAcrossTheHierarchy) {
  Load("One", R"({"objects": [
    {"name": "Player", "tag": "Player", "components": [{"type": "Recorder", "fields": {"label": "root"}}],
     "children": [{"name": "Holder", "children": [
        {"name": "Gun", "active": false, "components": [{"type": "Recorder", "fields": {"label": "gun"}}]}]}]},
    {"name": "Off", "tag": "GameController", "active": false}]})");
  engine::SceneObject* holder = engine.FindByPath("Player/Holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(engine.FindWithTag("Player")->Name(), "Player");
  EXPECT_EQ(engine.FindWithTag("GameController"), nullptr) << "tags find active objects only";
  // Unlike the tag search, the name search also finds an inactive object.
  EXPECT_EQ(engine.FindByName("Gun")->Path(), "Player/Holder/Gun");
  // Holder has no Recorder of its own, so this one comes from its parent.
  EXPECT_EQ(holder->FindComponentUpward<Recorder>()->label, "root");
  // The downward search skips inactive objects unless its flag is true, and the only Recorder
  // below Holder is on the inactive Gun.
  EXPECT_EQ(holder->FindComponentDownward<Recorder>(), nullptr);
  EXPECT_EQ(holder->FindComponentDownward<Recorder>(true)->label, "gun");
  std::vector<Recorder*> all;
  engine.FindByPath("Player")->FindComponentsDownward<Recorder>(all, true);
  // The search includes the object it starts from: Player's own Recorder and Gun's make two.
  EXPECT_EQ(all.size(), 2u);
}

}  // namespace

namespace {

// Destroys another object of the same tree from its own destruction step.
class Wrecker : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> victim;
  void OnDestroy() override {
    // The handle reads as null once its object is gone, so a victim that died earlier is skipped.
    if (engine::SceneObject* v = victim.Get()) GetEngine().Destroy(v);
  }
};

TEST_F(Lifecycle, DestructionStepsMayDestroyOtherObjectsOfTheDyingTree) {
  Load("One", R"({"objects": [{"name": "Root", "children": [{"name": "A"}, {"name": "B",
      "components": [{"type": "Recorder", "fields": {"label": "B"}}]}, {"name": "C"}]}]})");
  engine::SceneObject* root = engine.FindByPath("Root");
  auto* wrecker = engine.FindByPath("Root/A")->AddComponent<Wrecker>();
  wrecker->victim = engine::Handle<engine::SceneObject>(engine.FindByPath("Root/C"));
  // B asks for the destruction of Root, which is already being destroyed when B's step runs, while
  // A above picks a sibling that comes later in the same tree.
  engine.FindByPath("Root/B")->AddComponent<Wrecker>()->victim = engine::Handle<engine::SceneObject>(root);
  engine.Destroy(root);
  EXPECT_EQ(engine.FindByPath("Root"), nullptr);
  EXPECT_EQ(Journal().back(), "B:destroy");
  Load("Two", R"({"objects": []})");  // a scene unload runs the same steps
}

}  // namespace

namespace {

// Looks for the object tagged "GameController" from its creation step.
class Seeker : public engine::Component {
 public:
  engine::SceneObject* found = nullptr;
  void OnCreate() override { found = GetEngine().FindWithTag("GameController"); }
};

TEST_F(Lifecycle, CreationStepsFindObjectsLaterInTheFileAndBelowThem) {
  library.AddSceneText("Find", R"({"objects": [
    {"name": "Early", "children": [{"name": "Deep"}]},
    {"name": "Later", "children": [{"name": "Manager", "tag": "GameController"}]}]})");
  std::string error;
  ASSERT_TRUE(engine.LoadScene("Find", &error, [](engine::Scene& scene, std::string&) {
    // Deep comes before Manager in the file, so a search that knew only the objects already
    // created would leave found null.
    scene.FindByPath("Early/Deep")->AddComponent<Seeker>();
    return true;
  })) << error;
  EXPECT_EQ(engine.FindByPath("Early/Deep")->FindComponent<Seeker>()->found, engine.FindByPath("Later/Manager"));
}

}  // namespace
