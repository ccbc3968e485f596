// Main-menu touch and the showcase zombie, on a small menu: a camera looking at the zombie
// (the real template) from 5 m, a MainMenuTouch on the game controller, and a menu button
// that opens a panel on a release over it. The zombie's tap box fills the middle of the
// screen; the button sits in the bottom left corner.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/input/TouchInput.h"
#include "game/menus/MainMenuTouch.h"
#include "game/menus/MainMenuZombieInteract.h"
#include "game/menus/ZombiePlaceholder1Animations.h"
#include "tests/support/TestWorld.h"

namespace {

// The button covers 100 to 300 both ways, which puts its centre at kButton. The zombie is turned
// by 180 degrees to face the camera. The Difficulty panel starts inactive, so seeing it active
// means the button has acted, and it sits in the opposite corner, clear of the points the touches
// use.
constexpr const char* kMenu = R"({
  "name": "ShowcaseMenu",
  "objects": [
    {"name": "GameController", "tag": "GameController", "components": [
      {"type": "SoundBankLoader", "fields": {"bank": "Interface"}},
      {"type": "AudioSource", "fields": {"playOnAwake": false}},
      {"type": "PlayerAudio", "fields": {"buttonUpClip": "Ui_ButtonUp", "buttonDownClip": "Ui_ButtonDown"}},
      {"type": "MainMenuTouch"}]},
    {"name": "Main Camera", "position": [0, 0.9, 0],
     "components": [{"type": "Camera", "fields": {"isMain": true, "fieldOfView": 60}}]},
    {"template": "zombie_showcase", "name": "ShowcaseZombie", "position": [0, 0, 5], "rotation": [0, 180, 0]},
    {"name": "Canvas", "components": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Canvas", "fields": {"scaleMode": "Fixed", "scaleFactor": 1}},
      {"type": "GraphicRaycaster"}],
     "children": [
      {"name": "DifficultyButton", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "anchoredPosition": [100, 100], "sizeDelta": [200, 200]}},
        {"type": "Image"}, {"type": "Button"},
        {"type": "OpenDifficultyBtn", "fields": {"chooseDifficultyGO": "Canvas/Difficulty"}}]},
      {"name": "Difficulty", "active": false, "components": [
        {"type": "UiRect", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                      "sizeDelta": [100, 100]}}]}]}
  ]
})";

const engine::Vec2 kZombie{960, 540};      // the middle of the tap box
const engine::Vec2 kZombieHead{960, 700};  // still on it, higher up
const engine::Vec2 kAway{300, 800};        // the world beside the zombie
const engine::Vec2 kButton{200, 200};      // the menu button's centre
constexpr const char* kModel = "ShowcaseZombie/Model";

// Owns the world and keeps pointers to the zombie's animator and its animation component, which
// belong to the loaded scene and are good for as long as it stays loaded. `set` holds field
// overrides applied on loading, each written as path:component.field=value.
struct Menu {
  explicit Menu(std::uint64_t seed = 1, std::vector<std::string> set = {}) : world(Config(seed)) {
    // A failed load is reported with EXPECT because gtest's ASSERT macros return from the function
    // and cannot be used in a constructor.
    EXPECT_TRUE(world.LoadText("ShowcaseMenu", kMenu, set));
    anim = world.Get<engine::Animator>(kModel);
    zombie = world.Get<game::ZombiePlaceholder1Animations>(kModel);
  }
  // Static because the initialiser list calls it to build the world, before any member exists.
  static test_support::WorldConfig Config(std::uint64_t seed) {
    test_support::WorldConfig config;
    config.seed = seed;
    config.recordSound = true;
    return config;
  }
  engine::TouchInput& Touch() { return world.host.Touch(); }
  // The groan is recorded as a Play event and the click as a OneShot, so each count has to ask for
  // its own kind.
  size_t Groans() const { return world.Sound().Count(engine::AudioEventKind::Play, "Zombie_Groan"); }
  size_t Clicks() const { return world.Sound().Count(engine::AudioEventKind::OneShot, "Ui_ButtonUp"); }
  bool PanelShown() const { return world.Find("Canvas/Difficulty")->ActiveSelf(); }
  double Now() const { return world.GetEngine().GameTime(); }
  // Down and up go into separate frames, so the touch is seen to begin in one and to end in the
  // next. The reaction falls in the second frame, and a check made right after this call sees it.
  void Tap(engine::Vec2 at, int finger = 0) {
    Touch().PushDown(finger, at);
    world.Frames(1);
    Touch().PushUp(finger, at);
    world.Frames(1);
  }

  test_support::TestWorld world;
  engine::Animator* anim = nullptr;
  game::ZombiePlaceholder1Animations* zombie = nullptr;
};

// With a chance of 0 the idle never breaks into a taunt. Otherwise a taunt could replace the Hit
// or Idle state that the touch tests look for, depending on the seed.
const std::vector<std::string> kNoTaunts = {
    "ShowcaseZombie/Model:ZombiePlaceholder1Animations.tauntChance=0"};

// What counts is where the touch begins and where it ends: both must be on the zombie and neither
// on the button. The points between do not matter, so the path that leaves the zombie and even
// crosses the button still counts as a tap. The finger ids 7 and 900 check that a high id is
// treated like finger 0.
TEST(MainMenuTouch, OnlyATouchThatBeginsAndEndsOnTheZombieOffTheInterfaceMakesItReact) {
  const struct {
    const char* name;
    int finger;
    std::vector<engine::Vec2> path;  // down at the first point, moved through the rest, up at the last
    bool reacts;
    bool buttonActs;
  } cases[] = {
      {"a tap on the zombie", 0, {kZombie, kZombie}, true, false},
      {"a tap of a finger without a slot at scene start", 7, {kZombie, kZombie}, true, false},
      {"a tap of a far finger id", 900, {kZombie, kZombie}, true, false},
      {"a short slide within the tap box", 0, {kZombie, kZombieHead}, true, false},
      {"away and back before the end", 0, {kZombie, kAway, kButton, kZombie}, true, false},
      {"a swipe off the zombie", 0, {kZombie, kAway}, false, false},
      {"a swipe onto the zombie", 0, {kAway, kZombie}, false, false},
      {"a tap beside it", 0, {kAway, kAway}, false, false},
      {"begun on the menu button, ended on the zombie", 0, {kButton, kZombie}, false, false},
      {"begun on the zombie, ended on the menu button", 0, {kZombie, kButton}, false, false},
      {"a tap on the menu button", 0, {kButton, kButton}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Menu menu(1, kNoTaunts);
    // The scene start counts as a reaction, so without this wait the 1.5 s cool-down would swallow
    // the taps that should succeed.
    menu.world.Run(2.0f);  // past the cool-down from the scene start
    engine::LogCapture log;
    menu.Touch().PushDown(c.finger, c.path.front());
    menu.world.Frames(1);
    // The first point was the press, so the moves start at index 1. A tap given as two equal
    // points therefore sends one move that goes nowhere before it is lifted.
    for (size_t i = 1; i < c.path.size(); ++i) {
      menu.Touch().PushMove(c.finger, c.path[i]);
      menu.world.Frames(1);
    }
    menu.Touch().PushUp(c.finger, c.path.back());
    menu.world.Frames(1);
    // Checked in the frame of the release, while the flinch is playing. State, groan and log line
    // must agree: one reaction gives one of each.
    EXPECT_EQ(menu.anim->IsInState("Hit"), c.reacts);
    EXPECT_EQ(menu.Groans(), c.reacts ? 1u : 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Plain, "interacting"), c.reacts ? 1 : 0);
    EXPECT_EQ(menu.PanelShown(), c.buttonActs);
    EXPECT_EQ(menu.Clicks(), c.buttonActs ? 1u : 0u);
    EXPECT_TRUE(menu.world.Get<game::MainMenuTouch>("GameController")->ignoreTouchIDs.empty())
        << "a lifted finger is forgotten";
  }
}

TEST(MainMenuTouch, AFingerOnTheButtonDoesNotKeepAnotherFingerFromTapping) {
  Menu menu(1, kNoTaunts);
  menu.world.Run(2.0f);
  // Finger 1 stays down on the button through the whole tap of finger 0, so being on the interface
  // has to be tracked for each finger and not for the screen.
  menu.Touch().PushDown(1, kButton);
  menu.world.Frames(1);
  menu.Tap(kZombie, 0);
  EXPECT_TRUE(menu.anim->IsInState("Hit"));
  EXPECT_EQ(menu.Groans(), 1u);
  menu.Touch().PushUp(1, kZombie);  // slid onto the zombie while the other finger tapped
  menu.world.Frames(1);
  // Two seconds take the zombie past its cool-down, so the silence in the next part comes from
  // where the touch began and not from a tap that was too early.
  menu.world.Run(2.0f);
  EXPECT_EQ(menu.Groans(), 1u) << "the finger that began on the button never taps";

  // Finger 0 tapped the zombie last; now it begins on the button and ends on the zombie.
  menu.Touch().PushDown(0, kButton);
  menu.world.Frames(1);
  menu.Touch().PushMove(0, kZombie);
  menu.world.Frames(1);
  menu.Touch().PushUp(0, kZombie);
  menu.world.Frames(1);
  EXPECT_EQ(menu.Groans(), 1u) << "what the finger's last touch began on does not count for this one";
  EXPECT_FALSE(menu.PanelShown());
}

TEST(MainMenuTouch, ACancelledTouchLeavesNothingBehindForItsFingersNextTap) {
  const struct {
    const char* name;
    engine::Vec2 cancelledOn;
  } cases[] = {{"cancelled on the menu button", kButton}, {"cancelled on the zombie", kZombie}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Menu menu(1, kNoTaunts);
    menu.world.Run(2.0f);
    menu.Touch().PushDown(0, c.cancelledOn);
    menu.world.Frames(1);
    menu.Touch().PushCancel(0);  // the phone took the touch away (a call, a system gesture)
    menu.world.Frames(1);
    // The cancel must not start the cool-down either: the tap that follows comes within a few
    // frames and has to be answered.
    EXPECT_EQ(menu.Groans(), 0u) << "a cancelled touch is no tap";
    menu.Tap(kZombie);
    EXPECT_EQ(menu.Groans(), 1u) << "the finger's next tap counts";
    EXPECT_TRUE(menu.world.Get<game::MainMenuTouch>("GameController")->ignoreTouchIDs.empty());
  }
}

// The third row of several taps is the telling one: the tap at 3.6 is 1.6 s after the reaction at
// 2.0 but just 0.8 s after the ignored one at 2.8, so it succeeds only if ignored taps leave the
// clock alone.
TEST(ShowcaseZombie, TapsWithinTheCoolDownOfTheLastReactionOrTheSceneStartAreIgnored) {
  // hitAnimDeadTime is the template's 1.5 s; a tap lands in the frame its finger lifts.
  const struct {
    const char* name;
    std::vector<float> tapsAt;  // seconds of game time since the scene start
    std::vector<bool> reacts;
  } cases[] = {
      {"too soon after the scene start", {1.0f}, {false}},
      {"just past the cool-down from the scene start", {1.6f}, {true}},
      {"a second tap within the cool-down", {2.0f, 3.0f}, {true, false}},
      {"a second tap past it", {2.0f, 3.6f}, {true, true}},
      {"ignored taps do not restart the cool-down", {2.0f, 2.8f, 3.6f}, {true, false, true}},
      {"a tap ignored at the start, then one past it", {0.5f, 1.7f}, {false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Menu menu(1, kNoTaunts);
    // The component sets its last reaction to the scene's start time, which is what makes the
    // first cool-down. The tap times in the table are counted from this value.
    const double start = menu.zombie->lastInteractTime;
    EXPECT_NEAR(start, menu.Now(), 1e-6) << "the clock at the scene start";
    size_t groans = 0;
    // The wait stops within one step before the wanted time and the tap then takes two frames, so
    // the finger lifts between one and two steps after it. The table's times keep 0.1 s or more
    // from the 1.5 s limit to leave room for that.
    for (size_t i = 0; i < c.tapsAt.size(); ++i) {
      while (menu.Now() + test_support::TestWorld::kStep < start + c.tapsAt[i]) menu.world.Frames(1);
      // Kept so that an ignored tap can be checked to leave the time exactly as it was.
      const float before = menu.zombie->lastInteractTime;
      menu.Tap(kZombie);
      if (c.reacts[i]) ++groans;
      EXPECT_EQ(menu.Groans(), groans) << "tap " << i;
      EXPECT_EQ(menu.anim->IsInState("Hit"), c.reacts[i]) << "tap " << i;
      if (c.reacts[i])
        EXPECT_NEAR(menu.zombie->lastInteractTime, menu.Now(), 1e-4) << "tap " << i;
      else
        EXPECT_EQ(menu.zombie->lastInteractTime, before) << "tap " << i;
      // The taps in the table are at least 0.8 s apart, so these 0.7 s never push the next one
      // past its time.
      menu.world.Run(0.7f);  // the flinch (0.6 s) is over
      EXPECT_TRUE(menu.anim->IsInState("Idle")) << "tap " << i;
    }
  }
}

// Idle's taunt events and the taunts they start, over `seconds` of play: an event is a
// crossing of 0.5 of an idle loop, seen as a frame that leaves Idle for Taunt or a frame that
// stays in Idle across it.
struct TauntCount {
  // `events` includes those that led to a taunt, so `taunts` is never the larger. `tauntFrames`
  // holds the frame numbers at which taunts began, which lets two runs be compared exactly.
  int events = 0;
  int taunts = 0;
  std::vector<int> tauntFrames;
};

TauntCount PlayIdle(Menu& menu, float seconds) {
  TauntCount count;
  // This frame is played before the counting, so frame 0 in tauntFrames is the one after it.
  menu.world.Frames(1);
  const int frames = static_cast<int>(seconds / test_support::TestWorld::kStep);
  for (int f = 0; f < frames; ++f) {
    const bool wasIdle = menu.anim->IsInState("Idle");
    const double before = menu.anim->NormalisedTime();
    menu.world.Frames(1);
    // Outside Idle the normalised time belongs to another state and says nothing about the idle
    // loop.
    if (!wasIdle) continue;
    // A frame that ends in Taunt is itself the proof of an event, as the time read now is Taunt's
    // own and can no longer be compared with `before`.
    if (menu.anim->IsInState("Taunt")) {
      ++count.events;
      ++count.taunts;
      count.tauntFrames.push_back(f);
    } else if (menu.anim->IsInState("Idle") &&
               std::floor(menu.anim->NormalisedTime() - 0.5) > std::floor(before - 0.5)) {
      // Shifting by 0.5 moves the whole numbers onto the events. From 3.48 to 3.51 the floor goes
      // from 2 to 3, an event; from 0.95 to 1.05, where the loop wraps, it stays 0. The normalised
      // time has to keep growing over the loops for this to work.
      ++count.events;
    }
  }
  return count;
}

TEST(ShowcaseZombie, TauntsAtEachIdleEventWithItsChance) {
  const struct {
    const char* name;
    std::uint64_t seed;
    const char* chance;
  } cases[] = {
      {"never", 1, "0"},
      {"always", 1, "1"},
      {"half, seed 1", 1, "0.5"},
      {"half, seed 2", 2, "0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> set = {
        std::string("ShowcaseZombie/Model:ZombiePlaceholder1Animations.tauntChance=") + c.chance};
    Menu menu(c.seed, set);
    const TauntCount count = PlayIdle(menu, 60.0f);
    // Taunts take time away from Idle and so lower the number of events; 20 is the least that
    // makes the shares below worth checking.
    ASSERT_GE(count.events, 20);
    const std::string chance = c.chance;
    if (chance == "0") {
      EXPECT_EQ(count.taunts, 0);
      // 60 s is a whole number of loops, 60 / 2.4 = 25, so the count is the same wherever in the
      // loop the idle starts.
      EXPECT_EQ(count.events, 25) << "a loop of 2.4 s, 60 s in Idle";
    } else if (chance == "1") {
      EXPECT_EQ(count.taunts, count.events);
    } else {
      // The bounds are loose, from a fifth to four fifths, because the draws are random: of 20
      // events, 5 to 15 may become taunts. The exact check is the second run, which must taunt in
      // the same frames.
      EXPECT_GT(count.taunts, count.events / 5);
      EXPECT_LT(count.taunts, count.events * 4 / 5);
      Menu again(c.seed, set);
      EXPECT_EQ(PlayIdle(again, 60.0f).tauntFrames, count.tauntFrames) << "the same seed, the same taunts";
    }
  }
}

TEST(ShowcaseZombie, StartsItsIdleFromAPointTheSeedDraws) {
  std::vector<double> starts;
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    Menu menu(seed, kNoTaunts);
    menu.world.Frames(1);
    ASSERT_TRUE(menu.anim->IsInState("Idle"));
    // One frame has already been played, so its share of the 2.4 s loop is taken off to get back
    // to the point the idle started from.
    const double start = menu.anim->NormalisedTime() - test_support::TestWorld::kStep / 2.4;
    EXPECT_GE(start, -1e-6);
    EXPECT_LE(start, 1.0 + 1e-6);
    Menu again(seed, kNoTaunts);
    again.world.Frames(1);
    // The same seed must give the same start to the last bit, so no tolerance is allowed here.
    EXPECT_DOUBLE_EQ(again.anim->NormalisedTime(), menu.anim->NormalisedTime());
    starts.push_back(start);
  }
  // Two of the three may coincide; what fails is all three being equal, as a start that ignores
  // the seed would be.
  EXPECT_FALSE(starts[0] == starts[1] && starts[1] == starts[2]) << "three seeds, one start point";
}

TEST(ShowcaseZombie, TheTemplateLoadsItsControllerAndGroanWithoutComplaint) {
  // The capture is set up before the menu so that messages from loading the template are caught
  // too. The taunt chance is not overridden here: the template is taken as it is.
  engine::LogCapture log;
  Menu menu(1);
  menu.world.Run(1.0f);
  EXPECT_TRUE(menu.anim->HasController());
  EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, ""), 0);
  auto* tap = menu.world.Get<game::MainMenuZombieInteract>("ShowcaseZombie/Model/TapBox");
  // The tap box and the model's animation component each keep the id of the animator parameter
  // they set, and it must match the id the animator gives for that name.
  EXPECT_EQ(tap->hitHash, engine::Animator::ParameterId("Hit"));
  EXPECT_EQ(menu.zombie->tauntHash, engine::Animator::ParameterId("Taunt"));
}

}  // namespace
