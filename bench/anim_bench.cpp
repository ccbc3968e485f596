// One frame of the animation update for a full arena: 200 zombies on the game's zombie
// controller, walking and stopping, with footstep events going to a receiver on each.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/anim/AnimationService.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace {

class BenchFootsteps : public engine::Component {
 public:
  void Step() { ++steps; }
  int steps = 0;
};

}  // namespace

BACKLINE_COMPONENT(BenchFootsteps) {
  type.Operation("PlayFootStepsClip", &BenchFootsteps::Step);
}

namespace {

void BM_Animators(benchmark::State& state) {
  engine::LogCapture quiet;  // the game's behaviours are not registered in the bench
  engine::AnimationService animation;
  std::string error;
  if (!animation.Open(BACKLINE_CONTENT_DIR "/animation", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::Engine engine;
  engine.SetService<engine::AnimationService>(&animation);
  engine.AddSystem(&animation);
  const int count = static_cast<int>(state.range(0));
  const int velocity = engine::Animator::ParameterId("Velocity");
  std::vector<engine::Animator*> zombies;
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* zombie = engine.CreateObject("Zombie" + std::to_string(i));
    zombie->AddComponent<BenchFootsteps>();
    auto* anim = zombie->AddComponent<engine::Animator>();
    anim->SetController("zombie");
    anim->SetFloat(velocity, i % 4 == 0 ? 0.0f : 1.0f);
    zombies.push_back(anim);
  }
  for (int i = 0; i < 120; ++i) engine.Frame(1.0f / 60);  // past the first transitions
  int frame = 0;
  for (auto _ : state) {
    // A few zombies stop or start each frame, the way agents arrive and set off.
    engine::Animator* changing = zombies[static_cast<size_t>(frame % count)];
    changing->SetFloat(velocity, changing->GetFloat(velocity) > 0.5f ? 0.0f : 1.0f);
    engine.Frame(1.0f / 60);
    ++frame;
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Animators)->Arg(200);

}  // namespace
