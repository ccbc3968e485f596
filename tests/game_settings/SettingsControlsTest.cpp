// The settings and difficulty controls on a small settings screen (SettingsScene): what each
// shows when its scene starts, what it stores, what it sets on the mixer and the aim, and the
// buttons that open and close the panels.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/camera/PanTiltAim.h"
#include "engine/core/Log.h"
#include "engine/input/TouchInput.h"
#include "engine/l10n/Localization.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/settings/AccelerationToggle.h"
#include "game/settings/MusicSwitch.h"
#include "game/settings/SensSliderSettings.h"
#include "tests/game_settings/SettingsScene.h"
#include "tests/support/TestWorld.h"

namespace settings_test {
namespace {

using engine::LogLevel;

class SettingsControls : public ::testing::Test {
 protected:
  explicit SettingsControls(std::string language = "en") : world(Config(std::move(language))) {}

  static test_support::WorldConfig Config(std::string language) {
    test_support::WorldConfig c;
    c.systemLanguage = std::move(language);
    return c;
  }

  // Loads the screen and runs its first frames (scene start, the localization ready).
  void Start(bool settingsActive = true) {
    ASSERT_TRUE(world.LoadText("SettingsTest", SettingsSceneText(settingsActive)));
    world.Frames(2);
  }

  engine::PrefsStore& Prefs() { return world.host.Prefs(); }
  float Level(const char* parameter) {
    float db = 999;
    EXPECT_TRUE(world.GetEngine().Service<engine::AudioMixer>()->GetFloat(parameter, db)) << parameter;
    return db;
  }
  std::string SensText() { return world.Get<engine::Text>("Canvas/Settings/Sens/Value")->text; }
  engine::Slider* Slider(const std::string& name) {
    return world.Get<engine::Slider>("Canvas/Settings/" + name);
  }
  // A finger down at a fraction of a slider's width and lifted there.
  void SlideTo(const std::string& name, float fraction) {
    engine::Rect2D r = world.Get<engine::UiRect>("Canvas/Settings/" + name)->WorldRect();
    engine::Vec2 at{r.x + fraction * r.width, r.y + r.height / 2};
    world.host.Touch().PushDown(0, at);
    world.Frames(1);
    world.host.Touch().PushUp(0, at);
    world.Frames(1);
  }

  test_support::TestWorld world;
};

TEST_F(SettingsControls, SensitivityTextShowsTwoDecimalsAndTheEndsAsWholeNumbers) {
  Start();
  struct Case {
    float position;
    const char* shown;
  } cases[] = {
      {0.35f, "3.50"},
      {1.0f, "10"},
      {0.0f, "0"},
      {0.474f, "4.74"},
      {0.3f, "3.00"},
      {0.9999f, "10.00"},  // rounds to ten while not at the end: not "100", not the end's
                           // "10"
      {0.0001f, "0.00"},
      {0.5f, "5.00"},
      {0.123f, "1.23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    Slider("Sens")->SetValue(c.position);
    EXPECT_EQ(SensText(), c.shown);
    EXPECT_EQ(world.Get<game::SensSliderSettings>("Canvas/Settings/Sens")->valueToShow, c.shown);
  }
  EXPECT_FALSE(Prefs().HasKey("Sensitivity"));  // moving stores nothing; only the release does
}

TEST_F(SettingsControls, SensitivityIsStoredWhenTheFingerIsLifted) {
  engine::LogCapture log;
  Start();
  SlideTo("Sens", 0.474f);
  ASSERT_TRUE(Prefs().HasKey("Sensitivity"));
  const float stored = Prefs().GetFloat("Sensitivity");
  EXPECT_NEAR(stored, 4.74f, 1e-4f);
  EXPECT_EQ(SensText(), "4.74");
  EXPECT_EQ(
      log.Count(LogLevel::Plain, "saved Sensitivity as " + game::SensSliderSettings::DecimalText(stored)), 1);
  EXPECT_EQ(game::SensSliderSettings::DecimalText(4.74f), "4.74");  // no float noise in the line
  EXPECT_EQ(game::SensSliderSettings::DecimalText(10.0f), "10");
}

TEST_F(SettingsControls, StoredSensitivityIsShownAndNothingIsWrittenWithoutOne) {
  struct Case {
    const char* name;
    bool stored;
    float value;
    float position;
    const char* shown;
  } cases[] = {
      {"none stored", false, 0, 0.325f, "3.25"},        {"5 stored", true, 5.0f, 0.5f, "5.00"},
      {"4.74 stored", true, 4.74f, 0.474f, "4.74"},     {"above the top", true, 40.0f, 1.0f, "10"},
      {"not a number", true, INFINITY, 0.325f, "3.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TestWorld w(Config("en"));
    if (c.stored) w.host.Prefs().SetFloat("Sensitivity", c.value);
    ASSERT_TRUE(w.LoadText("SettingsTest", SettingsSceneText()));
    w.Frames(3);
    EXPECT_FLOAT_EQ(w.Get<engine::Slider>("Canvas/Settings/Sens")->value, c.position);
    EXPECT_EQ(w.Get<engine::Text>("Canvas/Settings/Sens/Value")->text, c.shown);
    EXPECT_EQ(w.host.Prefs().HasKey("Sensitivity"), c.stored);
  }
}

TEST_F(SettingsControls, SoundSwitchesSetTheMixerOnlyNearTheirEnds) {
  engine::LogCapture log;
  Start();
  // Nothing stored: each switch stores 0 (on) and stands at 1.
  EXPECT_EQ(log.Count(LogLevel::Plain, "start switch"), 2);
  EXPECT_EQ(Prefs().GetFloat("Music"), 0.0f);
  EXPECT_EQ(Prefs().GetFloat("SFX"), 0.0f);
  EXPECT_FLOAT_EQ(Slider("Effects")->value, 1.0f);
  EXPECT_FLOAT_EQ(Level("GunsSFX"), 6.0f);

  struct Step {
    const char* slider;
    float position;
    const char* key;
    float stored;  // in the store and as the key's mixer level afterwards
    float guns;    // "GunsSFX" afterwards
  } steps[] = {
      {"Effects", 0.5f, "SFX", 0, 6},  // the dead band: nothing changes
      {"Effects", 0.05f, "SFX", -80, -80},
      {"Effects", 0.5f, "SFX", -80, -80},
      {"Effects", 0.95f, "SFX", 0, 6},
      {"Music", 0.1f, "Music", -80, 6},  // the music switch never touches "GunsSFX"
      {"Music", 0.9f, "Music", 0, 6},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.slider) + " at " + std::to_string(s.position));
    Slider(s.slider)->SetValue(s.position);
    EXPECT_EQ(Prefs().GetFloat(s.key), s.stored);
    EXPECT_FLOAT_EQ(Level(s.key), s.stored);
    EXPECT_FLOAT_EQ(Level("GunsSFX"), s.guns);
  }
  EXPECT_FLOAT_EQ(world.Get<game::MusicSwitch>("Canvas/Settings/Effects")->gunsLevel, 6.0f);  // in the dump
}

TEST_F(SettingsControls, SoundSwitchesStartOnTheStoredState) {
  struct Case {
    float music, sfx;
    float musicPosition, sfxPosition;
    const char* musicLine;
    const char* sfxLine;
  } cases[] = {
      {0, -80, 1, 0, "Music == normalValue", "SFX != normalValue"},
      {0.5f, 0, 0, 1, "Music != normalValue", "SFX == normalValue"},  // any value but 0 is off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.musicLine);
    engine::LogCapture log;
    test_support::TestWorld w(Config("en"));
    w.host.Prefs().SetFloat("Music", c.music);
    w.host.Prefs().SetFloat("SFX", c.sfx);
    ASSERT_TRUE(w.LoadText("SettingsTest", SettingsSceneText()));
    w.Frames(2);
    EXPECT_FLOAT_EQ(w.Get<engine::Slider>("Canvas/Settings/Music")->value, c.musicPosition);
    EXPECT_FLOAT_EQ(w.Get<engine::Slider>("Canvas/Settings/Effects")->value, c.sfxPosition);
    EXPECT_TRUE(log.Contains(LogLevel::Plain, c.musicLine));
    EXPECT_TRUE(log.Contains(LogLevel::Plain, c.sfxLine));
    float sfxLevel = 0;
    w.GetEngine().Service<engine::AudioMixer>()->GetFloat("SFX", sfxLevel);
    EXPECT_FLOAT_EQ(sfxLevel, c.sfxPosition == 1 ? 0.0f : -80.0f);
  }
}

TEST_F(SettingsControls, AccelerationToggleSetsTheAimWhenItHasACamera) {
  Start();
  auto* aim = world.Get<engine::PanTiltAim>("Cam");
  auto* withCamera = world.Get<engine::Toggle>("Canvas/Settings/Acceleration");
  auto* withoutCamera = world.Get<engine::Toggle>("Canvas/Settings/AccelerationNoCamera");
  EXPECT_FALSE(withCamera->isOn);  // no key: off, and the aim keeps its authored times
  EXPECT_FLOAT_EQ(aim->horizontalAxis.accelTime, 0.1f);
  EXPECT_FALSE(Prefs().HasKey("Acceleration"));

  struct Step {
    engine::Toggle* toggle;
    bool on;
    float times;  // the aim's four times afterwards
  } steps[] = {
      {withCamera, false, 0.1f},  // no change: no notification
      {withCamera, true, 0.1f},    {withCamera, false, 0.0f},
      {withoutCamera, true, 0.0f},  // only the store changes
      {withCamera, true, 0.1f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.toggle->Object().Name() + (s.on ? " on" : " off"));
    s.toggle->SetIsOn(s.on);
    for (float t : {aim->verticalAxis.accelTime, aim->verticalAxis.decelTime, aim->horizontalAxis.accelTime,
                    aim->horizontalAxis.decelTime})
      EXPECT_FLOAT_EQ(t, s.times);
  }
  EXPECT_EQ(Prefs().GetInt("Acceleration"), 1);

  // A tap flips it through the event system, and the stored value follows.
  world.Tap("Canvas/Settings/Acceleration");
  EXPECT_FALSE(withCamera->isOn);
  EXPECT_EQ(Prefs().GetInt("Acceleration"), 0);
  EXPECT_EQ(world.Get<game::AccelerationToggle>("Canvas/Settings/Acceleration")->toggledFlag, 0);
}

TEST_F(SettingsControls, AccelerationToggleStartsOnExactlyWhenTheStoreHoldsOne) {
  for (int stored : {0, 1, 2}) {
    SCOPED_TRACE(stored);
    test_support::TestWorld w(Config("en"));
    w.host.Prefs().SetInt("Acceleration", stored);
    ASSERT_TRUE(w.LoadText("SettingsTest", SettingsSceneText()));
    w.Frames(2);
    EXPECT_EQ(w.Get<engine::Toggle>("Canvas/Settings/Acceleration")->isOn, stored == 1);
  }
}

TEST_F(SettingsControls, LanguageDropdownListsTheLocalesByTheirOwnNamesAndSelects) {
  struct Case {
    const char* systemLanguage;
    int selected;
  } cases[] = {{"en", 0}, {"fr_FR.UTF-8", 1}, {"de", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.systemLanguage);
    test_support::TestWorld w(Config(c.systemLanguage));
    ASSERT_TRUE(w.LoadText("SettingsTest", SettingsSceneText()));
    w.Frames(2);
    auto* dropdown = w.Get<engine::Dropdown>("Canvas/Settings/Language");
    EXPECT_EQ(dropdown->options, (std::vector<std::string>{"English", "Français", "Deutsch"}));
    EXPECT_EQ(dropdown->value, c.selected);
    EXPECT_EQ(w.Get<engine::Text>("Canvas/Settings/Language/Caption")->text, dropdown->options[c.selected]);
    EXPECT_FALSE(w.host.Prefs().HasKey("Language"));  // showing stores nothing
  }

  // A locale selected elsewhere (the settings loader, in the same frame) moves the dropdown
  // along and stores nothing.
  Start();
  auto* l10n = world.GetEngine().Service<engine::Localization>();
  l10n->SetSelectedIndex(1);
  EXPECT_EQ(world.Get<engine::Dropdown>("Canvas/Settings/Language")->value, 1);
  EXPECT_EQ(world.Get<engine::Text>("Canvas/Settings/Language/Caption")->text, "Français");
  EXPECT_FALSE(Prefs().HasKey("Language"));

  // Picking the third entry by finger: German is selected and 2 stored.
  world.Tap("Canvas/Settings/Language");
  ASSERT_NE(world.Find("Canvas/DropdownList/Item2"), nullptr);
  world.Tap("Canvas/DropdownList/Item2");
  EXPECT_EQ(l10n->SelectedLocale()->code, "de");
  EXPECT_EQ(Prefs().GetInt("Language"), 2);
  EXPECT_EQ(world.Get<engine::Text>("Canvas/Settings/Language/Caption")->text, "Deutsch");
}

TEST_F(SettingsControls, DifficultyDropdownStandsOnTheStoredDifficulty) {
  struct Case {
    const char* name;
    bool stored;
    int value;
    int shown;
  } cases[] = {
      {"none stored: Normal, stored", false, 0, 0},
      {"Hard", true, 1, 1},
      {"beyond the list", true, 7, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    test_support::TestWorld w(Config("en"));
    if (c.stored) w.host.Prefs().SetInt("Difficulty", c.value);
    ASSERT_TRUE(w.LoadText("SettingsTest", SettingsSceneText()));
    w.Frames(2);
    EXPECT_EQ(w.Get<engine::Dropdown>("Canvas/Settings/Difficulty")->value, c.shown);
    ASSERT_TRUE(w.host.Prefs().HasKey("Difficulty"));
    EXPECT_EQ(w.host.Prefs().GetInt("Difficulty"), c.value);  // a value out of range is left as it was
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"Difficulty\" holds 7, outside 0 to 2; using 2"),
              c.value == 7 ? 1 : 0);
    w.Get<engine::Dropdown>("Canvas/Settings/Difficulty")->SetValue(1 - (c.shown == 1 ? 1 : 0));
    EXPECT_EQ(w.host.Prefs().GetInt("Difficulty"), c.shown == 1 ? 0 : 1);
  }
}

TEST_F(SettingsControls, DifficultySettersStoreAndLog) {
  engine::LogCapture log;
  Start();
  // The chooser: opened by its button, Hard stores 1 and hides it.
  world.Tap("Canvas/OpenChooser");
  ASSERT_TRUE(world.Find("Canvas/Chooser")->ActiveSelf());
  world.Tap("Canvas/Chooser/Hard/Label");  // over its label counts as over the button
  EXPECT_EQ(Prefs().GetInt("Difficulty"), 1);
  EXPECT_EQ(log.Count(LogLevel::Plain, "changed difficulty to 1 (indirect)"), 1);
  EXPECT_FALSE(world.Find("Canvas/Chooser")->ActiveSelf());

  // A finger that slides off the Hard button changes nothing.
  Prefs().SetInt("Difficulty", 0);
  world.Tap("Canvas/OpenChooser");
  world.Press("Canvas/Chooser/Hard");
  world.Frames(1);
  world.MoveTo(engine::Vec2(5, 500));
  world.Frames(1);
  world.Lift();
  world.Frames(1);
  EXPECT_EQ(Prefs().GetInt("Difficulty"), 0);
  EXPECT_TRUE(world.Find("Canvas/Chooser")->ActiveSelf());

  // The index form, bound in the scene file to a dropdown's value changes.
  log.Clear();
  auto* bound = world.Get<engine::Dropdown>("Canvas/BoundDifficulty");
  bound->SetValue(2);
  EXPECT_EQ(Prefs().GetInt("Difficulty"), 2);
  EXPECT_TRUE(log.Contains(LogLevel::Plain, "changed difficulty to 2"));
  EXPECT_FALSE(log.Contains("(indirect)"));
  // A difficulty that does not exist is refused and the stored one stays.
  bound->options.push_back("Nightmare");
  bound->SetValue(3);
  EXPECT_EQ(Prefs().GetInt("Difficulty"), 2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "changed difficulty to 3: no such difficulty"));
}

TEST_F(SettingsControls, SettingsPanelOpensAndClosesByItsButtonsAndItsControlsStartWhenShown) {
  Start(false);
  EXPECT_FALSE(Prefs().HasKey("SFX"));  // hidden: its switches have not started
  world.Tap("Canvas/OpenSettings");
  world.Frames(1);
  EXPECT_TRUE(world.Find("Canvas/Settings")->ActiveSelf());
  EXPECT_TRUE(Prefs().HasKey("SFX"));
  EXPECT_EQ(SensText(), "3.25");
  world.Tap("Canvas/Settings/Close");
  EXPECT_FALSE(world.Find("Canvas/Settings")->ActiveSelf());
}

}  // namespace
}  // namespace settings_test
