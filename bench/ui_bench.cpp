// The interface's per-frame costs: raycasts into a canvas, and frames with fingers moving
// over it (touch input, hits, drags on a slider).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"

namespace {

using namespace engine;

// A canvas of `count` labelled buttons in a grid covering the screen, and one slider.
struct Menu {
  explicit Menu(int count) : engine(Config()) {
    InstallUi(engine, input, events);
    SceneObject* root = engine.CreateObject("Canvas");
    root->AddComponent<Canvas>()->scaleMode = CanvasScaleMode::Fixed;
    root->AddComponent<GraphicRaycaster>();
    const int columns = 20;
    // Rounds up so that a part-filled last row still gets its height: 50 buttons need 3 rows of
    // 360 units, 500 need 25 rows of 43.2.
    const int rows = (count + columns - 1) / columns;
    const Vec2 cell(1920.0f / columns, 1080.0f / static_cast<float>(rows));
    for (int i = 0; i < count; ++i) {
      SceneObject* b = engine.CreateObject("Button" + std::to_string(i), root);
      auto* r = b->AddComponent<UiRect>();
      // With both anchors and the pivot in the same corner, anchoredPosition is simply the offset
      // from the canvas's corner.
      r->anchorMin = r->anchorMax = r->pivot = {0, 0};
      r->anchoredPosition = cell * Vec2(static_cast<float>(i % columns), static_cast<float>(i / columns));
      // A tenth of each cell stays empty, so neighbouring buttons don't touch.
      r->sizeDelta = cell * 0.9f;
      b->AddComponent<Image>();
      b->AddComponent<Button>();
      SceneObject* label = engine.CreateObject("Label", b);
      auto* lr = label->AddComponent<UiRect>();
      // Anchors at opposite corners with no extra size make the label exactly as large as its
      // button.
      lr->anchorMin = {0, 0};
      lr->anchorMax = {1, 1};
      lr->sizeDelta = {0, 0};
      label->AddComponent<Text>()->text = "Label";
    }
    SceneObject* s = engine.CreateObject("Slider", root);
    auto* sr = s->AddComponent<UiRect>();
    sr->anchorMin = sr->anchorMax = sr->pivot = {0, 0};
    // The slider covers x 100 to 900 and y 10 to 50, the strip in which the second finger of
    // BM_TouchFrame moves.
    sr->anchoredPosition = {100, 10};
    sr->sizeDelta = {800, 40};
    s->AddComponent<Image>();
    s->AddComponent<Slider>();
    engine.Frame(1.0f / 60);
  }
  static EngineConfig Config() {
    EngineConfig c;
    c.screenWidth = 1920;
    c.screenHeight = 1080;
    return c;
  }
  // The engine comes last so that it is destroyed first, while the input and event system
  // installed in it still exist.
  TouchInput input;
  EventSystem events;
  Engine engine;
};

void BM_UiRaycast(benchmark::State& state) {
  Menu menu(static_cast<int>(state.range(0)));
  std::vector<UiRaycastResult> results;
  float x = 0;
  for (auto _ : state) {
    // The ray moves 37 units each time and starts again at 0 once past 1900, so it meets different
    // buttons along the middle of the screen.
    x = x > 1900 ? 0 : x + 37;
    menu.events.RaycastAll({x, 540}, results);
    benchmark::DoNotOptimize(results.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiRaycast)->Arg(50)->Arg(500);

// Two fingers held: one sliding over the buttons, one dragging the slider.
void BM_TouchFrame(benchmark::State& state) {
  Menu menu(static_cast<int>(state.range(0)));
  menu.input.PushDown(0, {10, 500});
  menu.input.PushDown(1, {150, 30});
  // A frame with both fingers down and still, so that the presses are taken in before the first
  // timed move.
  menu.engine.Frame(1.0f / 60);
  float t = 0;
  for (auto _ : state) {
    // t climbs by 7 to 707 and then returns to 0, which keeps finger 1 between x 150 and 857,
    // inside the slider's width. The fingers are never lifted.
    t = t > 700 ? 0 : t + 7;
    menu.input.PushMove(0, {10 + t * 2, 500});
    menu.input.PushMove(1, {150 + t, 30});
    menu.engine.Frame(1.0f / 60);
  }
}
BENCHMARK(BM_TouchFrame)->Arg(50)->Arg(500);

}  // namespace
