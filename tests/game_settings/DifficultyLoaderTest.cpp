// The difficulty loader on a scene of its own (the stored difficulty picks the spawn rate, a
// missing one stores Normal, one outside 0 to 2 is clamped), and both loaders in the Garden:
// the defaults an empty store gets before the player's look reads them, the three rates and
// the stage targets they give, and the music bed on the mixer's "Music" group.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/render/RunWindowed.h"
#include "engine/render/WindowOptions.h"
#include "game/arena/SpawnManager.h"
#include "game/player/PlayerLook.h"
#include "game/settings/GameDifficultyLoader.h"
#include "game/settings/SettingsLoader.h"
#include "tests/game_settings/LoaderWorld.h"

namespace settings_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;

constexpr const char* kGarden = "TheGardenSceneV2";

TEST(GameDifficultyLoader, TheStoredDifficultyPicksTheSpawnRate) {
  struct Case {
    const char* what;
    std::optional<int> stored;
    float rate;           // the director's spawnRate once the scene has started
    int storedAfter;      // "Difficulty" afterwards
    const char* warning;  // "" for none
  };
  const Case cases[] = {
      {"missing", std::nullopt, 0.5f, 0, ""},
      {"Normal", 0, 0.5f, 0, ""},
      {"Hard", 1, 1.5f, 1, ""},
      {"Impossible", 2, 2.5f, 2, ""},
      {"one past the end", 3, 2.5f, 3, "\"Difficulty\" holds 3, outside 0 to 2; using 2"},
      {"far past the end", 70, 2.5f, 70, "\"Difficulty\" holds 70, outside 0 to 2; using 2"},
      {"negative", -1, 0.5f, -1, "\"Difficulty\" holds -1, outside 0 to 2; using 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoaderWorld world;
    if (c.stored) {
      world.Prefs().SetInt("Difficulty", *c.stored);
      world.Prefs().Save();
    }
    LogCapture log;
    ASSERT_TRUE(world.LoadDifficultyScene());
    auto* loader = world.Get<game::GameDifficultyLoader>("GameManager");
    auto* director = world.Get<game::SpawnManager>("GameManager");
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(director, nullptr);
    // Made at creation; applied at scene start (a load outside a frame starts the scene at
    // once), over the scene's own 9.
    ASSERT_EQ(loader->spawnRates.size(), 3u);
    EXPECT_FLOAT_EQ(loader->spawnRates[0], 0.5f);
    EXPECT_FLOAT_EQ(loader->spawnRates[1], 1.5f);
    EXPECT_FLOAT_EQ(loader->spawnRates[2], 2.5f);
    EXPECT_FLOAT_EQ(director->spawnRate, c.rate);
    world.Frames(1);
    EXPECT_FLOAT_EQ(director->spawnRate, c.rate);
    EXPECT_TRUE(world.Prefs().HasKey("Difficulty"));
    EXPECT_EQ(world.Prefs().GetInt("Difficulty"), c.storedAfter);
    EXPECT_FALSE(world.Prefs().HasUnsavedChanges());
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"Difficulty\" holds"), *c.warning != '\0' ? 1 : 0);
    if (*c.warning != '\0') {
      EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
    }
  }
}

TEST(GameDifficultyLoader, AnEmptySpawnManagerIsNamed) {
  LoaderWorld world;
  LogCapture log;
  ASSERT_TRUE(world.LoadText("NoDirector", R"({"objects": [{"name": "GameManager", "components": [
      {"type": "GameDifficultyLoader", "fields": {"hardSpawnRate": 2}}]}]})"));
  world.Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "GameManager: GameDifficultyLoader.spawnManager is empty"));
  EXPECT_EQ(world.Prefs().GetInt("Difficulty"), 0);  // the default is stored all the same
}

TEST(GardenSettings, AnEmptyStoreGetsTheDefaultsBeforeTheLookReadsThem) {
  LoaderWorld world;
  ASSERT_TRUE(world.Load(kGarden));
  // The creation step, before any scene start.
  EXPECT_FLOAT_EQ(world.Prefs().GetFloat("Sensitivity"), 3.25f);
  EXPECT_EQ(world.Prefs().GetInt("Acceleration"), 1);
  EXPECT_EQ(world.GetEngine().GetTime().targetFrameRate, 60);  // the host's engine refreshes at 60 Hz
  EXPECT_EQ(engine::HeldFrameRate(engine::WindowOptions{}, world.GetEngine().GetTime(), false), 60);
  world.Frames(3);
  // The look starts on the stored default (its own would be 3.5).
  EXPECT_FLOAT_EQ(world.Get<game::PlayerLook>("Player")->lookSpeed, 3.25f);
  EXPECT_FLOAT_EQ(world.Prefs().GetFloat("Music"), 0.0f);
  EXPECT_FLOAT_EQ(world.Prefs().GetFloat("SFX"), 0.0f);
  EXPECT_EQ(world.Prefs().GetInt("Difficulty"), 0);
  EXPECT_FALSE(world.Prefs().HasKey("Language"));
  EXPECT_FALSE(world.Prefs().HasUnsavedChanges());
  EXPECT_FLOAT_EQ(world.Get<game::SpawnManager>("GameManager")->spawnRate, 1.0f);
  EXPECT_FLOAT_EQ(world.Level("Music"), 0.0f);
  EXPECT_FLOAT_EQ(world.Level("SFX"), 0.0f);
  EXPECT_FLOAT_EQ(world.Level("GunsSFX"), 6.0f);
  EXPECT_EQ(world.Sets("GunsSFX"), 0);
}

TEST(GardenSettings, TheDifficultiesGiveTheirRatesAndStageTargets) {
  // The director's stage target 3 + callNumber^spawnRate x 0.05, truncated and capped at the
  // Garden's 32 zombies, after 1, 5 and 10 minutes of 3 s ticks (20, 100 and 200 ticks):
  // the figures of docs/game/arena.md.
  struct Case {
    std::optional<int> stored;
    float rate;
    int afterOne, afterFive, afterTen;
  };
  const Case cases[] = {
      {std::nullopt, 1.0f, 4, 8, 13},
      {0, 1.0f, 4, 8, 13},
      {1, 1.2f, 4, 15, 31},
      {2, 1.4f, 6, 32, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "missing");
    LoaderWorld world;
    if (c.stored) {
      world.Prefs().SetInt("Difficulty", *c.stored);
      world.Prefs().Save();
    }
    ASSERT_TRUE(world.Load(kGarden));
    world.Frames(1);
    auto* director = world.Get<game::SpawnManager>("GameManager");
    ASSERT_NE(director, nullptr);
    EXPECT_FLOAT_EQ(director->spawnRate, c.rate);
    EXPECT_FLOAT_EQ(director->zombiesWaitTime, 3.0f);
    EXPECT_EQ(director->totalZombies, 32);
    const int ticks[] = {20, 100, 200};
    const int targets[] = {c.afterOne, c.afterFive, c.afterTen};
    for (int i = 0; i < 3; ++i) {
      director->callNumber = ticks[i];
      director->UpdateZombiesOnStage();
      EXPECT_EQ(director->zombiesOnStage, targets[i]) << "after " << ticks[i] << " ticks";
    }
  }
}

TEST(GardenSettings, TheMusicBedLoopsOnTheMusicGroupAndTheStoredMusicMutesIt) {
  struct Case {
    std::optional<float> music;
    float gain;  // the bed's voice once the loader has run: the source's 0.5 x the group's gain
  };
  const Case cases[] = {{std::nullopt, 0.5f}, {0.0f, 0.5f}, {-80.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music ? std::to_string(*c.music) : "missing");
    LoaderWorld world;
    if (c.music) {
      world.Prefs().SetFloat("Music", *c.music);
      world.Prefs().Save();
    }
    ASSERT_TRUE(world.Load(kGarden));
    world.Frames(3);
    const engine::HeadlessAudioBackend::Voice* bed = nullptr;
    for (const auto& voice : world.Sound().Playing())
      if (voice.clip == "Music_Arena") bed = &voice;
    ASSERT_NE(bed, nullptr);
    EXPECT_TRUE(bed->loop);
    EXPECT_FALSE(bed->oneShot);
    EXPECT_EQ(bed->group, "Music");
    EXPECT_EQ(bed->source, "Music");
    EXPECT_NEAR(bed->gain, c.gain, 1e-6);
    // Still sounding long after its 19.2 s: it loops.
    world.Run(25);
    EXPECT_EQ(world.Sound().Count(engine::AudioEventKind::Finish, "Music_Arena"), 0u);
    EXPECT_EQ(world.Sound().Count(engine::AudioEventKind::Play, "Music_Arena"), 1u);
  }
}

TEST(GardenSettings, TheMusicBedIsALoopOfEightBars) {
  LoaderWorld world;
  ASSERT_TRUE(world.Load(kGarden));
  const engine::AudioClipPtr bed = world.GetEngine().Service<engine::AudioLibrary>()->Find("Music_Arena");
  ASSERT_NE(bed, nullptr);
  EXPECT_NEAR(bed->Length(), 19.2f, 1e-3);
  const std::vector<float>& s = bed->Samples();
  ASSERT_FALSE(s.empty());
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 0.8f, 1e-4);
  // It joins without a click: both ends are close to silence.
  EXPECT_LT(std::fabs(s.front()), 0.01f);
  EXPECT_LT(std::fabs(s.back()), 0.01f);
}

}  // namespace
}  // namespace settings_test
