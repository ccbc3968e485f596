#include "engine/ui/EventSystem.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/input/InputScript.h"
#include "tests/ui/UiFixture.h"

namespace engine::uitest {
namespace {

std::string Names(const std::vector<UiRaycastResult>& results) {
  std::string s;
  for (const auto& r : results) s += (s.empty() ? "" : " ") + r.object->Name();
  return s;
}

class EventSystemTest : public UiFixture {};

TEST_F(EventSystemTest, RaycastListsTheTargetsTopmostFirst) {
  SceneObject* a = Panel("A", nullptr, {0, 0}, {200, 200});
  Panel("A1", a, {10, 10}, {50, 50});
  Panel("B", nullptr, {100, 100}, {200, 200})->SetTag("FireButton");
  Element("NoTarget", nullptr, {0, 0}, {1920, 1080})->AddComponent<Image>()->raycastTarget = false;
  Panel("Inactive", nullptr, {0, 0}, {1920, 1080})->SetActive(false);
  Panel("Disabled", nullptr, {400, 400}, {100, 100})->FindComponent<Image>()->SetEnabled(false);
  SceneObject* mask = Element("Mask", nullptr, {1000, 0}, {100, 100});
  mask->AddComponent<RectMask>()->padding = {10, 0, 0, 0};
  Panel("Inside", mask, {0, 0}, {300, 100});
  // A canvas made later but ordered below the first.
  SceneObject* lower = engine.CreateObject("Lower");
  lower->AddComponent<Canvas>()->sortOrder = -1;
  lower->AddComponent<GraphicRaycaster>();
  Panel("Under", lower, {150, 150}, {20, 20});

  struct Case {
    Vec2 point;
    const char* hits;
  } cases[] = {
      {{30, 30}, "A1 A"},         // a child lies above its parent
      {{155, 155}, "B A Under"},  // a later sibling above an earlier one; the lower canvas last
      {{250, 250}, "B"},         {{450, 450}, ""},  // disabled, inactive and non-target graphics are not hits
      {{1005, 50}, ""},                             // inside the mask's rectangle but in its padding
      {{1050, 50}, "Inside"},    {{1200, 50}, ""},  // the child reaches here, the mask does not
  };
  std::vector<UiRaycastResult> results;
  for (const Case& c : cases) {
    events.RaycastAll(c.point, results);
    EXPECT_EQ(Names(results), c.hits) << c.point.x << "," << c.point.y;
  }
  events.RaycastAll({250, 250}, results);
  EXPECT_EQ(results[0].object->Tag(), "FireButton");
  canvasObject->FindComponent<GraphicRaycaster>()->Raycast({155, 155}, results);
  EXPECT_EQ(Names(results), "B A");
}

TEST_F(EventSystemTest, ReleaseReachesThePressedButtonWhereverTheFingerIsLifted) {
  Button* button = MakeButton("Play", {100, 100}, {200, 100});
  auto* log = button->Object().AddComponent<PointerLog>();
  SceneObject* other = Panel("Other", nullptr, {800, 800}, {100, 100});
  SceneObject* label = button->Object().FindChild("Label");

  struct Case {
    const char* name;
    std::vector<Vec2> path;  // where the finger moves after the press; lifted at the last point
    SceneObject* hit;        // the current hit the release carries
    int clicks;
  } cases[] = {
      {"slid off into empty space", {{900, 500}}, nullptr, 0},
      {"slid onto another element", {{850, 850}}, other, 0},
      {"lifted over its own label", {{250, 150}}, label, 1},
      {"slid off and back", {{900, 500}, {150, 150}}, &button->Object(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks = 0;
    log->presses.clear();
    log->releases.clear();
    Down(0, {150, 150});
    EXPECT_EQ(events.PressTarget(0), &button->Object());
    EXPECT_TRUE(button->IsPressed());
    for (Vec2 p : c.path) Move(0, p);
    Up(0, c.path.back());
    EXPECT_EQ(clicks, c.clicks);
    ASSERT_EQ(log->releases.size(), 1u);
    EXPECT_EQ(log->releases[0].currentHit.Get(), c.hit);
    EXPECT_EQ(log->releases[0].pressTarget.Get(), &button->Object());
    EXPECT_EQ(log->releases[0].pressPosition, Vec2(150, 150));
    EXPECT_EQ(events.PressTarget(0), nullptr);
    EXPECT_FALSE(button->IsPressed());
    Frame();
  }
}

TEST_F(EventSystemTest, DisabledButtonTakesNoPressSoItsReleaseNeverArrives) {
  Button* button = MakeButton("Unlock", {100, 100}, {200, 100});
  auto* log = button->Object().AddComponent<PointerLog>();

  struct Case {
    const char* name;
    bool disableBeforePress;
    void (*disable)(Button&);
  } cases[] = {
      {"not interactable", true, [](Button& b) { b.interactable = false; }},
      {"its control disabled", true, [](Button& b) { b.SetEnabled(false); }},
      {"disabled while held", false, [](Button& b) { b.interactable = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button->interactable = true;
    button->SetEnabled(true);
    clicks = 0;
    log->presses.clear();
    log->releases.clear();

    if (c.disableBeforePress) c.disable(*button);
    Down(0, {150, 150});
    if (!c.disableBeforePress) c.disable(*button);
    EXPECT_TRUE(events.IsPointerOverUi(0));
    Up(0, {150, 150});
    Frame();

    EXPECT_EQ(clicks, 0);
    // The press handlers on its object still hear the press, marked as not taken.
    ASSERT_EQ(log->presses.size(), 1u);
    if (c.disableBeforePress) {
      EXPECT_TRUE(log->presses[0].pressTarget.IsEmpty());
      EXPECT_TRUE(log->releases.empty());
    } else {
      EXPECT_EQ(log->releases.size(), 1u);  // a press taken earlier still ends
    }
  }
}

// Reads the touches in its per-frame step, as the game's touch handlers do.
class OverUiProbe : public Component {
 public:
  void OnCreate() override {
    input = GetEngine().Service<TouchInput>();
    events = GetEngine().Service<EventSystem>();
  }
  void OnFrame() override {
    for (const Touch& t : input->Touches())
      seen += std::to_string(t.fingerId) + TouchPhaseName(t.phase) +
              (events->IsPointerOverUi(t.fingerId) ? "+ " : "- ");
  }
  TouchInput* input = nullptr;
  EventSystem* events = nullptr;
  std::string seen;
};

TEST_F(EventSystemTest, FingerThatBeganOverTheInterfaceIsOverItForItsWholeLife) {
  MakeButton("Joystick", {100, 100}, {200, 100});
  auto* probe = engine.CreateObject("Probe")->AddComponent<OverUiProbe>();
  Frame();

  Down(0, {150, 150});
  Move(0, {900, 900});  // off the interface
  Up(0, {900, 900});
  Frame();
  EXPECT_EQ(probe->seen, "0Began+ 0Moved+ 0Ended+ ");
  EXPECT_FALSE(events.IsPointerOverUi(0));

  // One that began in the world is over the interface only while it is over an element.
  probe->seen.clear();
  Down(1, {900, 900});
  Move(1, {150, 150});
  Move(1, {900, 800});
  Up(1, {900, 800});
  EXPECT_EQ(probe->seen, "1Began- 1Moved+ 1Moved- 1Ended- ");
  EXPECT_EQ(clicks, 0);  // it never pressed the button
}

TEST_F(EventSystemTest, ScriptPressesAndReleasesUiObjectsByPath) {
  MakeButton("Play", {100, 100}, {200, 100});
  std::string error;
  auto script = InputScript::Parse(R"({"events": [
      {"frame": 0, "type": "hold", "at": "Canvas/Play", "frames": 5},
      {"frame": 10, "type": "swipe", "from": "Canvas/Play/Label", "to": [1800, 1000], "frames": 3},
      {"frame": 20, "type": "tap", "at": "Canvas/Missing"},
      {"frame": 21, "type": "tap", "at": "Probe"},
      {"frame": 23, "type": "down", "at": "Ahead"},
      {"frame": 24, "type": "up"},
      {"frame": 25, "type": "tap", "at": "Behind"}
    ]})",
                                   "ui.json", error);
  ASSERT_NE(script, nullptr) << error;
  engine.CreateObject("Probe");
  input.SetScript(std::move(script));
  // Objects of the world stand for where the main camera shows them, once there is one.
  SceneObject* eye = engine.CreateObject("Eye");
  eye->SetLocalPosition({0, 0, -10});
  eye->SetActive(false);
  eye->AddComponent<Camera>()->isMain = true;
  engine.CreateObject("Ahead")->SetLocalPosition({0, 0, 0});
  engine.CreateObject("Behind")->SetLocalPosition({0, 0, -20});

  LogCapture log;
  Frame();
  EXPECT_EQ(input.FindTouch(0)->position, Vec2(200, 150));  // the centre of the button
  EXPECT_EQ(events.PressTarget(0), engine.FindByPath("Canvas/Play"));
  for (int i = 0; i < 22; ++i) Frame();
  eye->SetActive(true);
  while (input.FindTouch(0) == nullptr && !input.ScriptFinished()) Frame();
  ASSERT_NE(input.FindTouch(0), nullptr);
  EXPECT_NEAR(input.FindTouch(0)->position.x, 960, 0.01f)
      << "the point straight ahead is the screen's centre";
  EXPECT_NEAR(input.FindTouch(0)->position.y, 540, 0.01f);
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_TRUE(input.ScriptFinished());
  EXPECT_EQ(clicks, 1);  // the hold clicks; the swipe off the button does not
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "ui.json: entry 2 (tap): no object at \"Canvas/Missing\"; the entry is skipped"));
  EXPECT_TRUE(
      log.Contains(LogLevel::Error,
                   "ui.json: entry 3 (tap): \"Probe\" is not an interface object (it has no UiRect) and "
                   "there is no main camera"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ui.json: entry 6 (tap): \"Behind\" is behind the main camera"));
}

}  // namespace
}  // namespace engine::uitest
