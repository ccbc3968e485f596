// Rays against the hit zones of a full arena of zombies, and the cost of keeping those
// zones on their moving zombies.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using engine::Vec3;

// An arena of about 30 × 40 m: a floor, four walls and `zombies` zombies, each a head
// sphere and a body capsule on "Hitbox" below a root.
struct Arena {
  explicit Arena(int zombies) {
    engine.SetService<engine::PhysicsWorld>(&physics);
    engine.AddSystem(&physics);
    auto wall = [&](const char* name, const Vec3& position, const Vec3& size) {
      engine::SceneObject* o = engine.CreateObject(name);
      o->SetStatic(true);
      o->SetPosition(position);
      o->AddComponent<engine::BoxCollider>()->size = size;
    };
    wall("Floor", {0, -0.5f, 20}, {30, 1, 40});
    wall("Back", {0, 2, 40}, {30, 4, 0.5f});
    wall("Left", {-15, 2, 20}, {0.5f, 4, 40});
    wall("Right", {15, 2, 20}, {0.5f, 4, 40});
    wall("Front", {0, 2, -2}, {30, 4, 0.5f});
    engine::Random random(7);
    for (int i = 0; i < zombies; ++i) {
      Vec3 at(random.Range(-14.0f, 14.0f), 0, random.Range(1.0f, 39.0f));
      engine::SceneObject* root = engine.CreateObject("Zombie");
      root->SetPosition(at);
      engine::SceneObject* head = engine.CreateObject("Head", root);
      head->SetLayer(engine::kLayerHitbox);
      head->SetLocalPosition({0, 1.7f, 0});
      head->AddComponent<engine::SphereCollider>()->radius = 0.15f;
      engine::SceneObject* body = engine.CreateObject("Body", root);
      body->SetLayer(engine::kLayerHitbox);
      body->SetLocalPosition({0, 0.9f, 0});
      auto* capsule = body->AddComponent<engine::CapsuleCollider>();
      capsule->radius = 0.3f;
      capsule->height = 1.6f;
      roots.push_back(root);
    }
    engine.Frame(engine::Time::kPhysicsStep);
  }
  engine::PhysicsWorld physics;
  engine::Engine engine;
  std::vector<engine::SceneObject*> roots;
};

// 1,000 shots a frame from the player's eye at random points over the arena, against
// "Hitbox" and "Default" as the guns cast them.
void BM_Raycasts(benchmark::State& state) {
  Arena arena(200);
  const int rays = static_cast<int>(state.range(0));
  const Vec3 eye(0, 1.6f, 0);
  std::vector<Vec3> directions;
  engine::Random random(11);
  for (int i = 0; i < rays; ++i)
    directions.push_back(
        Vec3(random.Range(-15.0f, 15.0f), random.Range(0.0f, 2.2f), random.Range(2.0f, 40.0f)) - eye);
  const engine::LayerMask mask = engine::MaskFromNames({"Hitbox", "Default"});
  int zones = 0;
  for (auto _ : state) {
    zones = 0;
    for (const Vec3& d : directions) {
      engine::RaycastHit hit;
      if (arena.physics.Raycast(eye, d, hit, mask) && hit.collider->Object().Layer() == engine::kLayerHitbox)
        ++zones;
    }
    benchmark::DoNotOptimize(zones);
  }
  state.counters["zoneHits"] = zones;
  state.SetItemsProcessed(state.iterations() * rays);
}
BENCHMARK(BM_Raycasts)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Every zombie walks each physics step; the step moves their 400 zones after them.
void BM_HitZonesFollow(benchmark::State& state) {
  Arena arena(static_cast<int>(state.range(0)));
  float step = 0.04f;
  for (auto _ : state) {
    for (engine::SceneObject* root : arena.roots) root->SetPosition(root->Position() + Vec3(0, 0, step));
    step = -step;
    arena.engine.Frame(engine::Time::kPhysicsStep);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HitZonesFollow)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
