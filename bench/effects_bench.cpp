// Per-frame costs of the looks: the aim assist's visibility tests and a frame of muzzle flashes.
#include <benchmark/benchmark.h>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/effects/ParticleSystem.h"

namespace {

// One frustum test per zombie renderer against the main camera, as the aim assist makes them.
void BM_VisibleFrom(benchmark::State& state) {
  engine::Engine engine;
  auto* camera = engine.CreateObject("Eye")->AddComponent<engine::Camera>();
  camera->Object().SetPosition({0, 1.6f, 0});
  std::vector<engine::MeshRenderer*> zombies;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* zombie = engine.CreateObject("Zombie");
    zombie->SetPosition({static_cast<float>(i % 20 - 10) * 3, 0, static_cast<float>(i / 20 - 3) * 4});
    auto* body = engine.CreateObject("Body", zombie)->AddComponent<engine::MeshRenderer>();
    body->primitive = engine::PrimitiveShape::Capsule;
    zombies.push_back(body);
  }
  for (auto _ : state) {
    int visible = 0;
    for (const engine::MeshRenderer* r : zombies) visible += engine::IsVisibleFrom(*r, *camera) ? 1 : 0;
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_VisibleFrom)->Arg(200);

// Particle systems each holding about a hundred live particles, one frame.
void BM_ParticleFrame(benchmark::State& state) {
  engine::Engine engine;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    auto* ps = engine.CreateObject("Smoke")->AddComponent<engine::ParticleSystem>();
    ps->rate = 100;
    ps->lifetime = 1;
    ps->gravity = 0.2f;
  }
  for (int i = 0; i < 90; ++i) engine.Frame(1.0f / 60);  // into the steady state
  for (auto _ : state) engine.Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParticleFrame)->Arg(64);

}  // namespace
