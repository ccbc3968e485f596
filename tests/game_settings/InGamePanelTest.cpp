// The in-run settings panel of the Garden (the arena_interface template): its controls wired to
// the arena (the player's look, the main camera's aim, the mixer, the localization), and the
// settings_controls script as the README plays it.

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/camera/PanTiltAim.h"
#include "engine/core/Log.h"
#include "engine/input/TouchInput.h"
#include "engine/l10n/Localization.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/player/PlayerLook.h"
#include "tests/support/TestWorld.h"

namespace settings_test {
namespace {

using engine::LogLevel;

// Ends in a slash so that a control's path can be appended directly.
const std::string kPanel = "Canvas/SettingsPanel/Panel/";

// GoogleTest builds a new fixture, and with it a new world, for each test, so settings changed by
// one test do not reach the next.
class InGamePanel : public ::testing::Test {
 protected:
  InGamePanel() : world(Config()) {}
  // Static, so the constructor can call it before any member exists; the last test also uses it to
  // give its own worlds the same setup. The language is fixed because the tests compare English
  // labels before they switch.
  static test_support::WorldConfig Config() {
    test_support::WorldConfig c;
    c.systemLanguage = "en";
    return c;
  }
  // The Garden, with the panel opened by its button and its controls started.
  void OpenPanel() {
    ASSERT_TRUE(world.Load("TheGardenSceneV2"));
    world.Frames(2);
    world.Press("Canvas/SettingsButton");
    // The press and the release fall in different frames, so the button sees the finger go down
    // and then up.
    world.Frames(1);
    world.Lift();
    world.Frames(2);
    ASSERT_TRUE(world.Find("Canvas/SettingsPanel")->ActiveInHierarchy());
  }
  engine::PanTiltAim* Aim() { return world.Get<engine::PanTiltAim>("Player/Main Camera"); }
  std::string TextOf(const std::string& path) { return world.Get<engine::Text>(path)->text; }

  test_support::TestWorld world;
};

TEST_F(InGamePanel, TheSensitivityLetGoReachesThePlayersLook) {
  engine::LogCapture log;
  OpenPanel();
  EXPECT_EQ(TextOf(kPanel + "Sensitivity/Value"), "3.25");
  // Down on the handle, dragged to the slider's middle, let go.
  world.Press(kPanel + "Sensitivity/Slider/Handle");
  world.Frames(1);
  // The slider's own path aims at its middle, which stands for 5.00; the handle's path aimed at
  // the place for 3.25.
  world.MoveTo(kPanel + "Sensitivity/Slider");
  world.Frames(1);
  world.Lift();
  world.Frames(1);
  EXPECT_EQ(TextOf(kPanel + "Sensitivity/Value"), "5.00");
  EXPECT_FLOAT_EQ(world.host.Prefs().GetFloat("Sensitivity"), 5.0f);
  EXPECT_FLOAT_EQ(world.Get<game::PlayerLook>("Player")->lookSpeed, 5.0f);
  // Exactly one line: the drag spans several frames, but the value is saved once, on release.
  EXPECT_EQ(log.Count(LogLevel::Plain, "saved Sensitivity as 5 IN GAME"), 1);
}

TEST_F(InGamePanel, TheAccelerationToggleDrivesTheMainCamerasAim) {
  OpenPanel();
  auto* toggle = world.Get<engine::Toggle>(kPanel + "Acceleration/Toggle");
  // Two flips cover both directions whichever state the toggle starts in.
  for (int flip = 0; flip < 2; ++flip) {
    SCOPED_TRACE(flip);
    const bool was = toggle->isOn;
    world.Tap(kPanel + "Acceleration/Toggle");
    EXPECT_EQ(toggle->isOn, !was);
    const float t = toggle->isOn ? 0.1f : 0.0f;
    // On gives 0.1 and off gives 0. One time is sampled from each axis, so a toggle that reached
    // only one axis would fail.
    EXPECT_FLOAT_EQ(Aim()->horizontalAxis.accelTime, t);
    EXPECT_FLOAT_EQ(Aim()->verticalAxis.decelTime, t);
    EXPECT_EQ(world.host.Prefs().GetInt("Acceleration"), toggle->isOn ? 1 : 0);
  }
}

TEST_F(InGamePanel, PickingALanguageRelabelsTheArena) {
  OpenPanel();
  EXPECT_EQ(TextOf("Canvas/UnlockPlaceholder/Label"), "Unlock new gun");
  world.Tap(kPanel + "Language/Dropdown");
  // The item's number is the stored language index: Item2 stores 2 and selects "de".
  world.Tap("Canvas/DropdownList/Item2");
  EXPECT_EQ(world.GetEngine().Service<engine::Localization>()->SelectedLocale()->code, "de");
  EXPECT_EQ(world.host.Prefs().GetInt("Language"), 2);
  // This label lies outside the settings panel, so the change of language must reach the rest of
  // the arena's interface too.
  EXPECT_EQ(TextOf("Canvas/UnlockPlaceholder/Label"), "Neue Waffe freischalten");
  EXPECT_EQ(TextOf(kPanel + "Title"), "Einstellungen");
  EXPECT_EQ(TextOf(kPanel + "Acceleration/Label"), "Kamerabeschleunigung");
  EXPECT_EQ(TextOf(kPanel + "Language/Dropdown/Caption"), "Deutsch");
}

TEST_F(InGamePanel, TheSettingsScriptPlaysEveryControlOnce) {
  engine::LogCapture log;
  ASSERT_TRUE(world.Load("TheGardenSceneV2"));
  std::string error;
  ASSERT_TRUE(engine::LoadInputScript(std::string(BACKLINE_CONTENT_DIR) + "/scripts/settings_controls.json",
                                      world.host.Touch(), error))
      << error;
  world.Run(0.9f);  // the first swipe is done
  const float firstPan = Aim()->horizontalAxis.value;
  // A swipe turns the view by 300 x look speed / 60, for example 16.25 at a speed of 3.25. The
  // speed is read from the look, so the check holds for whatever value the scene starts with.
  EXPECT_NEAR(firstPan, 300 * world.Get<game::PlayerLook>("Player")->lookSpeed / 60, 0.01f);
  world.Run(1.0f);  // the panel is open
  const bool accelerationAtStart = world.Get<engine::Toggle>(kPanel + "Acceleration/Toggle")->isOn;
  // The checkpoints add up from the start of the script: 0.9, 1.9, 2.8 and then 7 s. Changing one
  // run shifts all the later ones.
  world.Run(0.9f);  // 2.8 s: the effects are off
  engine::AudioMixer* mixer = world.GetEngine().Service<engine::AudioMixer>();
  float sfx = 0, guns = 0;
  mixer->GetFloat("SFX", sfx);
  mixer->GetFloat("GunsSFX", guns);
  // One switch takes both groups down to -80, although only "SFX" is checked in the store.
  EXPECT_FLOAT_EQ(sfx, -80);
  EXPECT_FLOAT_EQ(guns, -80);
  EXPECT_EQ(world.host.Prefs().GetFloat("SFX"), -80.0f);
  world.Run(4.2f);  // 7 s

  EXPECT_FLOAT_EQ(world.host.Prefs().GetFloat("Sensitivity"), 5.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Plain, "saved Sensitivity as 5 IN GAME"));
  // Taking off the first swipe leaves the second alone, made after the sensitivity was set to 5.
  EXPECT_NEAR(Aim()->horizontalAxis.value - firstPan, 25.0f, 0.01f);  // 300 x 5 / 60
  mixer->GetFloat("SFX", sfx);
  mixer->GetFloat("GunsSFX", guns);
  EXPECT_FLOAT_EQ(sfx, 0);
  // Switched on again, the guns return to their own level of 6 and not to the 0 of the other
  // effects.
  EXPECT_FLOAT_EQ(guns, 6);
  EXPECT_EQ(world.host.Prefs().GetFloat("SFX"), 0.0f);
  // The script flips the toggle once, so the result is the opposite of the state read when the
  // panel was open.
  EXPECT_EQ(world.host.Prefs().GetInt("Acceleration"), accelerationAtStart ? 0 : 1);
  EXPECT_FLOAT_EQ(Aim()->verticalAxis.accelTime, accelerationAtStart ? 0.0f : 0.1f);
  EXPECT_EQ(world.host.Prefs().GetInt("Language"), 1);
  EXPECT_EQ(TextOf("Canvas/UnlockPlaceholder/Label"), "Débloquer une arme");
  EXPECT_FALSE(world.Find("Canvas/SettingsPanel")->ActiveSelf());
  EXPECT_EQ(world.GetEngine().TimeScale(), 1.0f);
  // The dump shows the mixer's levels on the switches.
  EXPECT_NE(world.DumpJson().find("\"gunsLevel\": 6"), std::string::npos);
}

// The one-control scripts of the README: each played for its time from a fresh store, then
// what it leaves.
TEST_F(InGamePanel, TheOneControlScriptsLeaveWhatTheReadmeSays) {
  // Each case names a script, how long to play it and what to check then. The effects script
  // appears twice: stopped at 2.5 s, with the sound off and the panel open, and at 4 s, with the
  // sound back and the panel closed.
  struct Case {
    const char* script;
    float seconds;
    std::function<void(test_support::TestWorld&, engine::PanTiltAim&, bool accelerationAtLoad)> check;
  } cases[] = {
      {"settings_sensitivity.json", 4.0f,
       [](test_support::TestWorld& w, engine::PanTiltAim& aim, bool) {
         EXPECT_FLOAT_EQ(w.host.Prefs().GetFloat("Sensitivity"), 5.0f);
         EXPECT_FLOAT_EQ(w.Get<game::PlayerLook>("Player")->lookSpeed, 5.0f);
         // The first swipe at the look's speed before the release, the second at 5.
         const float first = aim.horizontalAxis.value - 25.0f;
         // The total pan less the second swipe's 25 leaves the first: 17.5 for a look speed of
         // 3.5, or 16.25 for 3.25. Either is accepted, since the starting speed depends on whether
         // the scene stored a default sensitivity.
         EXPECT_TRUE(std::abs(first - 17.5f) < 0.01f || std::abs(first - 16.25f) < 0.01f) << first;
       }},
      {"settings_effects.json", 2.5f,
       [](test_support::TestWorld& w, engine::PanTiltAim&, bool) {
         EXPECT_EQ(w.host.Prefs().GetFloat("SFX"), -80.0f);
         float guns = 0;
         w.GetEngine().Service<engine::AudioMixer>()->GetFloat("GunsSFX", guns);
         EXPECT_FLOAT_EQ(guns, -80.0f);
         EXPECT_TRUE(w.Find("Canvas/SettingsPanel")->ActiveSelf());
       }},
      {"settings_effects.json", 4.0f,
       [](test_support::TestWorld& w, engine::PanTiltAim&, bool) {
         EXPECT_EQ(w.host.Prefs().GetFloat("SFX"), 0.0f);
         float guns = 0;
         w.GetEngine().Service<engine::AudioMixer>()->GetFloat("GunsSFX", guns);
         EXPECT_FLOAT_EQ(guns, 6.0f);
         EXPECT_FALSE(w.Find("Canvas/SettingsPanel")->ActiveSelf());
       }},
      {"settings_acceleration.json", 3.0f,
       [](test_support::TestWorld& w, engine::PanTiltAim& aim, bool accelerationAtLoad) {
         // The script flips the toggle once, so both the stored value and the camera's time are
         // the opposite of the state at load.
         EXPECT_EQ(w.host.Prefs().GetInt("Acceleration"), accelerationAtLoad ? 0 : 1);
         EXPECT_FLOAT_EQ(aim.horizontalAxis.decelTime, accelerationAtLoad ? 0.0f : 0.1f);
       }},
      {"settings_language.json", 3.0f,
       [](test_support::TestWorld& w, engine::PanTiltAim&, bool) {
         EXPECT_EQ(w.host.Prefs().GetInt("Language"), 2);
         EXPECT_EQ(w.Get<engine::Text>("Canvas/UnlockPlaceholder/Label")->text, "Neue Waffe freischalten");
         EXPECT_FALSE(w.Find("Canvas/SettingsPanel")->ActiveSelf());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " for " + std::to_string(c.seconds) + " s");
    engine::LogCapture log;
    // A world of its own for each case, not the fixture's, because the scripts store settings that
    // would change where the next one starts.
    test_support::TestWorld w(Config());
    ASSERT_TRUE(w.Load("TheGardenSceneV2"));
    // A scene that stores "Acceleration" 1 when it loads (the settings loader) starts the
    // toggle on; without one the toggle starts off.
    const bool accelerationAtLoad = w.host.Prefs().GetInt("Acceleration") == 1;
    std::string error;
    ASSERT_TRUE(engine::LoadInputScript(std::string(BACKLINE_CONTENT_DIR) + "/scripts/" + c.script,
                                        w.host.Touch(), error))
        << error;
    w.Run(c.seconds);
    // The checks run while the trace above is in scope, so a failure inside them names its script
    // and playing time.
    c.check(w, *w.Get<engine::PanTiltAim>("Player/Main Camera"), accelerationAtLoad);
  }
}

}  // namespace
}  // namespace settings_test
