// The CPU side of a frame's drawing: posing figures and gathering the draw list of an arena
// with 48 figures and 60 shapes. The frames per second on the screen are measured with the
// window itself (docs/sections/render.md, "Frame rate").
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/render/DrawList.h"
#include "engine/render/Figure.h"

namespace {

// The game's figures, as its zombies name them.
constexpr const char* kBuilds[] = {"Upright", "Lean", "Crawling"};

// The figures are loaded on the first call and shared by both benchmarks, so later calls cost no
// file reading. BACKLINE_CONTENT_DIR must be a string literal, since the folder name is joined to
// it at compile time.
engine::FigureLibrary& GameFigures() {
  static engine::FigureLibrary figures;
  if (figures.Figures().empty()) figures.LoadFolder(BACKLINE_CONTENT_DIR "/figures");
  return figures;
}

void BM_PoseFigure(benchmark::State& state) {
  std::vector<engine::FigurePart> parts;
  // Room for a whole figure up front, so the timed loop doesn't pay for the vector's growth.
  parts.reserve(engine::kFigurePartCount);
  engine::FigureMotion motion;
  motion.action = engine::FigureAction::Walk;
  motion.velocity = 0.8f;
  // The content folder must hold a figure named "Lean", as the result of Find is dereferenced
  // without a test.
  const engine::FigureStyle style = engine::StyleOf(*GameFigures().Find("Lean"));
  for (auto _ : state) {
    parts.clear();
    // Moving the phase on gives each iteration a different pose to work out.
    motion.walkPhase += 0.01f;
    engine::PoseFigure(style, motion, parts);
    benchmark::DoNotOptimize(parts.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoseFigure);

void BM_GatherArena(benchmark::State& state) {
  engine::EngineConfig config;
  config.screenWidth = 1280;
  config.screenHeight = 720;
  engine::Engine engine(config);
  engine.SetService<engine::FigureLibrary>(&GameFigures());
  engine::SceneObject* eye = engine.CreateObject("Main Camera");
  eye->SetPosition({0, 1.6f, 0});
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->isMain = true;
  for (int i = 0; i < 60; ++i) {
    engine::SceneObject* o = engine.CreateObject("Prop");
    // Six rows of ten props, 2 m apart across and 4 m in depth: prop 37 stands at x 4, z 16.
    o->SetPosition({static_cast<float>(i % 10) * 2 - 10, 0.5f, 4.0f + static_cast<float>(i / 10) * 4});
    o->AddComponent<engine::MeshRenderer>()->primitive =
        i % 2 == 0 ? engine::PrimitiveShape::Box : engine::PrimitiveShape::Cylinder;
  }
  const int figures = static_cast<int>(state.range(0));
  for (int i = 0; i < figures; ++i) {
    engine::SceneObject* o = engine.CreateObject("Zombie");
    // Rows of eight centred on the camera's x: figure 47 stands at x 5.6, z 18.5.
    o->SetPosition({static_cast<float>(i % 8) * 1.6f - 5.6f, 0, 6.0f + static_cast<float>(i / 8) * 2.5f});
    auto* f = o->AddComponent<engine::FigureRenderer>();
    // The builds take turns, so 48 figures are 16 of each.
    f->build = kBuilds[i % 3];
    engine::FigureMotion m;
    m.action = engine::FigureAction::Walk;
    m.velocity = 0.7f;
    f->SetMotion(m);
  }
  // Runs the scene starts once; the timed loop then calls Gather alone, with no engine frame in
  // between.
  engine.Frame(1.0f / 60);
  engine::DrawList list;
  for (auto _ : state) {
    list.Gather(engine, camera, 1.0f / 60, nullptr);
    benchmark::DoNotOptimize(list.Figures().vertices.data());
  }
  state.counters["vertices"] = static_cast<double>(list.Figures().vertices.size());
  state.SetItemsProcessed(state.iterations() * figures);
}
BENCHMARK(BM_GatherArena)->Arg(48);

}  // namespace
