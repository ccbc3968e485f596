/*
 * Feeds SDL events into DeviceInput and reads the outcome from TouchInput, KeyActions and the
 * engine's focus. Touches are read after an engine frame has run, while key and focus changes show
 * as soon as HandleEvent returns. BeginEvents starts a new round of events and clears the flags
 * that last for one round. SDL measures from the top left, fingers in fractions of the window and
 * the mouse in points, whereas touches come out in pixels from the bottom left.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/KeyActions.h"
#include "engine/input/TouchInput.h"
#include "engine/render/DeviceInput.h"

namespace {

using engine::KeyActions;

// SDL events made by hand, as the window would pass them on.
class DeviceInputTest : public ::testing::Test {
 protected:
  // As a system of the engine, touch is moved on by each Frame().
  void SetUp() override { engine.AddSystem(&touch); }

  // x and y are fractions of the window from 0 to 1, with y downwards, as SDL reports fingers.
  SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // A which of 0 stands for a real mouse; SDL marks mouse events it makes up from touches with
  // SDL_TOUCH_MOUSEID instead.
  SDL_Event MouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  // The fields left at zero make this a first press and not a key repeat.
  SDL_Event Key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
  }
  SDL_Event MouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
  }
  void Frame() { engine.Frame(1.0f / 60.0f); }

  engine::TouchInput touch;  // before the engine: it outlives it
  // F3 is bound on purpose, to show that the table does not get that key.
  KeyActions keys{{{"Space", "Fire"}, {"F3", "Stats"}}};
  // Has no engine to tell, so focus changes reach just touch, keys and its own flags.
  engine::DeviceInput input{&touch, &keys};
  // Width and height in pixels, then pixels per mouse point.
  engine::Surface surface{800, 600, 1};
  engine::Engine engine;
};

TEST_F(DeviceInputTest, TouchFingersGetSmallIdsAndBottomLeftPixels) {
  input.HandleEvent(Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f), surface);
  input.HandleEvent(Finger(SDL_FINGERDOWN, 77, 0.5f, 1.0f), surface);
  Frame();
  ASSERT_EQ(touch.TouchCount(), 2);
  EXPECT_EQ(touch.GetTouch(0).fingerId, 0);
  // 0.25 * 800 = 200 across, and (1 - 0.25) * 600 = 450 up from the bottom.
  EXPECT_EQ(touch.GetTouch(0).position, engine::Vec2(200, 450));
  EXPECT_EQ(touch.GetTouch(1).fingerId, 1);
  EXPECT_EQ(touch.GetTouch(1).position, engine::Vec2(400, 0));

  input.HandleEvent(Finger(SDL_FINGERUP, 9001, 0.25f, 0.25f), surface);
  // The first frame reports the finger as ended and the second drops it, which leaves id 0 free
  // for the next finger.
  Frame();
  Frame();
  // The freed id goes to the next finger down.
  input.HandleEvent(Finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f), surface);
  input.HandleEvent(Finger(SDL_FINGERMOTION, 77, 0.625f, 1.0f), surface);
  Frame();
  // Looked up by id, because the position in the list need not match the id once an id has been
  // reused.
  ASSERT_NE(touch.FindTouch(0), nullptr);
  EXPECT_EQ(touch.FindTouch(0)->phase, engine::TouchPhase::Began);
  ASSERT_NE(touch.FindTouch(1), nullptr);
  EXPECT_EQ(touch.FindTouch(1)->phase, engine::TouchPhase::Moved);
  EXPECT_EQ(touch.FindTouch(1)->position, engine::Vec2(500, 0));
}

TEST_F(DeviceInputTest, TheMouseIsFingerZeroWhileNoTouchIsDown) {
  input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), surface);
  Frame();
  ASSERT_EQ(touch.TouchCount(), 1);
  EXPECT_EQ(touch.GetTouch(0).fingerId, engine::DeviceInput::kMouseFinger);
  // The mouse is 100 points below the top, so 600 - 100 = 500 from the bottom.
  EXPECT_EQ(touch.GetTouch(0).position, engine::Vec2(100, 500));
  input.HandleEvent(MouseMotion(150, 100), surface);
  Frame();
  EXPECT_EQ(touch.GetTouch(0).phase, engine::TouchPhase::Moved);
  // A touch meanwhile takes the next id.
  input.HandleEvent(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), surface);
  // The mouse went down before the touch, so its release must still end finger 0 although a touch
  // is now down.
  input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 150, 100), surface);
  Frame();
  ASSERT_NE(touch.FindTouch(1), nullptr);
  EXPECT_EQ(touch.FindTouch(0)->phase, engine::TouchPhase::Ended);
  Frame();
  // While a finger of the touch screen is down the mouse is not followed.
  input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), surface);
  Frame();
  EXPECT_EQ(touch.FindTouch(0), nullptr);
  EXPECT_EQ(touch.TouchCount(), 1);
}

TEST_F(DeviceInputTest, HighDensityDisplaysScaleMousePoints) {
  engine::Surface retina{1600, 1200, 2};
  input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), retina);
  Frame();
  ASSERT_EQ(touch.TouchCount(), 1);
  // At two pixels per point, 100 points are 200 pixels: x is 200 and y is 1200 - 200 = 1000.
  EXPECT_EQ(touch.GetTouch(0).position, engine::Vec2(200, 1000));
}

TEST_F(DeviceInputTest, LosingTheFocusLetsGoOfFingersAndKeys) {
  input.HandleEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), surface);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  input.HandleEvent(key, surface);
  Frame();
  EXPECT_TRUE(keys.Held("Fire"));
  // Starts a new round, so the focus flag checked below can come only from the event that follows.
  input.BeginEvents();
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  input.HandleEvent(focus, surface);
  EXPECT_TRUE(input.FocusLostThisFrame());
  EXPECT_FALSE(input.HasFocus());
  // Keys are let go at once, but the finger's cancelling shows after the next frame.
  EXPECT_FALSE(keys.Held("Fire"));
  Frame();
  ASSERT_EQ(touch.TouchCount(), 1);
  // Cancelled, not Ended, so that a finger lost with the focus can be told from one that was
  // lifted.
  EXPECT_EQ(touch.GetTouch(0).phase, engine::TouchPhase::Cancelled);
  input.BeginEvents();
  EXPECT_FALSE(input.FocusLostThisFrame());
}

TEST_F(DeviceInputTest, KeysDriveTheTableButF3IsTheWindowsOwn) {
  input.BeginEvents();
  input.HandleEvent(Key(SDL_KEYDOWN, SDLK_SPACE), surface);
  EXPECT_TRUE(keys.Pressed("Fire"));
  EXPECT_FALSE(input.FrameStatsAsked());
  input.HandleEvent(Key(SDL_KEYDOWN, SDLK_F3), surface);
  EXPECT_TRUE(input.FrameStatsAsked());
  EXPECT_FALSE(keys.Held("Stats")) << "a table that binds F3 too never sees it";
  input.HandleEvent(Key(SDL_KEYUP, SDLK_F3), surface);
  input.BeginEvents();
  EXPECT_FALSE(input.FrameStatsAsked()) << "asked once per press";
  input.HandleEvent(Key(SDL_KEYUP, SDLK_SPACE), surface);
  EXPECT_TRUE(keys.Released("Fire"));
}

// Counts what the engine tells components of the application's focus.
class FocusCounter : public engine::Component {
 public:
  // One character for each call, so order and repeats both show in the string.
  std::string heard;
  void OnApplicationFocus(bool hasFocus) override { heard += hasFocus ? "+" : "-"; }
};

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}
SDL_Event AppEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// The application has the focus only while its window is focused, not minimised and in the
// foreground. Components hear a change of that combined state, not each event. With lost,
// minimised, gained, restored they hear "-" at the first event and "+" at the last; the two
// between change nothing.
TEST_F(DeviceInputTest, FocusBackgroundAndMinimisingSetTheEnginesFocus) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    const char* heard;  // "-" a loss, "+" a return, as the components hear them
  };
  const SDL_Event lost = WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                  gained = WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
                  minimised = WindowEvent(SDL_WINDOWEVENT_MINIMIZED),
                  restored = WindowEvent(SDL_WINDOWEVENT_RESTORED),
                  background = AppEvent(SDL_APP_WILLENTERBACKGROUND),
                  wentBackground = AppEvent(SDL_APP_DIDENTERBACKGROUND),
                  foreground = AppEvent(SDL_APP_DIDENTERFOREGROUND);
  const Case cases[] = {
      {"another window raised over ours, then ours again", {lost, gained}, "-+"},
      {"minimised and restored", {minimised, restored}, "-+"},
      {"a phone's home button and back", {background, wentBackground, foreground}, "-+"},
      {"a phone's pause: focus lost and minimised, then both back",
       {lost, minimised, gained, restored},
       "-+"},
      {"restored but still covered", {lost, minimised, restored}, "-"},
      {"focused but still minimised", {minimised, gained}, "-"},
      {"back in the foreground but still without the focus", {background, lost, foreground}, "-"},
      {"gained while never lost changes nothing", {gained, restored, foreground}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case starts with the focus, whatever the case before left behind.
    engine::Engine focusEngine;
    auto* counter = focusEngine.CreateObject("Settings")->AddComponent<FocusCounter>();
    // Touch and keys may be null; the focus is then still passed to the engine.
    engine::DeviceInput device(nullptr, nullptr, &focusEngine);
    for (const SDL_Event& e : c.events) device.HandleEvent(e, surface);
    EXPECT_EQ(counter->heard, c.heard);
    // The last character heard gives the final state; an empty string means the focus was never
    // lost.
    const bool focused = std::string(c.heard).empty() || std::string(c.heard).back() == '+';
    EXPECT_EQ(focusEngine.HasApplicationFocus(), focused);
    EXPECT_EQ(device.HasFocus(), focused);
  }
}

TEST_F(DeviceInputTest, GoingToTheBackgroundLetsGoOfFingersAndKeysOnce) {
  // This one is given the engine too. It shares touch and keys with the fixture's input, which
  // gets no events in this test.
  engine::DeviceInput device(&touch, &keys, &engine);
  device.HandleEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), surface);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  device.HandleEvent(key, surface);
  Frame();
  device.BeginEvents();
  engine::LogCapture log;
  device.HandleEvent(AppEvent(SDL_APP_WILLENTERBACKGROUND), surface);
  // A phone can report one departure in several ways. Fingers and keys must be let go at the first
  // report, and the later ones must not cancel the finger again.
  device.HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), surface);
  device.HandleEvent(WindowEvent(SDL_WINDOWEVENT_MINIMIZED), surface);
  EXPECT_TRUE(device.FocusLostThisFrame());
  EXPECT_FALSE(engine.HasApplicationFocus());
  EXPECT_FALSE(keys.Held("Fire"));
  Frame();
  ASSERT_EQ(touch.TouchCount(), 1);
  EXPECT_EQ(touch.GetTouch(0).phase, engine::TouchPhase::Cancelled);
  // The cancelled touch stays readable for one frame and is gone after this one.
  Frame();
  EXPECT_EQ(touch.TouchCount(), 0);
  EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "ignored")) << "the finger is cancelled once";
}

}  // namespace
