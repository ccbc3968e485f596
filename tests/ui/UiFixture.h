#pragma once
// A headless engine with touch input, the event system and one canvas of 1920 x 1080 at
// scale 1, so canvas units are screen pixels. Elements are placed by their screen rectangle.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"

namespace engine::uitest {

// Writes down the presses and releases that reach its object (it takes none itself).
class PointerLog : public Component {
 public:
  void OnPress(const PointerEvent& e) override { presses.push_back(e); }
  void OnRelease(const PointerEvent& e) override { releases.push_back(e); }
  std::vector<PointerEvent> presses;
  std::vector<PointerEvent> releases;
};

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() : engine(Config()) {
    InstallUi(engine, input, events);
    canvasObject = engine.CreateObject("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::Fixed;
    canvasObject->AddComponent<GraphicRaycaster>();
  }

  static EngineConfig Config() {
    EngineConfig c;
    c.screenWidth = 1920;
    c.screenHeight = 1080;
    return c;
  }

  // An element whose bottom-left corner is `at` in its parent's rectangle, in canvas units.
  SceneObject* Element(const std::string& name, SceneObject* parent, Vec2 at, Vec2 size) {
    SceneObject* o = engine.CreateObject(name, parent != nullptr ? parent : canvasObject);
    auto* r = o->AddComponent<UiRect>();
    r->anchorMin = r->anchorMax = r->pivot = {0, 0};
    r->anchoredPosition = at;
    r->sizeDelta = size;
    return o;
  }
  // An element with an image that fingers can hit.
  SceneObject* Panel(const std::string& name, SceneObject* parent, Vec2 at, Vec2 size) {
    SceneObject* o = Element(name, parent, at, size);
    o->AddComponent<Image>();
    return o;
  }
  // A button with a label child covering its right half; counts its clicks.
  Button* MakeButton(const std::string& name, Vec2 at, Vec2 size) {
    SceneObject* o = Panel(name, nullptr, at, size);
    auto* b = o->AddComponent<Button>();
    b->onClickListeners.Add([this] { ++clicks; });
    SceneObject* label = Element("Label", o, {size.x * 0.5f, 0}, {size.x * 0.5f, size.y});
    label->AddComponent<Text>()->text = name;
    return b;
  }

  void Frame() { engine.Frame(1.0f / 60); }
  void Down(int finger, Vec2 at) {
    input.PushDown(finger, at);
    Frame();
  }
  void Move(int finger, Vec2 at) {
    input.PushMove(finger, at);
    Frame();
  }
  void Up(int finger, Vec2 at) {
    input.PushUp(finger, at);
    Frame();
  }

  TouchInput input;
  EventSystem events;
  Engine engine;
  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
  int clicks = 0;
};

}  // namespace engine::uitest
