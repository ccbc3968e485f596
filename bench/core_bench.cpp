// The per-frame step of many components with trivial bodies: the cost of dispatch itself.
#include <benchmark/benchmark.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace {

class Ticker : public engine::Component {
 public:
  void OnFrame() override { ++ticks; }
  int ticks = 0;
};

void BM_ComponentDispatch(benchmark::State& state) {
  engine::Engine engine;
  engine::SceneObject* root = engine.CreateObject("Root");
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) engine.CreateObject("Ticker", root)->AddComponent<Ticker>();
  engine.Frame(1.0f / 60);  // runs the scene starts; from here on only the steps
  for (auto _ : state) engine.Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ComponentDispatch)->Arg(10000);

}  // namespace
