// The settings loader on a scene of its own: the defaults it writes at creation and once the
// localization is ready, the frame rate it asks for (and that the window then holds), the
// mixer levels from the stored "Music" and "SFX", and the stored "Language", in range or not.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/RunWindowed.h"
#include "engine/render/WindowOptions.h"
#include "game/settings/SettingsLoader.h"
#include "tests/game_settings/LoaderWorld.h"

namespace settings_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kReady = 3;  // frames after which the localization is ready and the routine has ended

game::SettingsLoader* LoaderOf(const LoaderWorld& world) {
  return world.Get<game::SettingsLoader>("GameManager");
}

TEST(SettingsLoader, AnEmptyStoreGetsItsDefaultsAndTheMixerItsLevels) {
  LoaderWorld world;
  ASSERT_TRUE(world.LoadSettingsScene());
  engine::PrefsStore& prefs = world.Prefs();
  // At creation: the sensitivity and the acceleration, each saved.
  EXPECT_FLOAT_EQ(prefs.GetFloat("Sensitivity"), 3.25f);
  EXPECT_EQ(prefs.GetInt("Acceleration"), 1);
  EXPECT_FALSE(prefs.HasUnsavedChanges());
  EXPECT_FALSE(prefs.HasKey("Music"));
  EXPECT_FALSE(prefs.HasKey("SFX"));
  EXPECT_EQ(LoaderOf(world)->musicKey, "Music");
  EXPECT_EQ(LoaderOf(world)->sfxKey, "SFX");

  world.Frames(kReady);
  ASSERT_TRUE(world.L10n().IsReady());
  // Once the localization is ready: both sound keys stored on, the mixer at 0 dB, "GunsSFX"
  // left at its authored +6 dB and never set; no language stored, none chosen.
  EXPECT_TRUE(prefs.HasKey("Music"));
  EXPECT_TRUE(prefs.HasKey("SFX"));
  EXPECT_FLOAT_EQ(prefs.GetFloat("Music"), 0.0f);
  EXPECT_FLOAT_EQ(prefs.GetFloat("SFX"), 0.0f);
  EXPECT_FALSE(prefs.HasUnsavedChanges());
  EXPECT_FLOAT_EQ(world.Level("Music"), 0.0f);
  EXPECT_FLOAT_EQ(world.Level("SFX"), 0.0f);
  EXPECT_EQ(world.Sets("Music"), 1);
  EXPECT_EQ(world.Sets("SFX"), 1);
  EXPECT_EQ(world.Sets("GunsSFX"), 0);
  EXPECT_FLOAT_EQ(world.Level("GunsSFX"), 6.0f);
  EXPECT_FALSE(prefs.HasKey("Language"));
  EXPECT_FALSE(prefs.HasKey("Difficulty"));  // the difficulty loader's business
  EXPECT_EQ(LoaderOf(world)->languageLocaleIdx, 0);
  EXPECT_EQ(world.L10n().SelectedLocale()->code, "en");
}

TEST(SettingsLoader, StoredDefaultsAreKept) {
  LoaderWorld world;
  world.Prefs().SetFloat("Sensitivity", 7.5f);
  world.Prefs().SetInt("Acceleration", 0);
  world.Prefs().Save();
  ASSERT_TRUE(world.LoadSettingsScene());
  world.Frames(kReady);
  EXPECT_FLOAT_EQ(world.Prefs().GetFloat("Sensitivity"), 7.5f);
  EXPECT_EQ(world.Prefs().GetInt("Acceleration"), 0);
}

TEST(SettingsLoader, TheStoredSoundKeysSetTheMixer) {
  struct Case {
    const char* what;
    std::optional<float> music, sfx;  // stored before the load; nullopt: missing
    float musicDb, sfxDb, gunsDb;     // the mixer's levels afterwards
    int gunsSets;                     // "GunsSFX" set by the loader (0: left at its authored +6)
  };
  const Case cases[] = {
      {"both missing", std::nullopt, std::nullopt, 0, 0, 6, 0},
      {"both on", 0.0f, 0.0f, 0, 0, 6, 1},
      {"both off", -80.0f, -80.0f, -80, -80, -80, 1},
      {"music off, effects missing", -80.0f, std::nullopt, -80, 0, 6, 0},
      {"music missing, effects off", std::nullopt, -80.0f, 0, -80, -80, 1},
      {"any non-zero music is off", 0.5f, 0.0f, -80, 0, 6, 1},
      {"any non-zero effects are off", 0.0f, 3.0f, 0, -80, -80, 1},
      {"a positive level is off too", 20.0f, -0.001f, -80, -80, -80, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoaderWorld world;
    if (c.music) world.Prefs().SetFloat("Music", *c.music);
    if (c.sfx) world.Prefs().SetFloat("SFX", *c.sfx);
    world.Prefs().Save();
    ASSERT_TRUE(world.LoadSettingsScene());
    world.Frames(kReady);
    EXPECT_FLOAT_EQ(world.Level("Music"), c.musicDb);
    EXPECT_FLOAT_EQ(world.Level("SFX"), c.sfxDb);
    EXPECT_FLOAT_EQ(world.Level("GunsSFX"), c.gunsDb);
    EXPECT_EQ(world.Sets("GunsSFX"), c.gunsSets);
    EXPECT_EQ(world.Sets("Music"), 1);
    EXPECT_EQ(world.Sets("SFX"), 1);
    // Stored values stay as they were; missing ones are stored on.
    EXPECT_FLOAT_EQ(world.Prefs().GetFloat("Music"), c.music.value_or(0.0f));
    EXPECT_FLOAT_EQ(world.Prefs().GetFloat("SFX"), c.sfx.value_or(0.0f));
  }
}

TEST(SettingsLoader, TheLevelsWaitForTheLocalization) {
  LoaderWorld world;
  world.Prefs().SetFloat("Music", -80);
  world.Prefs().Save();
  ASSERT_TRUE(world.LoadSettingsScene());
  EXPECT_FALSE(world.L10n().IsReady());
  EXPECT_FLOAT_EQ(world.Level("Music"), 0.0f);  // the authored level until the routine resumes
  EXPECT_EQ(world.Sets("Music"), 0);
  ASSERT_TRUE(world.RunUntil([&] { return world.Sets("Music") > 0; }, 0.5f));
  EXPECT_TRUE(world.L10n().IsReady());
  EXPECT_FLOAT_EQ(world.Level("Music"), -80.0f);
}

TEST(SettingsLoader, TheStoredLanguageIsSelectedAndKeptInsideTheLocales) {
  struct Case {
    std::optional<int> stored;
    const char* code;     // the selected locale afterwards (the system language is English)
    int index;            // languageLocaleIdx afterwards
    const char* warning;  // "" for none
  };
  const Case cases[] = {
      {std::nullopt, "en", 0, ""},
      {0, "en", 0, ""},
      {1, "fr", 1, ""},
      {2, "de", 2, ""},
      {3, "de", 2, "\"Language\" holds 3, outside 0 to 2; using 2"},
      {9, "de", 2, "\"Language\" holds 9, outside 0 to 2; using 2"},
      {-4, "en", 0, "\"Language\" holds -4, outside 0 to 2; using 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "missing");
    LoaderWorld world;
    ASSERT_EQ(world.L10n().AvailableLocales().size(), 3u);
    if (c.stored) world.Prefs().SetInt("Language", *c.stored);
    world.Prefs().SetFloat("Music", -80);  // so that the volume steps are seen to run
    world.Prefs().Save();
    LogCapture log;
    ASSERT_TRUE(world.LoadSettingsScene());
    world.Frames(kReady);
    ASSERT_NE(world.L10n().SelectedLocale(), nullptr);
    EXPECT_EQ(world.L10n().SelectedLocale()->code, c.code);
    EXPECT_EQ(LoaderOf(world)->languageLocaleIdx, c.index);
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"Language\" holds"), *c.warning != '\0' ? 1 : 0);
    if (*c.warning != '\0') {
      EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
    }
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);
    // The stored value is left as it is; the volume steps ran after the language.
    if (c.stored) {
      EXPECT_EQ(world.Prefs().GetInt("Language"), *c.stored);
    }
    EXPECT_FLOAT_EQ(world.Level("Music"), -80.0f);
    EXPECT_FLOAT_EQ(world.Level("GunsSFX"), 6.0f);
    EXPECT_TRUE(world.Prefs().HasKey("SFX"));
    EXPECT_FLOAT_EQ(world.Level("SFX"), 0.0f);
  }
}

TEST(SettingsLoader, WithNoLocalesAStoredLanguageIsAnErrorAndTheVolumesStillRun) {
  const std::filesystem::path empty = std::filesystem::path(testing::TempDir()) / "settings_no_locales";
  std::filesystem::create_directories(empty);
  LogCapture log;
  BareRig rig(60, empty.string());
  rig.prefs->SetInt("Language", 1);
  rig.prefs->SetFloat("SFX", -80);
  rig.prefs->Save();
  ASSERT_TRUE(rig.Load(SettingsSceneText()));
  rig.Frames(kReady);
  ASSERT_TRUE(rig.l10n.IsReady());
  EXPECT_TRUE(rig.l10n.AvailableLocales().empty());
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "\"Language\" cannot be used: there are no choices to pick from"));
  EXPECT_EQ(rig.l10n.SelectedIndex(), -1);
  EXPECT_FLOAT_EQ(rig.Level("SFX"), -80.0f);
  EXPECT_FLOAT_EQ(rig.Level("GunsSFX"), -80.0f);
  EXPECT_FLOAT_EQ(rig.Level("Music"), 0.0f);
  EXPECT_TRUE(rig.prefs->HasKey("Music"));
}

TEST(SettingsLoader, TheTargetFrameRateIsTheRefreshRateOrThePlatformsDefault) {
  struct Case {
    float refreshRate;
    int target;           // Time::targetFrameRate after the creation step
    const char* warning;  // the whole line, "" for none
  };
  const Case cases[] = {
      {60, 60, ""},
      {90, 90, ""},
      {144, 144, ""},
      {59.94f, 60, ""},
      {1, 1, ""},
      {1000, 1000, ""},
      {0, -1, "Couldn't set the target frame rate to 0"},
      {0.4f, -1, "Couldn't set the target frame rate to 0"},
      {-30, -1, "Couldn't set the target frame rate to -30"},
      {1001, -1, "Couldn't set the target frame rate to 1001"},
      {kNaN, -1, "Couldn't set the target frame rate to 0"},
      {kInf, -1, "Couldn't set the target frame rate to 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refreshRate);
    LogCapture log;
    BareRig rig(c.refreshRate);
    EXPECT_EQ(rig.engine->GetTime().targetFrameRate, -1);  // nothing asked before the loader
    ASSERT_TRUE(rig.Load(SettingsSceneText()));
    EXPECT_EQ(rig.engine->GetTime().targetFrameRate, c.target);
    int warnings = 0;
    for (const engine::LogLine& line : log.Lines())
      if (line.level == LogLevel::Warning && line.text.rfind("Couldn't set", 0) == 0) {
        ++warnings;
        EXPECT_EQ(line.text, c.warning);
      }
    EXPECT_EQ(warnings, *c.warning != '\0' ? 1 : 0);
    // The creation step goes on after a failure: the defaults are written all the same.
    EXPECT_FLOAT_EQ(rig.prefs->GetFloat("Sensitivity"), 3.25f);
    EXPECT_EQ(rig.prefs->GetInt("Acceleration"), 1);
  }
}

TEST(SettingsLoader, TheWindowHoldsTheLoadersFrameRateUnlessFpsOrVsyncSaysOtherwise) {
  struct Case {
    float refreshRate;  // the engine's, whose whole hertz the loader asks for
    int fps;            // --fps (0: not given)
    bool vsync;         // vsync paces the frames
    int held;           // what the window's loop holds
  };
  const Case cases[] = {
      {90, 0, false, 90},    // the loader's target
      {144, 0, false, 144},  //
      {90, 30, false, 30},   // --fps overrides it for the session
      {90, 0, true, 0},      // vsync paces: no hold on top of it
      {90, 30, true, 30},    // --fps holds even with vsync
      {0, 0, false, 0},      // the platform's default (-1): no hold
      {0, 45, false, 45},    //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.refreshRate << " Hz, --fps " << c.fps << ", vsync " << c.vsync);
    LogCapture quiet;
    BareRig rig(c.refreshRate);
    ASSERT_TRUE(rig.Load(SettingsSceneText()));
    engine::WindowOptions options;
    options.fps = c.fps;
    EXPECT_EQ(engine::HeldFrameRate(options, rig.engine->GetTime(), c.vsync), c.held);
  }
  // Without a settings loader the engine asks for nothing, and nothing is held.
  BareRig rig(90);
  ASSERT_TRUE(rig.Load(R"({"objects": [{"name": "Empty"}]})"));
  EXPECT_EQ(engine::HeldFrameRate(engine::WindowOptions{}, rig.engine->GetTime(), false), 0);
}

TEST(SettingsLoader, RefreshHertzRoundsAndGivesZeroForNoNumber) {
  EXPECT_EQ(game::SettingsLoader::RefreshHertz(59.94f), 60);
  EXPECT_EQ(game::SettingsLoader::RefreshHertz(74.5f), 75);
  EXPECT_EQ(game::SettingsLoader::RefreshHertz(-2.4f), -2);
  EXPECT_EQ(game::SettingsLoader::RefreshHertz(kNaN), 0);
  EXPECT_EQ(game::SettingsLoader::RefreshHertz(-kInf), 0);
  EXPECT_EQ(game::SettingsLoader::RefreshHertz(3e9f), 1000000);
}

TEST(SettingsLoader, EmptyGroupsAreNamedAndTheKeysStillStored) {
  LoaderWorld world;
  LogCapture log;
  ASSERT_TRUE(world.LoadText("NoGroups", R"({"objects": [{"name": "GameManager", "components": [
      {"type": "SettingsLoader"}]}]})"));
  world.Frames(kReady);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "GameManager: SettingsLoader.musicGroup is empty"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "GameManager: SettingsLoader.sfxGroup is empty"));
  EXPECT_TRUE(world.Prefs().HasKey("Music"));
  EXPECT_TRUE(world.Prefs().HasKey("SFX"));
  EXPECT_EQ(world.Sets("Music"), 0);
  EXPECT_EQ(world.Sets("SFX"), 0);
}

}  // namespace
}  // namespace settings_test
