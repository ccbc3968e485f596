// A zombie's voice: the idle groan's interval drawn at each release and kept while it stays
// out, the groan kept quiet while an attack or death cry sounds, the death cry cutting off
// what sounds, one clip drawn of several, and the sound bank itself.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/ContentLibrary.h"
#include "game/arena/ZombieAudio.h"
#include "game/shared/SoundBanks.h"
#include "tests/game_powerups/World.h"

namespace {

using engine::AudioEventKind;
using powerup_test::World;

// A listener and one zombie's model with its audio source and voice, from the "Zombies" bank.
std::string VoiceScene(const std::string& extraFields = "") {
  return R"({"name": "ZombieVoice", "objects": [
    {"name": "Listener", "position": [0, 1.6, 0], "components": [{"type": "AudioListener"}]},
    {"name": "Sounds", "components": [{"type": "SoundBankLoader", "fields": {"bank": "Zombies"}}]},
    {"name": "Zombie", "position": [0, 0, 6], "children": [
      {"name": "Model", "components": [
        {"type": "AudioSource", "fields": {"playOnAwake": false, "outputGroup": "SFX", "spatialBlend": 1,
                                           "minDistance": 2, "maxDistance": 40}},
        {"type": "ZombieAudio", "fields": {"idleClip": "Zombie_Groan", "attackClip": "Zombie_Attack",
          "dieClips": ["Zombie_Die1", "Zombie_Die2", "Zombie_Die3"],
          "footstepsClips": ["Zombie_Step1", "Zombie_Step2", "Zombie_Step3", "Zombie_Step4"])" +
         extraFields + R"(}}]}]}]})";
}

struct Voice {
  World world;
  explicit Voice(std::uint64_t seed = 1, const std::string& extraFields = "") : world(seed) {
    world.host.Content().AddSceneText("ZombieVoice", VoiceScene(extraFields));
    EXPECT_TRUE(world.Load("ZombieVoice"));
  }
  game::ZombieAudio& audio() { return *world.Get<game::ZombieAudio>("Zombie/Model"); }
  engine::SceneObject& zombie() { return *world.Find("Zombie"); }
  size_t Groans() const { return world.Sounds(AudioEventKind::OneShot, "Zombie_Groan"); }
  // The scaled times of the groans heard while running `seconds`.
  std::vector<double> GroansOver(float seconds) {
    std::vector<double> at;
    const long frames = std::lround(seconds / World::kStep);
    for (long i = 0; i < frames; ++i) {
      const size_t before = Groans();
      world.Frames(1);
      if (Groans() > before) at.push_back(world.Time());
    }
    return at;
  }
};

TEST(ZombieVoice, TheGroanComesAtTheIntervalDrawnAtReleaseAndANewReleaseDrawsAnew) {
  Voice v;
  const double released = v.world.Time();
  const float period = v.audio().idlePeriod;
  EXPECT_GE(period, 15.0f);
  EXPECT_LE(period, 40.0f);
  const std::vector<double> groans = v.GroansOver(2 * period + 1);
  ASSERT_EQ(groans.size(), 2u);
  EXPECT_NEAR(groans[0] - released, period, 1.5 / 60.0);
  EXPECT_NEAR(groans[1] - groans[0], period, 1.5 / 60.0);
  // Back to the pool and out again: a new interval, counted from the new release.
  v.zombie().SetActive(false);
  v.world.Run(1);
  v.zombie().SetActive(true);
  const double again = v.world.Time();
  EXPECT_NE(v.audio().idlePeriod, period);
  const std::vector<double> next = v.GroansOver(v.audio().idlePeriod + 0.5f);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_NEAR(next[0] - again, v.audio().idlePeriod, 1.5 / 60.0);
}

TEST(ZombieVoice, AGroanDueWhileAnAttackOrDeathCrySoundsIsSkippedNotPutOff) {
  struct Case {
    const char* name;
    void (game::ZombieAudio::*cry)();
  };
  for (const Case c : {Case{"attack cry", &game::ZombieAudio::PlayAttackClip},
                       Case{"death cry", &game::ZombieAudio::PlayDieClip}}) {
    SCOPED_TRACE(c.name);
    Voice v;
    const double released = v.world.Time();
    const float period = v.audio().idlePeriod;
    // The cry starts a fifth of a second before the groan falls due.
    v.world.Run(period - 0.2f);
    ASSERT_EQ(v.Groans(), 0u);
    (v.audio().*c.cry)();
    EXPECT_TRUE(v.audio().isPlayingAttackingClip || v.audio().isPlayingDyingClip);
    const std::vector<double> groans = v.GroansOver(period + 0.5f);
    ASSERT_EQ(groans.size(), 1u) << "the first is skipped";
    // Each wait starts on the frame the last one ended: up to a frame late per period.
    EXPECT_NEAR(groans[0] - released, 2 * period, 2.5 / 60.0) << "the next comes on its time";
    EXPECT_FALSE(v.audio().isPlayingAttackingClip);
    EXPECT_FALSE(v.audio().isPlayingDyingClip);
  }
}

TEST(ZombieVoice, TheCryFlagsLastTheCrysLength) {
  Voice v;
  engine::AudioLibrary& clips = *v.world.engine().Service<engine::AudioLibrary>();
  v.audio().PlayAttackClip();
  const float attack = clips.Find("Zombie_Attack")->Length();
  v.world.Run(attack - 0.05f);
  EXPECT_TRUE(v.audio().isPlayingAttackingClip);
  v.world.Run(0.1f);
  EXPECT_FALSE(v.audio().isPlayingAttackingClip);
  v.audio().PlayDieClip();
  const float die = v.audio().dieClips[static_cast<size_t>(v.audio().dieIdx)]->Length();
  v.world.Run(die - 0.05f);
  EXPECT_TRUE(v.audio().isPlayingDyingClip);
  v.world.Run(0.1f);
  EXPECT_FALSE(v.audio().isPlayingDyingClip);
}

TEST(ZombieVoice, TheDeathCryCutsOffWhatSoundsAndEveryCryAndStepIsDrawnFromAll) {
  Voice v;
  v.world.ClearSounds();
  v.audio().PlayAttackClip();
  v.audio().PlayDieClip();
  EXPECT_EQ(v.world.Sounds(AudioEventKind::Stop, "Zombie_Attack"), 1u) << "the attack cry stops";
  std::set<int> deaths;
  std::set<std::string> steps;
  for (int i = 0; i < 60; ++i) {
    v.audio().PlayDieClip();
    deaths.insert(v.audio().dieIdx);
    v.audio().PlayFootStepsClip();
  }
  for (const engine::AudioEvent& e : v.world.audio.Events())
    if (e.kind == AudioEventKind::OneShot && e.clip.starts_with("Zombie_Step")) steps.insert(e.clip);
  EXPECT_EQ(deaths.size(), 3u);
  EXPECT_EQ(steps.size(), 4u);
}

TEST(ZombieVoice, EachSoundPlaysAtItsVolumeOnTheSfxGroupAndFallsOffWithDistance) {
  struct Case {
    const char* clip;
    void (game::ZombieAudio::*play)();
    float scale;
  };
  for (const Case c : {Case{"Zombie_Attack", &game::ZombieAudio::PlayAttackClip, 0.7f},
                       Case{"Zombie_Die", &game::ZombieAudio::PlayDieClip, 0.45f},
                       Case{"Zombie_Step", &game::ZombieAudio::PlayFootStepsClip, 0.15f}}) {
    SCOPED_TRACE(c.clip);
    Voice v;
    v.world.ClearSounds();
    (v.audio().*c.play)();
    v.world.Frames(1);
    const engine::AudioEvent* shot = nullptr;
    for (const engine::AudioEvent& e : v.world.audio.Events())
      if (e.kind == AudioEventKind::OneShot && e.clip.starts_with(c.clip)) shot = &e;
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->group, "SFX");
    EXPECT_EQ(shot->source, "Zombie/Model");
    // Six metres off with a roll-off from two: a third of the volume scale, or near it.
    EXPECT_GT(shot->gain, 0.0f);
    EXPECT_LT(shot->gain, c.scale * 0.5f);
  }
}

TEST(ZombieVoice, TheBankHoldsEveryClipAndAnAttackCryEndsBeforeTheSwingsWindowCloses) {
  const auto& clips = game::SoundBankClips("Zombies");
  std::set<std::string> names;
  for (const auto& clip : clips) {
    names.insert(clip->Name());
    EXPECT_GT(clip->Length(), 0.1f) << clip->Name();
  }
  for (const char* name : {"Zombie_Groan", "Zombie_Attack", "Zombie_Die1", "Zombie_Die2", "Zombie_Die3",
                           "Zombie_Step1", "Zombie_Step2", "Zombie_Step3", "Zombie_Step4"})
    EXPECT_EQ(names.count(name), 1u) << name;
  // The attack state (1.6 s) cries at 0.1 and closes its window with "DisableIsAttacking" at
  // 0.7, which reaches the voice too: the cry must be over by then.
  for (const auto& clip : clips) {
    if (clip->Name() == "Zombie_Attack") {
      EXPECT_LT(clip->Length(), 0.6f * 1.6f);
    }
  }
}

TEST(ZombieVoice, AVoiceWithoutClipsNamesTheFieldAndStaysSilent) {
  World world;
  engine::LogCapture log;
  world.host.Content().AddSceneText("Mute", R"({"name": "Mute", "objects": [
    {"name": "Zombie", "children": [{"name": "Model", "components": [{"type": "ZombieAudio"}]}]}]})");
  ASSERT_TRUE(world.Load("Mute"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Zombie/Model: ZombieAudio needs an AudioSource"));
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "Zombie/Model: ZombieAudio.dieClips: needs at least one clip"));
  auto* audio = world.Get<game::ZombieAudio>("Zombie/Model");
  audio->PlayAttackClip();
  audio->PlayDieClip();
  audio->PlayFootStepsClip();
  world.Run(41);
}

}  // namespace
