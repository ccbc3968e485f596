// The zombies' sound bank ("Zombies"): the idle groan, the attack cry, three death cries and
// four footsteps, synthesised like the guns' sounds. Voices are buzzing saw and square tones
// with a slow vibrato through a low-pass, over a breath of filtered noise; footsteps are a
// dull thud with a scuff of grit.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/Synth.h"
#include "game/shared/SoundBanks.h"

namespace game {
namespace {

using engine::AudioClipPtr;
using engine::synth::SoundBuilder;
using engine::synth::Wave;

// A long, low moan that sags in pitch, with a rattling breath under it.
AudioClipPtr Groan(std::string name) {
  return SoundBuilder(std::move(name), 1.6f, SoundBuilder::kDefaultRate, 201)
      .Tone(Wave::Saw, 92, 70, 0.55f, {0.25f, 0.55f, 0.75f}, 0, 4.5f, 35)
      .Tone(Wave::Square, 139, 104, 0.18f, {0.3f, 0.45f, 0.7f}, 0.05f, 6, 25)
      .Noise(0.35f, {0.2f, 0.6f, 0.7f}, 0, 700)
      .LowPass(1100)
      .HighPass(45)
      .Normalize(0.8f)
      .Build();
}

// The swing: a short, rising snarl that breaks off. Kept shorter than the time from the
// attack state's cry event to its "DisableIsAttacking" event (0.6 of the 1.6 s state).
AudioClipPtr AttackCry(std::string name) {
  return SoundBuilder(std::move(name), 0.85f, SoundBuilder::kDefaultRate, 203)
      .Tone(Wave::Saw, 150, 230, 0.6f, {0.05f, 0.25f, 0.5f}, 0, 9, 60)
      .Tone(Wave::Square, 300, 420, 0.15f, {0.05f, 0.2f, 0.45f}, 0, 11, 50)
      .Noise(0.6f, {0.02f, 0.25f, 0.5f}, 0, 2400)
      .LowPass(2600)
      .HighPass(80)
      .Normalize(0.85f)
      .Build();
}

// A death: a cry that falls away into a gurgle; `pitch` and `seconds` make the three differ.
AudioClipPtr DeathCry(std::string name, float pitch, float seconds, std::uint64_t seed) {
  return SoundBuilder(std::move(name), seconds, SoundBuilder::kDefaultRate, seed)
      .Tone(Wave::Saw, pitch, pitch * 0.45f, 0.6f, {0.03f, 0.2f * seconds, 0.7f * seconds}, 0, 7, 80)
      .Tone(Wave::Square, pitch * 1.5f, pitch * 0.6f, 0.15f, {0.03f, 0.1f * seconds, 0.6f * seconds}, 0, 13,
            40)
      .Noise(0.45f, {0.1f, 0.2f * seconds, 0.6f * seconds}, 0.15f * seconds, 500)
      .LowPass(1800)
      .HighPass(50)
      .Normalize(0.85f)
      .Build();
}

// One step on grass: a low thud and a short scuff; `weight` and the seed make them differ.
AudioClipPtr Footstep(std::string name, float weight, std::uint64_t seed) {
  return SoundBuilder(std::move(name), 0.22f, SoundBuilder::kDefaultRate, seed)
      .Tone(Wave::Sine, 95 * weight, 50 * weight, 0.8f, {0.003f, 0, 0.12f})
      .Noise(0.5f, {0.002f, 0.01f, 0.09f}, 0.005f, 1500)
      .Noise(0.2f, {0.001f, 0, 0.03f}, 0.03f, 4000)
      .HighPass(35)
      .Normalize(0.7f)
      .Build();
}

std::vector<AudioClipPtr> MakeZombieClips() {
  return {Groan("Zombie_Groan"),
          AttackCry("Zombie_Attack"),
          DeathCry("Zombie_Die1", 210, 1.2f, 211),
          DeathCry("Zombie_Die2", 170, 1.5f, 213),
          DeathCry("Zombie_Die3", 250, 1.0f, 217),
          Footstep("Zombie_Step1", 1.0f, 221),
          Footstep("Zombie_Step2", 0.9f, 223),
          Footstep("Zombie_Step3", 1.1f, 227),
          Footstep("Zombie_Step4", 0.95f, 229)};
}

}  // namespace

BACKLINE_SOUND_BANK("Zombies", MakeZombieClips);

}  // namespace game
