// The navigation mesh of a scene's static geometry, and agents walking it: arrival with
// path pending and remaining distance frame by frame, updatePosition, Warp, disabling,
// pausing, avoidance (two agents crossing, crowds converging or chasing one point) and
// unreachable destinations.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Geometry.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWalkable.h"
#include "engine/nav/NavigationService.h"

namespace {

using engine::NavAgent;
using engine::SceneObject;
using engine::Vec3;

constexpr float kStep = 1.0f / 60;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A solid box, as a collider would give it to the mesh.
class TestBox : public engine::Component, public engine::StaticGeometry {
 public:
  Vec3 size{1.0f};
  void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override {
    engine::AppendBoxTriangles(Object(), Vec3(0.0f), size, vertices, indices);
  }
};

// Geometry with an index past its vertices.
class BrokenGeometry : public engine::Component, public engine::StaticGeometry {
 public:
  void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override {
    int base = static_cast<int>(vertices.size());
    vertices.push_back({0, 0, 0});
    indices.insert(indices.end(), {base, base, base + 7});
  }
};
BACKLINE_COMPONENT(BrokenGeometry) {}

// Scenes built by code, so that loading them goes through the engine's scene load.
class CodeScenes final : public engine::SceneSource {
 public:
  std::function<void(engine::Scene&)> build;
  bool HasScene(std::string_view name) const override { return name == "Arena"; }
  bool Build(engine::Engine&, engine::Scene& scene, std::string&) override {
    build(scene);
    return true;
  }
};

float Flat(const Vec3& a, const Vec3& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

class Nav : public ::testing::Test {
 protected:
  Nav() {
    engine.SetService<engine::NavigationService>(&nav);
    engine.AddSystem(&nav);
    engine.SetSceneSource(&scenes);
  }

  // Loads a scene with a static floor of 30 x 40 m whose top is at y = 0, and whatever
  // `more` adds.
  void Load(const std::function<void()>& more = {}, bool staticFloor = true) {
    scenes.build = [&, more, staticFloor](engine::Scene& s) {
      scene = &s;
      Box("Floor", {0, -0.5f, 0}, {30, 1, 40}, staticFloor);
      if (more) more();
    };
    ASSERT_TRUE(engine.LoadScene("Arena"));
  }
  SceneObject* Box(const char* name, const Vec3& at, const Vec3& size, bool isStatic) {
    SceneObject* o = engine.CreateObject(name, nullptr, scene, false);
    o->SetPosition(at);
    o->SetStatic(isStatic);
    o->AddComponent<TestBox>()->size = size;
    return o;
  }
  NavAgent* Agent(const char* name, const Vec3& at) {
    SceneObject* o = engine.CreateObject(name, nullptr, scene, false);
    o->SetPosition(at);
    return o->AddComponent<NavAgent>();
  }
  // Runs frames until `done` holds or `seconds` have passed; true when it held.
  bool RunUntil(float seconds, const std::function<bool()>& done) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kStep)); i < n; ++i) {
      engine.Frame(kStep);
      if (done()) return true;
    }
    return false;
  }
  void Run(float seconds) {
    RunUntil(seconds, [] { return false; });
  }

  engine::NavigationService nav;  // outlives the engine
  CodeScenes scenes;
  engine::Engine engine;
  engine::Scene* scene = nullptr;
};

TEST_F(Nav, TheMeshIsMadeOfStaticAndWalkableObjectsOnly) {
  struct Case {
    const char* what;
    bool staticFloor, walkableArea, staticWall, expectMesh, expectDetour;
  };
  const Case cases[] = {
      {"static floor, static wall", true, false, true, true, true},
      {"static floor, wall not static", true, false, false, true, false},
      {"floor not static, walkable area, static wall", false, true, true, true, true},
      {"nothing static", false, false, false, false, false},
  };
  engine::LogCapture quiet;  // the scene without a mesh says so
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavAgent* agent = nullptr;
    Load(
        [&] {
          // A wall 8 m long across the straight way from the agent to its destination.
          Box("Wall", {0, 1, 0}, {1, 2, 8}, c.staticWall);
          if (c.walkableArea) {
            SceneObject* area = engine.CreateObject("Area", nullptr, scene, false);
            area->AddComponent<engine::NavWalkable>()->size = {30, 0, 40};
          }
          agent = Agent("Walker", {-5, 0, 0});
        },
        c.staticFloor);
    EXPECT_EQ(nav.HasMesh(), c.expectMesh);
    EXPECT_EQ(agent->IsOnNavMesh(), c.expectMesh);
    EXPECT_EQ(agent->SetDestination({5, 0, 0}), c.expectMesh);
    engine.Frame(kStep);
    if (!c.expectMesh) continue;
    ASSERT_TRUE(agent->HasPath());
    const float straight = glm::distance(agent->SimulatedPosition(), agent->Destination());
    if (c.expectDetour)
      EXPECT_GT(agent->RemainingDistance(), straight + 2);  // round the wall's ends at z = +-4
    else
      EXPECT_NEAR(agent->RemainingDistance(), straight, 1e-3f);
  }
}

TEST_F(Nav, AnAgentReachesItsDestinationWithPendingAndRemainingAsDocumented) {
  NavAgent* agent = nullptr;
  Load([&] { agent = Agent("Walker", {-5, 0, 0}); });
  const Vec3 goal{5, 0, 0};
  SceneObject& walker = agent->Object();

  // Before the first update the path is pending: no path yet, the distance unknown.
  ASSERT_TRUE(agent->SetDestination(goal));
  EXPECT_TRUE(agent->PathPending());
  EXPECT_FALSE(agent->HasPath());
  EXPECT_EQ(agent->RemainingDistance(), kInfinity);

  // The next update plans it and takes the first step.
  engine.Frame(kStep);
  EXPECT_FALSE(agent->PathPending());
  EXPECT_TRUE(agent->HasPath());
  EXPECT_FALSE(agent->PathPartial());
  EXPECT_NEAR(agent->RemainingDistance(), glm::distance(walker.Position(), goal), 1e-3f);
  EXPECT_GT(agent->RemainingDistance(), 9.9f);
  EXPECT_LT(agent->RemainingDistance(), 10.0f);
  EXPECT_EQ(walker.Position(), agent->SimulatedPosition());
  // It turns from +z towards its way (+x) at no more than angularSpeed.
  EXPECT_GT(engine::AngleDegrees(walker.Rotation(), engine::kIdentityRotation), 0.0f);
  EXPECT_LE(engine::AngleDegrees(walker.Rotation(), engine::kIdentityRotation),
            agent->angularSpeed * kStep + 1e-3f);

  // On the way the remaining distance only shrinks.
  float last = agent->RemainingDistance();
  bool shrinking = true;
  const bool arrived = RunUntil(6, [&] {
    const float now = agent->RemainingDistance();
    shrinking = shrinking && now <= last + 1e-4f;
    last = now;
    return glm::length(agent->Velocity()) < 1e-3f;
  });
  ASSERT_TRUE(arrived);
  EXPECT_TRUE(shrinking);
  EXPECT_LE(agent->RemainingDistance(), 0.06f);
  EXPECT_LT(Flat(walker.Position(), goal), 0.06f);
  EXPECT_TRUE(agent->HasPath());
  EXPECT_FALSE(agent->PathPending());
  EXPECT_GT(walker.Forward().x, 0.99f);

  // A stopping distance stops it that far from the end of its path.
  agent->stoppingDistance = 2;
  ASSERT_TRUE(agent->SetDestination({-5, 0, 0}));
  ASSERT_TRUE(RunUntil(6, [&] { return glm::length(agent->Velocity()) < 1e-3f; }));
  EXPECT_NEAR(agent->RemainingDistance(), 2, 0.1f);
}

// The zombie's pattern: in a physics step, a destination counts as reached when no path is
// pending and the remaining distance is small; then the next one is set.
class Seeker : public engine::Component {
 public:
  NavAgent* agent = nullptr;
  Vec3 next{0, 0, 0};
  float reachedWithin = 1;
  bool switched = false;
  float distanceAtSwitch = 0;
  int framesSinceSwitch = -1;
  bool pendingInFrameOfSwitch = false;
  float remainingAtNextStep = -1;
  bool aStepSawPending = false;
  void OnPhysicsStep() override {
    aStepSawPending = aStepSawPending || agent->PathPending();
    if (switched && remainingAtNextStep < 0) remainingAtNextStep = agent->RemainingDistance();
    if (!switched && !agent->PathPending() && agent->RemainingDistance() <= reachedWithin) {
      distanceAtSwitch = glm::distance(agent->SimulatedPosition(), agent->Destination());
      agent->SetDestination(next);
      switched = true;
      framesSinceSwitch = 0;
    }
  }
  void OnFrame() override {
    if (framesSinceSwitch == 0) pendingInFrameOfSwitch = agent->PathPending();
    if (framesSinceSwitch >= 0) ++framesSinceSwitch;
  }
};

TEST_F(Nav, ADestinationSetInAPhysicsStepIsPlannedBeforeTheNextOne) {
  NavAgent* agent = nullptr;
  Seeker* seeker = nullptr;
  Load([&] {
    agent = Agent("Walker", {-5, 0, 0});
    seeker = agent->Object().AddComponent<Seeker>();
    seeker->agent = agent;
    seeker->next = {-5, 0, 10};
  });
  agent->autoBraking = false;
  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));  // as on activation, between frames
  ASSERT_TRUE(RunUntil(6, [&] { return seeker->remainingAtNextStep >= 0; }));
  // Not reached before the agent came near it; the new path pending in that frame's
  // step, planned by the next physics step, and no physics step ever saw a path pending.
  EXPECT_LE(seeker->distanceAtSwitch, seeker->reachedWithin + 1e-3f);
  EXPECT_GT(seeker->distanceAtSwitch, 0.5f);
  EXPECT_TRUE(seeker->pendingInFrameOfSwitch);
  EXPECT_FALSE(seeker->aStepSawPending);
  EXPECT_GT(seeker->remainingAtNextStep, 12);  // about sqrt(9^2 + 10^2)
  EXPECT_LT(seeker->remainingAtNextStep, 14.2f);
}

TEST_F(Nav, WithUpdatePositionOffTheObjectStaysWhileTheAgentMovesOn) {
  NavAgent* agent = nullptr;
  Load([&] { agent = Agent("Walker", {-5, 0, 0}); });
  SceneObject& walker = agent->Object();
  ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
  Run(0.5f);
  agent->updatePosition = false;
  engine.Frame(kStep);
  const Vec3 stood = walker.Position();
  const float remaining = agent->RemainingDistance();
  Run(1);
  EXPECT_EQ(walker.Position(), stood);
  EXPECT_GT(glm::length(agent->Velocity()), 2.0f);
  EXPECT_GT(Flat(agent->SimulatedPosition(), stood), 2.0f);
  EXPECT_LT(agent->RemainingDistance(), remaining - 2);

  // Switched on again, the agent goes on from where its object stands: the object does not jump.
  agent->updatePosition = true;
  engine.Frame(kStep);
  EXPECT_LT(Flat(walker.Position(), stood), agent->speed * kStep + 1e-3f);
  EXPECT_EQ(walker.Position(), agent->SimulatedPosition());
  EXPECT_FALSE(agent->PathPending());
  EXPECT_NEAR(agent->RemainingDistance(), Flat(walker.Position(), {8, 0, 0}), 1e-2f);
  ASSERT_TRUE(RunUntil(6, [&] { return agent->RemainingDistance() < 0.06f; }));
}

TEST_F(Nav, WarpMovesAgentAndObjectAndPlansAgainFromThere) {
  NavAgent* agent = nullptr;
  Load([&] { agent = Agent("Walker", {-5, 0, 0}); });
  SceneObject& walker = agent->Object();
  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
  Run(0.5f);

  ASSERT_TRUE(agent->Warp({0, 1.5f, 8}));  // above the floor: snaps down onto it
  EXPECT_NEAR(walker.Position().x, 0, 1e-4f);
  EXPECT_NEAR(walker.Position().y, 0, 0.15f);
  EXPECT_NEAR(walker.Position().z, 8, 1e-4f);
  EXPECT_EQ(agent->Velocity(), Vec3(0.0f));
  EXPECT_TRUE(agent->PathPending());
  engine.Frame(kStep);
  EXPECT_FALSE(agent->PathPending());
  EXPECT_NEAR(agent->RemainingDistance(), Flat(walker.Position(), {5, 0, 0}), 1e-2f);
  EXPECT_NEAR(Flat(walker.Position(), {0, 0, 8}), 0, 0.01f);

  // Nowhere near the mesh: nothing changes.
  const Vec3 before = walker.Position();
  EXPECT_FALSE(agent->Warp({100, 0, 100}));
  EXPECT_EQ(walker.Position(), before);
  EXPECT_FALSE(agent->PathPending());
}

TEST_F(Nav, ADisabledAgentLeavesTheCrowdAndComesBackWhereItsObjectStands) {
  NavAgent* agent = nullptr;
  Load([&] { agent = Agent("Walker", {-5, 0, 0}); });
  SceneObject& walker = agent->Object();
  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
  Run(0.5f);

  agent->SetEnabled(false);
  EXPECT_FALSE(agent->IsOnNavMesh());
  EXPECT_FALSE(agent->HasPath());
  EXPECT_EQ(agent->Velocity(), Vec3(0.0f));
  EXPECT_EQ(nav.CrowdSize(), 0);
  const Vec3 fell = walker.Position();
  Run(1);
  EXPECT_EQ(walker.Position(), fell);
  {
    engine::LogCapture log;
    EXPECT_FALSE(agent->SetDestination({5, 0, 0}));
    EXPECT_FALSE(agent->SetDestination({5, 0, 0}));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "disabled agent"), 1);
  }

  walker.SetPosition({0, 0, 10});  // moved while disabled, as a zombie returned to its spawn point
  agent->SetEnabled(true);
  EXPECT_TRUE(agent->IsOnNavMesh());
  EXPECT_LT(Flat(agent->SimulatedPosition(), {0, 0, 10}), 1e-4f);
  EXPECT_FALSE(agent->HasPath());
  ASSERT_TRUE(agent->SetDestination({5, 0, 10}));
  ASSERT_TRUE(RunUntil(4, [&] { return agent->RemainingDistance() < 0.06f; }));
  EXPECT_LT(Flat(walker.Position(), {5, 0, 10}), 0.06f);
}

TEST_F(Nav, NothingMovesWhileTheTimeScaleIsZero) {
  NavAgent* agent = nullptr;
  Load([&] { agent = Agent("Walker", {-5, 0, 0}); });
  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
  Run(0.5f);
  const Vec3 at = agent->Object().Position();
  const Vec3 velocity = agent->Velocity();
  engine.SetTimeScale(0);
  ASSERT_TRUE(agent->SetDestination({5, 0, 5}));
  Run(1);
  EXPECT_EQ(agent->Object().Position(), at);
  EXPECT_EQ(agent->Velocity(), velocity);
  EXPECT_FALSE(agent->PathPending());  // planned all the same
  EXPECT_NEAR(agent->RemainingDistance(), Flat(at, {5, 0, 5}), 1e-2f);
  engine.SetTimeScale(1);
  engine.Frame(kStep);
  EXPECT_GT(Flat(agent->Object().Position(), at), 0.0f);
}

TEST_F(Nav, AgentsCrossingKeepApart) {
  NavAgent* a = nullptr;
  NavAgent* b = nullptr;
  Load([&] {
    a = Agent("A", {-4, 0, 0});
    b = Agent("B", {4, 0, 0});
  });
  ASSERT_TRUE(a->SetDestination({4, 0, 0}));
  ASSERT_TRUE(b->SetDestination({-4, 0, 0}));
  float closest = kInfinity;
  const bool bothArrived = RunUntil(8, [&] {
    closest = std::min(closest, Flat(a->Object().Position(), b->Object().Position()));
    return a->RemainingDistance() < 0.06f && b->RemainingDistance() < 0.06f;
  });
  EXPECT_TRUE(bothArrived);
  EXPECT_GE(closest, 0.9f * (a->radius + b->radius));  // their straight paths run through each other
}

// The closest two agents of a crowd ever came, as a share of their radii added up.
float ClosestShare(const std::vector<NavAgent*>& agents) {
  float closest = kInfinity;
  for (size_t i = 0; i < agents.size(); ++i)
    for (size_t j = i + 1; j < agents.size(); ++j)
      closest = std::min(closest, Flat(agents[i]->Object().Position(), agents[j]->Object().Position()) /
                                      (agents[i]->radius + agents[j]->radius));
  return closest;
}

TEST_F(Nav, AgentsConvergingOnOnePointDoNotPileUp) {
  std::vector<NavAgent*> agents;
  Load([&] {
    for (int i = 0; i < 30; ++i) {
      const float a = 2 * engine::kPi * static_cast<float>(i) / 30;
      agents.push_back(Agent("Zombie", {10 * std::cos(a), 0, 10 * std::sin(a)}));
    }
  });
  for (NavAgent* a : agents) ASSERT_TRUE(a->SetDestination({0, 0, 0}));
  float closest = kInfinity;
  RunUntil(10, [&] {
    closest = std::min(closest, ClosestShare(agents));
    return false;
  });
  EXPECT_GE(closest, 0.75f);  // a quarter of overlap at most, and never on top of each other
  // They gather round it: 30 agents of radius 0.4 fill a disc of about 2.5 m.
  float nearest = kInfinity, farthest = 0;
  for (NavAgent* a : agents) {
    nearest = std::min(nearest, Flat(a->Object().Position(), {0, 0, 0}));
    farthest = std::max(farthest, Flat(a->Object().Position(), {0, 0, 0}));
  }
  EXPECT_LT(nearest, 1.0f);
  EXPECT_LT(farthest, 4.5f);
}

TEST_F(Nav, ACrowdChasingAMovingPointKeepsApart) {
  std::vector<NavAgent*> agents;
  Load([&] {
    for (int i = 0; i < 40; ++i)
      agents.push_back(Agent("Zombie", {-13.0f + 1.3f * static_cast<float>(i % 20), 0,
                                        -18.0f + 1.3f * static_cast<float>(i / 20)}));
  });
  // The point walks a circle of 8 m at about 2 m/s; every agent is sent after it each frame.
  float angle = 0;
  auto target = [&] { return Vec3(8 * std::cos(angle), 0, 8 * std::sin(angle)); };
  auto chase = [&] {
    angle += 0.004f;
    for (NavAgent* a : agents) a->SetDestination(target());
    engine.Frame(kStep);
  };
  for (int i = 0; i < 300; ++i) chase();  // they gather round it
  float closest = kInfinity;
  for (int i = 0; i < 600; ++i) {
    chase();
    closest = std::min(closest, ClosestShare(agents));
  }
  EXPECT_GE(closest, 0.75f);
  float mean = 0;
  for (NavAgent* a : agents)
    mean += Flat(a->Object().Position(), target()) / static_cast<float>(agents.size());
  EXPECT_LT(mean, 6.0f) << "the crowd keeps up with the point";
}

TEST_F(Nav, AnUnreachableDestinationLeadsToTheNearestReachablePoint) {
  NavAgent* agent = nullptr;
  Load([&] {
    Box("Island", {20, -0.5f, 0}, {6, 1, 6}, true);  // 2 m beyond the floor's edge at x = 15
    agent = Agent("Walker", {5, 0, 0});
  });
  ASSERT_TRUE(agent->SetDestination({20, 0, 0}));
  EXPECT_NEAR(agent->Destination().x, 20, 1e-3f);
  ASSERT_TRUE(RunUntil(5, [&] { return agent->HasPath() && agent->RemainingDistance() < 0.06f; }));
  EXPECT_TRUE(agent->PathPartial());
  EXPECT_NEAR(agent->Object().Position().x, 15 - nav.settings.agentRadius, 0.25f);
  EXPECT_NEAR(agent->Object().Position().z, 0, 0.25f);

  // No mesh within the search box: refused, the destination stays.
  EXPECT_FALSE(agent->SetDestination({60, 0, 60}));
  EXPECT_FALSE(agent->PathPending());
  EXPECT_NEAR(agent->Destination().x, 20, 1e-3f);
}

TEST_F(Nav, BrokenInputIsReportedAndLeftOut) {
  {
    engine::LogCapture log;
    Load([&] {
      SceneObject* junk = engine.CreateObject("Junk", nullptr, scene, false);
      junk->SetStatic(true);
      junk->AddComponent<BrokenGeometry>();
      SceneObject* area = engine.CreateObject("Flat", nullptr, scene, false);
      area->AddComponent<engine::NavWalkable>()->size = {-1, 0, 4};
    });
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "BrokenGeometry on Junk gives triangle index 7 out of range"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "NavWalkable on Flat: size must be above 0"));
    EXPECT_TRUE(nav.HasMesh());  // from the floor
  }
  {
    engine::LogCapture log;
    nav.settings.cellSize = 0;
    EXPECT_FALSE(nav.Rebuild(engine));
    EXPECT_FALSE(nav.HasMesh());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "NavSettings.cellSize must be above 0 (is 0)"));
    EXPECT_NE(nav.LastBuildError().find("cellSize"), std::string::npos);
  }
  {
    engine::LogCapture log;
    EXPECT_FALSE(nav.BuildFromTriangles({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "index 2 at 2 out of range"));
  }
}

TEST(NavWithoutService, AnAgentSaysSoOnceAndStandsStill) {
  engine::LogCapture log;
  engine::Engine engine;
  SceneObject* o = engine.CreateObject("Walker");
  NavAgent* agent = o->AddComponent<NavAgent>();
  EXPECT_FALSE(agent->SetDestination({1, 0, 0}));
  EXPECT_FALSE(agent->Warp({1, 0, 0}));
  engine.Frame(kStep);
  EXPECT_EQ(o->Position(), Vec3(0.0f));
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "NavAgent on Walker: no NavigationService is installed"), 1);
}

}  // namespace
