// The clock, the physics step, the random ranges and weak handles.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"

namespace {

// Checks the engine's basic pieces one at a time: the clock, random draws, weak handles and
// transforms. StepCounter counts the physics and frame steps it is given and keeps the delta time
// seen in its last physics step; the clock tests compare these counts with the scaled time that
// passed. The random tests need no engine, and the handle and transform tests read their results
// directly without running a frame.
class StepCounter : public engine::Component {
 public:
  int physicsSteps = 0;
  int frames = 0;
  float lastPhysicsDelta = 0;
  void OnPhysicsStep() override {
    ++physicsSteps;
    lastPhysicsDelta = GetEngine().DeltaTime();
  }
  void OnFrame() override { ++frames; }
};

TEST(Clock, PhysicsStepsFollowScaledTimeAndStopAtTimeScaleZero) {
  engine::Engine engine;
  auto* counter = engine.CreateObject("C")->AddComponent<StepCounter>();
  // A frame of zero length gets the start over without adding any time to the clock.
  engine.Frame(0.0f);  // scene start
  struct Case {
    float scale;
    float frameStep;
    int frames;
    int expectedSteps;
  };
  // 1 s at scale 1 is 50 steps whatever the frame rate; half speed halves them; 0 stops them.
  const Case cases[] = {{1, 1.0f / 60, 60, 50}, {1, 1.0f / 30, 30, 50}, {1, 0.1f, 10, 50},
                        {0.5f, 1.0f / 60, 60, 25}, {0, 1.0f / 60, 600, 0}};
  for (const Case& c : cases) {
    engine.SetTimeScale(c.scale);
    // One engine runs through all cases, so counts and time are compared as differences from the
    // start of each case.
    int before = counter->physicsSteps;
    int framesBefore = counter->frames;
    double timeBefore = engine.GameTime();
    for (int i = 0; i < c.frames; ++i) engine.Frame(c.frameStep);
    // One step of slack allows for time left over from the case before and for rounding: sixty
    // frames of 1/60 s may add up to a hair under one second and give 49 steps.
    EXPECT_NEAR(counter->physicsSteps - before, c.expectedSteps, 1) << "scale " << c.scale << " step " << c.frameStep;
    EXPECT_EQ(counter->frames - framesBefore, c.frames) << "frames go on at every scale";
    EXPECT_NEAR(engine.GameTime() - timeBefore, c.scale * c.frameStep * c.frames, 1e-4);
  }
  // Inside a physics step DeltaTime is the fixed step, not the length of the frame around it.
  EXPECT_FLOAT_EQ(counter->lastPhysicsDelta, engine::Time::kPhysicsStep);
  // The cases add 1 + 1 + 1 + 0.5 + 0 = 3.5 s of scaled time against 14 s of unscaled time.
  EXPECT_GT(engine.GetTime().unscaledTime, engine.GameTime());
}

TEST(Clock, SeveralPhysicsStepsRunInOneLongFrame) {
  engine::Engine engine;
  auto* counter = engine.CreateObject("C")->AddComponent<StepCounter>();
  engine.Frame(0.0f);
  engine.Frame(0.1f);
  // At 50 steps a second a step lasts 0.02 s, so a frame of 0.1 s holds five.
  EXPECT_EQ(counter->physicsSteps, 5);
  EXPECT_EQ(engine.GetTime().frameCount, 2);
}

TEST(RandomRanges, BothEndsOfTheFloatRangeAndOnlyTheLowEndOfTheIntegerRange) {
  // The float mapping reaches both ends exactly; a draw lands on each with odds of 2^-24.
  EXPECT_EQ(engine::Random::UnitFromBits(0u), 0.0f);
  EXPECT_EQ(engine::Random::UnitFromBits(0xFFFFFFFFu), 1.0f);
  // The top 24 bits here are 0xFFFFFE, one below the largest, so the end value 1 is not reached
  // early.
  EXPECT_LT(engine::Random::UnitFromBits(0xFFFFFEFFu), 1.0f);
  engine::Random random(7);
  for (int i = 0; i < 100'000; ++i) {
    float f = random.Range(-2.0f, 3.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 3.0f);
  }
  bool sawMin = false, sawMax = false, sawOutside = false;
  for (int i = 0; i < 10'000; ++i) {
    // Integer arguments pick the overload that leaves out the maximum, so 3 to 6 can come up. Over
    // 10,000 draws, missing one of four values is practically impossible.
    int n = random.Range(3, 7);
    sawMin |= n == 3;
    sawMax |= n == 6;
    sawOutside |= n >= 7 || n < 3;
  }
  EXPECT_TRUE(sawMin);
  EXPECT_TRUE(sawMax);
  EXPECT_FALSE(sawOutside) << "the integer maximum is excluded";
  EXPECT_EQ(random.Range(5, 5), 5) << "an empty integer range gives its minimum";
}

TEST(RandomRanges, SameSeedSameDraws) {
  engine::Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    int x = a.Range(0, 1000);
    EXPECT_EQ(x, b.Range(0, 1000));
    // Two generators may agree on a single draw by chance, so one difference anywhere in the
    // hundred is enough.
    differs |= x != c.Range(0, 1000);
  }
  EXPECT_TRUE(differs);
}

TEST(RandomRanges, ADerivedGeneratorRepeatsPerKeyAndLeavesItsParentAlone) {
  // The twin has the same seed and derives nothing. If Derived took a draw from its parent, the
  // comparison of their next draws below would be out of step.
  engine::Random parent(7), twin(7);
  engine::Random a = parent.Derived("Zombies/Default (1)/Model", "ZombieAudio");
  engine::Random again = parent.Derived("Zombies/Default (1)/Model", "ZombieAudio");
  engine::Random other = parent.Derived("Zombies/Default (2)/Model", "ZombieAudio");
  bool differs = false;
  for (int i = 0; i < 50; ++i) {
    const int x = a.Range(0, 1000);
    EXPECT_EQ(x, again.Range(0, 1000));
    differs |= x != other.Range(0, 1000);
  }
  EXPECT_TRUE(differs) << "another key draws differently";
  EXPECT_EQ(parent.Range(0, 1000), twin.Range(0, 1000)) << "deriving draws nothing from the parent";
  // The same key under different parent seeds must also differ; the wide range makes a chance
  // match unlikely.
  EXPECT_NE(engine::Random(8).Derived("k").Range(0, 1000000), engine::Random(7).Derived("k").Range(0, 1000000));
}

TEST(Handles, ReadAsGoneOnceTheTargetIsFreedEvenWhenItsSlotIsReused) {
  engine::Engine engine;
  engine::SceneObject* first = engine.CreateObject("First");
  engine::Handle<engine::SceneObject> handle(first);
  auto* component = first->AddComponent<StepCounter>();
  engine::Handle<StepCounter> componentHandle(component);
  engine.Destroy(first);
  // Destroying outside a frame takes effect at once, for the object and for the component it
  // owned.
  EXPECT_FALSE(handle);
  EXPECT_FALSE(componentHandle);
  engine::SceneObject* second = engine.CreateObject("Second");  // may take the freed slot
  // If the new object took the old slot, a handle that compared the slot alone would now point at
  // Second.
  EXPECT_FALSE(handle);
  EXPECT_EQ(engine::Handle<engine::SceneObject>(second).Get(), second);
}

TEST(Transforms, WorldPoseFollowsParentsAndSurvivesReparenting) {
  engine::Engine engine;
  engine::SceneObject* parent = engine.CreateObject("Parent");
  engine::SceneObject* child = engine.CreateObject("Child", parent);
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalRotation(engine::EulerDegrees(0, 90, 0));
  child->SetLocalPosition({0, 0, 1});
  // +z of a parent turned 90 degrees about y points along world +x.
  EXPECT_NEAR(child->Position().x, 11, 1e-5);
  EXPECT_NEAR(child->Position().z, 0, 1e-5);
  EXPECT_NEAR(child->Forward().x, 1, 1e-5);
  // The second argument asks for the world pose to be kept, so the local position has to change
  // from (0, 0, 1) to (11, 0, 0).
  child->SetParent(nullptr, true);
  EXPECT_NEAR(child->Position().x, 11, 1e-5);
  EXPECT_NEAR(child->Forward().x, 1, 1e-5);
  // The yaw of 200 must come back as 200 and not as the equal angle -160.
  engine::Vec3 e = engine::ToEulerDegrees(engine::EulerDegrees(30, 200, 10));
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 200, 1e-3);
  EXPECT_NEAR(e.z, 10, 1e-3);
  engine::Quat look = engine::LookRotation({1, 0, 0});
  EXPECT_NEAR((look * engine::kForward).x, 1, 1e-5);
}

}  // namespace
