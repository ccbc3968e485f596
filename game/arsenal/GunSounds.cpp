#include "game/arsenal/GunSounds.h"

#include <cstdint>
#include <utility>

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/shared/SoundPresets.h"

namespace game {

BACKLINE_COMPONENT(GunSounds) {
  type.Base<SoundBankLoader>();
}

namespace {

using engine::AudioClipPtr;
using engine::synth::Envelope;
using engine::synth::SoundBuilder;
using engine::synth::Wave;

// A single shot: `power` is the body of the blast (a heavy pistol above 1, a submachine gun
// below), `pitch` the thump's starting frequency, so that guns of one class still differ.
AudioClipPtr Shot(std::string name, float power, float pitch, std::uint64_t seed) {
  return SoundBuilder(std::move(name), 0.14f + 0.32f * power, SoundBuilder::kDefaultRate, seed)
      .Noise(0.55f, {0.0005f, 0, 0.03f})
      .Noise(1.0f, {0.001f, 0.01f, 0.22f * power}, 0, 4200)
      .Tone(Wave::Sine, pitch, 45, 0.9f * power, {0.002f, 0, 0.17f * power})
      .HighPass(30)
      .Normalize()
      .Build();
}

// The launcher: a pop, then the long hiss of the motor.
AudioClipPtr RocketLaunch(std::string name) {
  return SoundBuilder(std::move(name), 1.1f, SoundBuilder::kDefaultRate, 41)
      .Noise(0.8f, {0.001f, 0.01f, 0.12f}, 0, 1800)
      .Tone(Wave::Sine, 90, 40, 0.9f, {0.003f, 0, 0.25f})
      .Noise(0.6f, {0.08f, 0.35f, 0.55f}, 0.04f, 6500)
      .Tone(Wave::Saw, 180, 120, 0.12f, {0.05f, 0.3f, 0.5f}, 0.05f)
      .HighPass(40)
      .Normalize(0.85f)
      .Build();
}

// The rocket's blast: a deep boom with a rumbling tail.
AudioClipPtr Explosion(std::string name) {
  return SoundBuilder(std::move(name), 1.8f, SoundBuilder::kDefaultRate, 43)
      .Noise(1.0f, {0.002f, 0.04f, 1.2f}, 0, 900)
      .Tone(Wave::Sine, 70, 28, 1.0f, {0.004f, 0.05f, 0.9f})
      .Noise(0.5f, {0.001f, 0, 0.08f}, 0, 5000)
      .LowPass(2500)
      .Normalize(0.9f)
      .Build();
}

// The four parts of a reload, in the order the clip plays them: the catch, the magazine
// out, the magazine in, the slide.
AudioClipPtr ReloadPart(std::string name, int part) {
  SoundBuilder b(std::move(name), 0.35f, SoundBuilder::kDefaultRate, 60 + static_cast<std::uint64_t>(part));
  switch (part) {
    case 1:  // the magazine catch
      b.Tone(Wave::Square, 2400, 2000, 0.3f, {0.0005f, 0, 0.02f}).Noise(0.6f, {0.0003f, 0, 0.015f}, 0, 7000);
      break;
    case 2:  // the magazine slides out
      b.Noise(0.7f, {0.01f, 0.04f, 0.12f}, 0, 3000)
          .Tone(Wave::Triangle, 1300, 900, 0.25f, {0.002f, 0, 0.1f}, 0.02f);
      break;
    case 3:  // the new magazine seats
      b.Noise(1.0f, {0.0005f, 0.003f, 0.05f}, 0, 5000)
          .Tone(Wave::Triangle, 1900, 1700, 0.35f, {0.001f, 0, 0.12f})
          .Tone(Wave::Sine, 220, 120, 0.4f, {0.001f, 0, 0.08f});
      break;
    default:  // the slide goes back and home
      b.Noise(0.8f, {0.0005f, 0.01f, 0.05f}, 0, 6000)
          .Tone(Wave::Square, 900, 700, 0.25f, {0.001f, 0, 0.06f})
          .Noise(1.0f, {0.0005f, 0.004f, 0.06f}, 0.12f, 5000)
          .Tone(Wave::Square, 1100, 800, 0.25f, {0.001f, 0, 0.07f}, 0.12f);
      break;
  }
  return b.HighPass(200).Normalize(0.8f).Build();
}

// Taking a gun in hand: a cloth rustle and two light metal knocks.
AudioClipPtr EquipRattle(std::string name) {
  return SoundBuilder(std::move(name), 0.4f, SoundBuilder::kDefaultRate, 71)
      .Noise(0.4f, {0.02f, 0.05f, 0.12f}, 0, 2500)
      .Tone(Wave::Triangle, 1600, 1400, 0.3f, {0.001f, 0, 0.06f}, 0.08f)
      .Tone(Wave::Triangle, 2100, 1800, 0.25f, {0.001f, 0, 0.05f}, 0.2f)
      .Noise(0.5f, {0.0005f, 0, 0.02f}, 0.2f, 8000)
      .HighPass(150)
      .Normalize(0.7f)
      .Build();
}

std::vector<AudioClipPtr> MakeGunClips() {
  std::vector<AudioClipPtr> clips;
  // Semi-automatic guns: three shots each, drawn at random per shot.
  struct Single {
    const char* gun;
    float power;
    float pitch;
  };
  const Single singles[] = {{"Revolver_", 1.25f, 150}, {"M1911_", 0.95f, 170}, {"Deagle_", 1.55f, 130}};
  std::uint64_t seed = 1;
  for (const Single& s : singles)
    for (int i = 1; i <= 3; ++i)
      clips.push_back(Shot(std::string(s.gun) + "Fire" + std::to_string(i),
                           s.power * (1.0f - 0.04f * (i - 1)), s.pitch + 8.0f * static_cast<float>(i - 1),
                           seed++));
  // Full-automatic guns: the warm-up shot and the loop at the gun's own fire rate.
  struct Automatic {
    const char* gun;
    float power;
    float shotsPerSecond;
  };
  const Automatic automatics[] = {{"P90_", 0.7f, 10.0f},
                                  {"MachineGun2_", 0.85f, 650.0f / 60.0f},
                                  {"Uzi_", 0.65f, 15.0f},
                                  {"RPK_", 1.0f, 800.0f / 60.0f},
                                  {"Minigun_", 0.8f, 25.0f}};
  for (const Automatic& a : automatics) {
    clips.push_back(Shot(std::string(a.gun) + "Fire1", a.power, 160, seed++));
    clips.push_back(sounds::AutoFireLoop(std::string(a.gun) + "Loop", a.shotsPerSecond, 4, seed++));
  }
  clips.push_back(RocketLaunch("RPG_Fire1"));
  clips.push_back(Explosion("RPG_Explosion"));
  for (int part = 1; part <= 4; ++part)
    clips.push_back(ReloadPart("Gun_Reload" + std::to_string(part), part));
  clips.push_back(EquipRattle("Gun_Equip"));
  clips.push_back(sounds::Click("Gun_Empty", 2600, 81));
  return clips;
}

}  // namespace

BACKLINE_SOUND_BANK("Guns", MakeGunClips);

const std::vector<engine::AudioClipPtr>& GunClips() {
  return SoundBankClips("Guns");
}

}  // namespace game
