// The guns' sounds: single shots, the full-automatic loop with and without its warm-up, and
// the flags that keep a release from cutting a reload sound or the empty click. Also the
// bank of synthesised clips that the scene files name.

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/ContentLibrary.h"
#include "game/arsenal/GunSounds.h"
#include "tests/game_arsenal/ArsenalWorld.h"

namespace {

using arsenal_test::ArsenalWorld;
using arsenal_test::kHolder;
using engine::AudioEventKind;

// Searches from the newest event back and gives null when none of that kind was recorded. The
// pointer leads into the recorded events, so read it before ClearSounds or further frames.
const engine::AudioEvent* Last(ArsenalWorld& world, AudioEventKind kind) {
  const auto& events = world.audio.Events();
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if (it->kind == kind) return &*it;
  return nullptr;
}

TEST(GunSound, SemiAutomaticShotsAreRandomSingleShotsAndAReleaseChangesNothing) {
  ArsenalWorld world;
  // At 6000 rounds a minute the interval is 0.01 seconds, shorter than a frame of 1/60, so each
  // one-frame tap can fire. 200 rounds outlast the 30 taps, which keeps reload sounds and empty
  // clicks out of the counts.
  ASSERT_TRUE(world.LoadRange(
      {.set = {kHolder + "Revolver_:Ammo.ammoInMag=200", kHolder + "Revolver_:Weapon.fireRateMinute=6000"}}));
  ASSERT_TRUE(world.WaitUntilReady());
  world.ClearSounds();
  game::GunAudio* audio = world.AudioOf("Revolver_");
  const float gain = 0.9f * audio->Source()->outputGroup->Gain();
  for (int i = 0; i < 30; ++i) world.Tap("Canvas/FireButton", 1);
  size_t seen[3] = {};
  for (int i = 0; i < 3; ++i)
    seen[i] = world.Sounds(AudioEventKind::OneShot, "Revolver_Fire" + std::to_string(i + 1));
  // The sum shows one clip per shot. If the three clips are drawn evenly, a given one is absent
  // from 30 draws with a chance of (2/3)^30, about 5 in a million, and the world's fixed seed
  // keeps the draws the same from run to run.
  EXPECT_EQ(seen[0] + seen[1] + seen[2], 30u);
  for (size_t count : seen) EXPECT_GT(count, 0u) << "each clip is drawn now and then";
  EXPECT_NEAR(Last(world, AudioEventKind::OneShot)->gain, gain, 1e-4);
  EXPECT_EQ(world.Sounds(AudioEventKind::Stop), 0u) << "releases stop nothing";
}

TEST(GunSound, AFullAutomaticGunStartsItsLoopOnceAndAReleaseStopsIt) {
  struct Case {
    const char* gun;
    int unlock;
    bool warmUp;
  };
  for (const Case& c : {Case{"MachineGun2_", 4, false}, Case{"P90_", 3, true}}) {
    SCOPED_TRACE(c.gun);
    ArsenalWorld world;
    ASSERT_TRUE(world.LoadRange());
    world.UnlockUpTo(c.unlock);
    game::GunAudio* audio = world.AudioOf(c.gun);
    ASSERT_EQ(audio->needsWarmUpFireClip, c.warmUp);
    const std::string loop = std::string(c.gun) + "Loop";
    const std::string warm = std::string(c.gun) + "Fire1";
    world.ClearSounds();
    world.Press("Canvas/FireButton");
    world.Frames(1);
    EXPECT_EQ(world.Sounds(AudioEventKind::OneShot, warm), c.warmUp ? 1u : 0u);
    EXPECT_EQ(world.Sounds(AudioEventKind::Play, loop), c.warmUp ? 0u : 1u);
    // With the warm-up, the loop follows a twentieth of the warm-up shot's length later.
    const float wait = audio->fireClips[0]->Length() / 20.0f;
    // The extra frame covers a wait that ends between two frames. A warm-up clip of 1 second, say,
    // gives a wait of 0.05 seconds, or 3 frames.
    world.Run(wait + 1.0f / 60.0f);
    EXPECT_EQ(world.Sounds(AudioEventKind::Play, loop), 1u);
    // Later shots while the loop sounds add nothing.
    world.Run(1);
    // Shows that more than five rounds are gone; without this the unchanged sound counts would
    // also fit a gun that had stopped firing.
    EXPECT_LT(world.AmmoOf(c.gun)->ammoInMag, world.AmmoOf(c.gun)->maxAmmoInMag - 5);
    EXPECT_EQ(world.Sounds(AudioEventKind::Play, loop), 1u);
    EXPECT_EQ(world.Sounds(AudioEventKind::OneShot, warm), c.warmUp ? 1u : 0u);
    world.Lift();
    world.Frames(1);
    EXPECT_EQ(world.Sounds(AudioEventKind::Stop, loop), 1u);
    EXPECT_FALSE(audio->Source()->IsPlaying());
  }
}

TEST(GunSound, ReleasingDuringTheWarmUpMeansTheLoopNeverStarts) {
  ArsenalWorld world;
  ASSERT_TRUE(world.LoadRange());
  world.UnlockUpTo(3);
  game::GunAudio* audio = world.AudioOf("P90_");
  world.ClearSounds();
  world.Press("Canvas/FireButton");
  world.Frames(1);
  // The flag marks a loop that is still due. If it were already clear, the release below would
  // come too late to test the warm-up.
  ASSERT_TRUE(audio->startFullAutoLoop);
  world.Lift();
  world.Frames(1);
  EXPECT_FALSE(audio->startFullAutoLoop);
  EXPECT_FALSE(audio->isFiring);
  EXPECT_FALSE(audio->WarmUpRunning());
  // Runs on past the warm-up wait, so a timer that survived the release would show itself by
  // starting the loop.
  world.Run(1);
  EXPECT_EQ(world.Sounds(AudioEventKind::Play, "P90_Loop"), 0u);
  EXPECT_EQ(world.Sounds(AudioEventKind::Stop), 0u) << "the warm-up shot plays out";
}

TEST(GunSound, AReleaseCutsNeitherAReloadSoundNorTheEmptyClick) {
  struct Case {
    const char* what;
    int mag, gear;
    const char* clip;
  };
  // Three rounds with a reserve end in a reload; no rounds at all end in the click. Both sounds
  // play on the gun's own source, so a release that stopped that source without checking would cut
  // them.
  const Case cases[] = {{"a reload sound", 3, 100, "Gun_Reload1"}, {"the empty click", 0, 0, "Gun_Empty"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArsenalWorld world;
    ASSERT_TRUE(world.LoadRange({.set = {kHolder + "P90_:Ammo.ammoInMag=" + std::to_string(c.mag),
                                         kHolder + "P90_:Ammo.ammoInGear=" + std::to_string(c.gear)}}));
    world.UnlockUpTo(3);
    game::GunAudio* audio = world.AudioOf("P90_");
    world.Press("Canvas/FireButton");
    // The magazine runs dry (the reload starts) or the gun clicks, with the finger still down.
    ASSERT_TRUE(world.RunUntil([&] { return world.Sounds(AudioEventKind::OneShot, c.clip) > 0; }, 3));
    world.ClearSounds();
    world.Lift();
    world.Frames(1);
    EXPECT_EQ(world.Sounds(AudioEventKind::Stop), 0u);
    EXPECT_TRUE(audio->Source()->IsPlaying()) << c.clip << " plays on";
  }
}

TEST(GunSound, TheNextFullAutomaticShotAfterAReloadSoundStopsTheSourceAndStartsTheLoopAgain) {
  ArsenalWorld world;
  ASSERT_TRUE(world.LoadRange({.set = {kHolder + "MachineGun2_:Ammo.ammoInMag=3"}}));
  world.UnlockUpTo(4);
  game::Ammo* ammo = world.AmmoOf("MachineGun2_");
  world.Press("Canvas/FireButton");
  ASSERT_TRUE(world.RunUntil([&] { return world.Sounds(AudioEventKind::OneShot, "Gun_Reload4") > 0; }, 3));
  // The finger has to come up here, since a hold kept through a reload does not resume fire. The
  // release leaves the reload flag set, and the next shot is what clears it.
  world.Lift();
  world.Frames(1);
  ASSERT_TRUE(world.AudioOf("MachineGun2_")->isPlayingReloadClip);
  ASSERT_TRUE(world.RunUntil([&] { return !ammo->isReloading; }, 3));
  world.ClearSounds();
  world.Press("Canvas/FireButton");
  world.Frames(1);
  EXPECT_GE(world.Sounds(AudioEventKind::Stop), 1u) << "the reload sound is cut";
  EXPECT_EQ(world.Sounds(AudioEventKind::Play, "MachineGun2_Loop"), 1u);
  EXPECT_FALSE(world.AudioOf("MachineGun2_")->isPlayingReloadClip);
}

TEST(GunSoundBank, TheScenesClipsAreThereOnceAndAnUnknownBankFailsTheLoad) {
  ArsenalWorld world;
  ASSERT_TRUE(world.LoadRange());
  // The library is a service of the engine and outlives a scene, so loading again must not add the
  // clips twice. The size is checked as a lower bound, which leaves room for clips from elsewhere.
  auto* library = world.engine().Service<engine::AudioLibrary>();
  const size_t clips = library->Size();
  EXPECT_GE(clips, game::GunClips().size());
  for (const char* name : {"Revolver_Fire1", "P90_Loop", "RPG_Fire1", "RPG_Explosion", "Gun_Reload4",
                           "Gun_Equip", "Gun_Empty", "Minigun_Loop"})
    EXPECT_TRUE(library->Has(name)) << name;
  ASSERT_TRUE(world.LoadRange()) << "a second load finds the clips there";
  EXPECT_EQ(library->Size(), clips);

  // A misspelt bank has to fail the load with both its value and its field named, rather than
  // leave the guns without sound.
  world.host.Content().AddSceneText("BadBank",
                                    R"({"name": "BadBank", "objects": [{"name": "Holder", "components": [
        {"type": "GunSounds", "fields": {"bank": "Gunz"}}]}]})");
  std::string error;
  EXPECT_FALSE(world.host.LoadScene("BadBank", &error));
  EXPECT_NE(error.find("unknown sound bank \"Gunz\""), std::string::npos) << error;
  EXPECT_NE(error.find("GunSounds.bank"), std::string::npos) << error;
}

}  // namespace
