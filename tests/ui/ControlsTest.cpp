/*
 * Drives the slider, toggle, joystick and dropdown with simulated fingers, and checks the
 * listeners that scene files attach to buttons and value controls. Where notifications matter,
 * listeners append what they hear to vectors, so comparing the whole sequence catches a stray call
 * as well as a missing one. The scene-file tests write JSON into a registered field through a
 * context that looks objects up at once, read it back, then work the controls and see which
 * operations ran. An object must therefore exist before a field that names it is written.
 */
#include "engine/ui/Controls.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "engine/ui/Joystick.h"
#include "tests/ui/UiFixture.h"

namespace engine::uitest {

// The target of click listeners written as in a scene file.
class ClickCounter : public Component {
 public:
  void Count() { ++count; }
  void Add(int n) { count += n; }
  int count = 0;
};

// Registers the operations under the names that targets such as "Canvas/Counter:ClickCounter.Add"
// use; a name not registered here is reported as an unknown operation.
BACKLINE_COMPONENT(ClickCounter) {
  type.Operation("Count", &ClickCounter::Count);
  type.Operation("Add", &ClickCounter::Add);
}

// The target of value-change listeners written as in a scene file: what each operation heard.
class ChangeRecorder : public Component {
 public:
  void Level(float v) { levels.push_back(v); }
  void Switch(bool on) { switches.push_back(on); }
  void Pick(int index) { picks.push_back(index); }
  // Takes no parameter, so it shows that a value-change target may leave the new value unheard.
  void Ping() { ++pings; }
  std::vector<float> levels;
  std::vector<bool> switches;
  std::vector<int> picks;
  int pings = 0;
};

BACKLINE_COMPONENT(ChangeRecorder) {
  type.Operation("Level", &ChangeRecorder::Level);
  type.Operation("Switch", &ChangeRecorder::Switch);
  type.Operation("Pick", &ChangeRecorder::Pick);
  type.Operation("Ping", &ChangeRecorder::Ping);
}

namespace {

class ControlsTest : public UiFixture {
 protected:
  // Down and Up each run a frame, so the press and the release are handled in separate frames and
  // a tap takes two.
  void Tap(Vec2 at) {
    Down(0, at);
    Up(0, at);
  }
};

TEST_F(ControlsTest, SliderNotifiesOnlyWhenItsValueChanges) {
  SceneObject* o = Panel("Sensitivity", nullptr, {100, 500}, {400, 40});
  auto* slider = o->AddComponent<Slider>();
  auto* log = o->AddComponent<PointerLog>();
  SceneObject* fill = Element("Fill", o, {0, 0}, {0, 0});
  // The slider shows its value by moving this rectangle's right anchor, so a value of 0.2 puts
  // anchorMax.x at 0.2.
  slider->fillRect = Handle<UiRect>(fill->FindComponent<UiRect>());
  std::vector<float> changes;
  slider->onValueChangedListeners.Add([&](float v) { changes.push_back(v); });

  slider->SetValue(0.5f);
  slider->SetValue(0.5f);
  slider->SetValue(1.5f);  // clamped to 1
  slider->SetValue(7.0f);  // still 1
  // Silent for listeners, yet the fill must still move: the list below lacks 0.2 while the anchor
  // has it.
  slider->SetValueWithoutNotify(0.2f);
  EXPECT_EQ(changes, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_FLOAT_EQ(fill->FindComponent<UiRect>()->anchorMax.x, 0.2f);

  // Dragged by a finger: the value follows it along the slider, clamped at the ends.
  changes.clear();
  // The slider spans x from 100 to 500, so x = 200 gives (200 - 100) / 400 = 0.25 and x = 400
  // gives 0.75. The press alone already sets the value, before any move.
  Down(0, {200, 520});
  Move(0, {400, 520});
  Move(0, {400, 535});  // along the slider nothing changes
  // Past the right end the value stops at 1. The release at the same point changes nothing, so it
  // adds no fourth entry.
  Move(0, {900, 520});
  Up(0, {900, 520});
  EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 1.0f}));
  EXPECT_FLOAT_EQ(slider->value, 1.0f);
  // Its release reaches the components on its object, though it was lifted off the slider.
  ASSERT_EQ(log->releases.size(), 1u);
  EXPECT_EQ(log->releases[0].currentHit.Get(), nullptr);
}

TEST_F(ControlsTest, ToggleFlipsOnAReleaseOverItAndNotifiesOnlyOnChange) {
  SceneObject* o = Panel("Acceleration", nullptr, {100, 300}, {100, 100});
  auto* toggle = o->AddComponent<Toggle>();
  toggle->graphic = Handle<Graphic>(Panel("Check", o, {20, 20}, {60, 60})->FindComponent<Image>());
  // Fixes the starting state before the listener is added, so the first tap must turn the toggle
  // on.
  toggle->SetIsOnWithoutNotify(false);
  std::vector<bool> changes;
  toggle->onValueChangedListeners.Add([&](bool on) { changes.push_back(on); });

  // Already off, so nothing is heard. The same holds for SetIsOn(true) after the first tap.
  toggle->SetIsOn(false);
  Tap({150, 350});
  EXPECT_TRUE(toggle->isOn);
  EXPECT_TRUE(toggle->graphic->Enabled());
  toggle->SetIsOn(true);
  Down(0, {150, 350});  // slid off: no flip
  Move(0, {900, 900});
  Up(0, {900, 900});
  Tap({150, 350});
  // Only the two taps count. Had the slide-off flipped the toggle too, the list would read true,
  // false, true.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  EXPECT_FALSE(toggle->graphic->Enabled());
}

TEST_F(ControlsTest, JoystickFollowsItsFingerWithinItsRadiusAndReturnsToZero) {
  canvas->scaleFactor = 2;                                              // canvas units are 2 pixels
  SceneObject* o = Panel("Joystick", nullptr, {200, 200}, {100, 100});  // 400..600 on screen
  auto* stick = o->AddComponent<Joystick>();                            // radius: half its width, 50 units
  SceneObject* handle = Element("Handle", o, {0, 0}, {20, 20});
  auto* handleRect = handle->FindComponent<UiRect>();
  // With anchors and pivot all at the middle, anchoredPosition is the handle's offset from the
  // joystick's centre, and zero means at rest.
  handleRect->anchorMin = handleRect->anchorMax = handleRect->pivot = {0.5f, 0.5f};
  stick->handle = Handle<UiRect>(handleRect);

  // The centre is at pixel (500, 500). The finger is 50 pixels to the right, which is 25 canvas
  // units, and 25 / 50 gives 0.5.
  Down(0, {550, 500});
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
  EXPECT_FLOAT_EQ(stick->Vertical(), 0.0f);
  // The offset is (300, 400) pixels, or (150, 200) units. Cut to length 50 it becomes (30, 40),
  // and divided by the radius (0.6, 0.8).
  Move(0, {800, 900});  // 250 units away along (3, 4): clamped to the radius
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.6f);
  EXPECT_FLOAT_EQ(stick->Vertical(), 0.8f);
  EXPECT_EQ(handleRect->anchoredPosition, Vec2(30, 40));
  // World positions are in pixels: the offset (30, 40) doubles to (60, 80) and is added to (500,
  // 500).
  EXPECT_EQ(handleRect->WorldCenter(), Vec2(560, 580));

  Down(1, {500, 450});  // a second finger on it is not followed
  Move(1, {400, 450});
  // Lifting the second finger must not reset the stick either; only the finger that took it may do
  // so.
  Up(1, {400, 450});
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.6f);

  Up(0, {800, 900});
  EXPECT_EQ(stick->Horizontal(), 0.0f);
  EXPECT_EQ(stick->Vertical(), 0.0f);
  EXPECT_EQ(handleRect->anchoredPosition, Vec2(0, 0));
}

TEST_F(ControlsTest, DropdownChoosesFromTheListItOpens) {
  SceneObject* o = Panel("Language", nullptr, {100, 600}, {300, 60});
  auto* dropdown = o->AddComponent<Dropdown>();
  dropdown->captionText = Handle<Text>(Element("Caption", o, {0, 0}, {300, 60})->AddComponent<Text>());
  dropdown->SetOptions({"English", "Francais", "Deutsch"});
  std::vector<int> changes;
  dropdown->onValueChangedListeners.Add([&](int v) { changes.push_back(v); });
  EXPECT_EQ(dropdown->captionText->text, "English");

  // Finds the item's centre by its path, so the list must be open when this is called. A failed
  // ASSERT returns from the lambda only, and the test then carries on without the tap.
  auto tapItem = [&](const char* path) {
    Vec2 at;
    std::string error;
    ASSERT_TRUE(events.CentreOf(engine, path, at, error)) << error;
    Tap(at);
  };
  Tap({150, 630});
  ASSERT_TRUE(dropdown->IsExpanded());
  // Rows are as large as the dropdown and stack downwards from its lower edge at y = 600: row 0
  // starts at 540, row 1 at 480 and row 2 at 420.
  EXPECT_EQ(engine.FindByPath("Canvas/DropdownList/Item2")->FindComponent<UiRect>()->WorldRect(),
            (Rect2D{100, 420, 300, 60}));  // the third row below the dropdown
  // The chosen option stands out; the labels keep off the list's edges.
  auto itemColor = [&](int i) {
    return engine.FindByPath("Canvas/DropdownList/Item" + std::to_string(i))->FindComponent<Image>()->color;
  };
  EXPECT_EQ(itemColor(0), dropdown->chosenItemColor);
  EXPECT_EQ(itemColor(1), dropdown->itemColor);
  // The label is 20 units in from each side of its row: x starts at 120 and the width is 300 - 40
  // = 260.
  EXPECT_EQ(engine.FindByPath("Canvas/DropdownList/Item1/Label")->FindComponent<UiRect>()->WorldRect(),
            (Rect2D{120, 480, 260, 60}));
  // The finger lands on the label, a child of the row, and the row must still be chosen.
  tapItem("Canvas/DropdownList/Item2/Label");
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(dropdown->value, 2);
  EXPECT_EQ(dropdown->captionText->text, "Deutsch");

  Tap({150, 630});
  Tap({1800, 100});  // anywhere else closes it
  EXPECT_FALSE(dropdown->IsExpanded());
  Tap({150, 630});
  EXPECT_EQ(itemColor(2), dropdown->chosenItemColor);  // opened again: the new choice
  EXPECT_EQ(itemColor(0), dropdown->itemColor);
  tapItem("Canvas/DropdownList/Item2");  // the same option again
  // One entry for the whole test: opening, closing by a tap elsewhere and choosing the current
  // option again are all silent.
  EXPECT_EQ(changes, (std::vector<int>{2}));
}

// Resolves object paths at once (a scene file resolves them once every object exists).
class ImmediateReferences final : public FieldContext {
 public:
  explicit ImmediateReferences(Engine& engine) : engine_(engine) {}
  // Has no return value, so failures are left in `error`, which the caller must check after the
  // write. A later failure replaces an earlier one, and a success does not clear it; use a fresh
  // context where that matters.
  void ResolveObject(const std::string& path,
                     std::function<bool(SceneObject*, std::string&)> assign) override {
    SceneObject* o = engine_.FindByPath(path);
    std::string err;
    if (o == nullptr)
      error = "no object at " + path;
    else if (!assign(o, err))
      error = err;
  }
  const Template* FindTemplate(std::string_view, std::string& err) override {
    err = "no templates here";
    return nullptr;
  }
  std::string error;

 private:
  Engine& engine_;
};

// Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. Text
// that fails to parse marks the test failed, but the caller goes on with whatever `v` holds.
Value Json(const char* text) {
  Value v;
  std::string error;
  EXPECT_TRUE(ParseJson(text, v, error)) << error;
  return v;
}

TEST_F(ControlsTest, ClickTargetsOfSceneFilesAreCheckedAndCalled) {
  Button* button = MakeButton("Play", {100, 100}, {200, 100});
  auto* counter = engine.CreateObject("Counter", canvasObject)->AddComponent<ClickCounter>();
  const FieldInfo* field = Registry::Main().Find<Button>()->FindField("onClick");
  ASSERT_NE(field, nullptr);

  const char* written =
      R"(["Canvas/Counter:ClickCounter.Count", {"target": "Canvas/Counter:ClickCounter.Add", "argument": 5}])";
  ImmediateReferences refs(engine);
  std::string err;
  // Two checks are needed: the write's own result covers the text, and refs.error covers objects
  // that could not be resolved.
  ASSERT_TRUE(field->write(*button, Json(written), refs, err)) << err;
  ASSERT_EQ(refs.error, "");
  // Reading gives back the written form: a target without an argument stays a plain string, one
  // with an argument an object.
  EXPECT_EQ(field->read(*button), Json(written));
  Tap({150, 150});
  // Count adds 1 and Add adds its written 5, so 6 means that each target ran once.
  EXPECT_EQ(counter->count, 6);
  EXPECT_EQ(clicks, 1);  // the listeners in code too

  struct Bad {
    const char* target;
    // Looked for as a part of the reported message, so the text around it is free to differ.
    const char* message;
  } cases[] = {
      {R"("Counter")", "expects \"Object/Path:Component.Operation\", not \"Counter\""},
      {R"("Canvas/Counter:Nope.Count")", "no component type \"Nope\""},
      {R"("Canvas/Counter:ClickCounter.Jump")", "ClickCounter has no operation \"Jump\""},
      {R"("Canvas/Counter:ClickCounter.Add")", "ClickCounter.Add takes an argument"},
      {R"({"target": "Canvas/Counter:ClickCounter.Count", "argument": 1})",
       "ClickCounter.Count takes no argument"},
      {R"({"target": "Canvas/Counter:ClickCounter.Count", "when": 1})", "unknown key \"when\""},
      {R"("Canvas/Play:ClickCounter.Count")", "the object Canvas/Play has no ClickCounter"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.target);
    ImmediateReferences r(engine);
    ClickTarget t;
    std::string e;
    bool ok = FieldCodec<ClickTarget>::Write(t, Json(c.target), r, e);
    // A refused write explains itself in `e`; an accepted one may still have failed on its object,
    // and then the context holds the message.
    std::string message = ok ? r.error : e;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST_F(ControlsTest, ValueChangeTargetsOfSceneFilesHearTheNewValueBeforeTheListenersInCode) {
  auto* rec = engine.CreateObject("Recorder", canvasObject)->AddComponent<ChangeRecorder>();
  SceneObject* so = Panel("Slider", nullptr, {100, 500}, {400, 40});
  auto* slider = so->AddComponent<Slider>();
  SceneObject* to = Panel("Toggle", nullptr, {100, 300}, {100, 100});
  auto* toggle = to->AddComponent<Toggle>();
  SceneObject* dobj = Panel("Dropdown", nullptr, {1000, 600}, {300, 60});
  auto* dropdown = dobj->AddComponent<Dropdown>();
  dropdown->SetOptions({"Normal", "Hard", "Impossible"});

  // Each control's own field, written as a scene file writes it and read back the same.
  struct Binding {
    Component* control;
    const char* type;
    // A target with no argument is handed the control's new value, while a written argument
    // replaces it: a choice in the dropdown sends its index to Pick but 0.5 to Level.
    const char* written;
  } bindings[] = {
      {slider, "Slider",
       R"(["Canvas/Recorder:ChangeRecorder.Level", "Canvas/Recorder:ChangeRecorder.Ping"])"},
      {toggle, "Toggle", R"(["Canvas/Recorder:ChangeRecorder.Switch"])"},
      {dropdown, "Dropdown",
       R"(["Canvas/Recorder:ChangeRecorder.Pick", {"target": "Canvas/Recorder:ChangeRecorder.Level", "argument": 0.5}])"},
  };
  for (const Binding& b : bindings) {
    SCOPED_TRACE(b.type);
    const FieldInfo* field = Registry::Main().Find(b.type)->FindField("onValueChanged");
    ASSERT_NE(field, nullptr);
    ImmediateReferences refs(engine);
    std::string err;
    ASSERT_TRUE(field->write(*b.control, Json(b.written), refs, err)) << err;
    ASSERT_EQ(refs.error, "");
    EXPECT_EQ(field->read(*b.control), Json(b.written));
  }
  std::vector<std::string> order;
  slider->onValueChangedListeners.Add(
      [&](float) { order.push_back(rec->levels.empty() ? "code first" : "targets first"); });

  Down(0, {200, 520});  // a quarter along
  Up(0, {200, 520});
  slider->SetValue(0.25f);  // no change: nobody hears it
  Down(0, {150, 350});
  Up(0, {150, 350});
  dropdown->SetValue(2);
  // Silent for targets as well as for listeners in code, so Pick never hears 0.
  dropdown->SetValueWithoutNotify(0);
  EXPECT_EQ(rec->levels, (std::vector<float>{0.25f, 0.5f}));  // the slider's value, then the written argument
  EXPECT_EQ(rec->pings, 1);
  EXPECT_EQ(rec->switches, (std::vector<bool>{true}));
  EXPECT_EQ(rec->picks, (std::vector<int>{2}));
  EXPECT_EQ(order, (std::vector<std::string>{"targets first"}));

  struct Bad {
    const char* target;
    const char* message;
  } cases[] = {
      {R"({"target": "Canvas/Recorder:ChangeRecorder.Ping", "argument": 1})",
       "ChangeRecorder.Ping takes no argument"},
      {R"({"target": "Canvas/Recorder:ChangeRecorder.Pick", "on": 1})",
       "unknown key \"on\" (a value-change target has \"target\" and \"argument\")"},
      {R"("Canvas/Recorder:ChangeRecorder.Jump")", "ChangeRecorder has no operation \"Jump\""},
      {R"("Canvas/Slider:ChangeRecorder.Pick")", "the object Canvas/Slider has no ChangeRecorder"},
      {R"(3)", "expects \"Object/Path:Component.Operation\", not 3"},
  };
  // Each case gets its own context and target, so no error carries over to the next.
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.target);
    ImmediateReferences r(engine);
    ChangeTarget t;
    std::string e;
    bool ok = FieldCodec<ChangeTarget>::Write(t, Json(c.target), r, e);
    std::string message = ok ? r.error : e;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace engine::uitest
