// Navigation: building an arena's mesh, and one frame of a crowd of agents that re-target
// a moving point every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Geometry.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWalkable.h"
#include "engine/nav/NavigationService.h"

namespace {

using engine::Vec3;

// A plain box whose only role is to hand its triangles to navigation through StaticGeometry, so no
// collider or physics world is needed here.
class Block : public engine::Component, public engine::StaticGeometry {
 public:
  Vec3 size{1.0f};
  void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override {
    engine::AppendBoxTriangles(Object(), Vec3(0.0f), size, vertices, indices);
  }
};

// Size holds full extents and the position is the box's centre: a floor one metre thick set at y
// -0.5 has its top at y 0, where the agents stand.
void AddBlock(engine::Engine& engine, const Vec3& at, const Vec3& size) {
  engine::SceneObject* o = engine.CreateObject("Block");
  o->SetPosition(at);
  o->SetStatic(true);
  o->AddComponent<Block>()->size = size;
}

// A 30 x 40 m arena: floor, walls round it, crates and pillars.
void BuildArena(engine::Engine& engine) {
  AddBlock(engine, {0, -0.5f, 0}, {30, 1, 40});
  // The side walls are 42 m long, not 40, so they also close the corners beside the end walls,
  // whose outer faces lie at z -21 and 21.
  AddBlock(engine, {-15.5f, 1.5f, 0}, {1, 3, 42});
  AddBlock(engine, {15.5f, 1.5f, 0}, {1, 3, 42});
  AddBlock(engine, {0, 1.5f, -20.5f}, {30, 3, 1});
  AddBlock(engine, {0, 1.5f, 20.5f}, {30, 3, 1});
  const Vec3 crates[] = {{-8, 0.75f, -10}, {7, 0.75f, -12}, {-6, 0.75f, 6},
                         {9, 0.75f, 4},    {0, 0.75f, 14},  {-11, 0.75f, 15}};
  for (const Vec3& c : crates) AddBlock(engine, c, {2, 1.5f, 2});
  AddBlock(engine, {-3, 2, -4}, {1, 4, 1});
  AddBlock(engine, {4, 2, 9}, {1, 4, 1});
  AddBlock(engine, {12, 0.2f, -3}, {3, 0.4f, 3});  // a step agents climb
}

void BM_NavMeshBuild(benchmark::State& state) {
  engine::NavigationService nav;
  engine::Engine engine;
  BuildArena(engine);
  for (auto _ : state) {
    bool built = nav.Rebuild(engine);
    benchmark::DoNotOptimize(built);
  }
  state.counters["polygons"] = nav.PolygonCount();
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

void BM_NavAgents(benchmark::State& state) {
  // Declared before the engine so that it is destroyed after it: the engine holds a pointer to
  // this service.
  engine::NavigationService nav;
  engine::Engine engine;
  engine.SetService<engine::NavigationService>(&nav);
  engine.AddSystem(&nav);
  BuildArena(engine);
  nav.Rebuild(engine);
  const int count = static_cast<int>(state.range(0));
  std::vector<engine::NavAgent*> agents;
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* o = engine.CreateObject("Zombie");
    // Rows of twenty, 1.3 m apart, starting near one corner: agent 45 stands at x -6.5, z -15.4.
    o->SetPosition(
        {-13.0f + 1.3f * static_cast<float>(i % 20), 0, -18.0f + 1.3f * static_cast<float>(i / 20)});
    agents.push_back(o->AddComponent<engine::NavAgent>());
  }
  float angle = 0;
  auto frame = [&] {
    // 0.004 rad on an 8 m radius is 0.032 m a frame, or 1.92 m/s at 60 frames a second.
    angle += 0.004f;  // the target walks a circle of 8 m at about 2 m/s
    const Vec3 target{8 * std::cos(angle), 0, 8 * std::sin(angle)};
    for (engine::NavAgent* a : agents) a->SetDestination(target);
    engine.Frame(1.0f / 60);
  };
  // Five simulated seconds, left out of the timing.
  for (int i = 0; i < 300; ++i) frame();  // the crowd has gathered round the target
  for (auto _ : state) frame();
  state.counters["inCrowd"] = nav.CrowdSize();
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NavAgents)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
