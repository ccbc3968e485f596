/*
 * Builds each sound by layering noise bursts and pitched tones, then filtering, normalising and
 * building the clip. Levels, times and frequencies are fixed shapes that a few arguments stretch,
 * and the seed goes to the builder whose noise layers need it.
 */
#include "game/shared/SoundPresets.h"

#include <algorithm>
#include <utility>

#include "engine/audio/Synth.h"

namespace game::sounds {

using engine::AudioClipPtr;
using engine::synth::Envelope;
using engine::synth::SoundBuilder;
using engine::synth::Wave;

AudioClipPtr Gunshot(std::string name, float power, std::uint64_t seed) {
  // The clamp bounds the clip length: power 1 gives 0.42 s, the lowest 0.18 s and the highest 1.02
  // s, each longer than the blast's fade.
  const float body = std::clamp(power, 0.2f, 3.0f);
  return SoundBuilder(std::move(name), 0.12f + 0.3f * body, SoundBuilder::kDefaultRate, seed)
      .Noise(0.5f, {0.0005f, 0, 0.03f})                                   // the crack
      .Noise(1.0f, {0.001f, 0.01f, 0.25f * body}, 0, 4500)                // the blast
      .Tone(Wave::Sine, 150, 45, 0.9f * body, {0.002f, 0, 0.18f * body})  // the thump
      .HighPass(30)
      .Normalize()
      .Build();
}

AudioClipPtr AutoFireLoop(std::string name, float shotsPerSecond, int shots, std::uint64_t seed) {
  // At 10 shots per second and 4 shots, the interval is 0.1 s, the clip lasts 0.4 s, and the shots
  // start at 0, 0.1, 0.2 and 0.3. The upper limit of 40 also keeps the tail, 0.02375 s there,
  // above the 0.006 s subtracted from it below.
  const float interval = 1.0f / std::clamp(shotsPerSecond, 1.0f, 40.0f);
  const int count = std::clamp(shots, 1, 64);
  SoundBuilder loop(std::move(name), interval * static_cast<float>(count), SoundBuilder::kDefaultRate, seed);
  const float tail = interval * 0.95f;  // each shot dies before the next, so the loop joins cleanly
  for (int i = 0; i < count; ++i) {
    const float at = interval * static_cast<float>(i);
    // The blast's three envelope times add up to the tail, as do the thump's.
    loop.Noise(0.5f, {0.0005f, 0, std::min(0.03f, tail)}, at)
        .Noise(1.0f, {0.001f, 0.005f, tail - 0.006f}, at, 4000)
        .Tone(Wave::Sine, 140, 55, 0.8f, {0.002f, 0, tail - 0.002f}, at);
  }
  return loop.HighPass(30).Normalize().Build();
}

AudioClipPtr Click(std::string name, float hz, std::uint64_t seed) {
  return SoundBuilder(std::move(name), 0.06f, SoundBuilder::kDefaultRate, seed)
      .Tone(Wave::Square, hz, hz * 0.8f, 0.4f, {0.0005f, 0, 0.025f})
      .Noise(0.5f, {0.0002f, 0, 0.012f})
      .HighPass(400)
      .Normalize(0.7f)
      .Build();
}

AudioClipPtr Reload(std::string name, std::uint64_t seed) {
  return SoundBuilder(std::move(name), 0.5f, SoundBuilder::kDefaultRate, seed)
      .Noise(0.8f, {0.0005f, 0.004f, 0.04f}, 0, 6000)  // magazine out
      .Tone(Wave::Triangle, 1900, 1700, 0.3f, {0.001f, 0, 0.12f}, 0.01f)
      .Noise(1.0f, {0.0005f, 0.006f, 0.05f}, 0.3f, 5000)  // slide home
      .Tone(Wave::Square, 900, 700, 0.25f, {0.001f, 0, 0.08f}, 0.3f)
      .HighPass(200)
      .Normalize(0.8f)
      .Build();
}

AudioClipPtr Groan(std::string name, float hz, float seconds, std::uint64_t seed) {
  const float length = std::max(seconds, 0.3f);
  // The middle part takes what the 0.25 s rise and 0.5 s fall leave: 0.65 s for the default 1.4 s.
  // The max stops it going negative for short groans.
  const Envelope swell{0.25f, std::max(0.0f, length - 0.75f), 0.5f};
  return SoundBuilder(std::move(name), length, SoundBuilder::kDefaultRate, seed)
      .Tone(Wave::Saw, hz, hz * 0.78f, 0.6f, swell, 0, 5.5f, 35)
      .Tone(Wave::Saw, hz * 1.51f, hz * 1.2f, 0.25f, swell, 0.02f, 4.0f, 50)
      .Noise(0.2f, swell, 0, 700)
      .LowPass(1100)
      .Normalize(0.8f)
      .Build();
}

AudioClipPtr Footstep(std::string name, std::uint64_t seed) {
  return SoundBuilder(std::move(name), 0.18f, SoundBuilder::kDefaultRate, seed)
      .Noise(1.0f, {0.002f, 0.01f, 0.12f}, 0, 500)
      .Tone(Wave::Sine, 95, 60, 0.6f, {0.003f, 0, 0.1f})
      .Normalize(0.7f)
      .Build();
}

AudioClipPtr Chime(std::string name, float hz) {
  // No layer uses noise, so there is no seed to pass. The default 880 Hz is joined by 1320 Hz at
  // 0.09 s and 1760 Hz at 0.18 s.
  return SoundBuilder(std::move(name), 0.9f)
      .Tone(Wave::Sine, hz, hz, 0.5f, {0.005f, 0, 0.6f})
      .Tone(Wave::Sine, hz * 1.5f, hz * 1.5f, 0.4f, {0.005f, 0, 0.7f}, 0.09f)
      .Tone(Wave::Triangle, hz * 2, hz * 2, 0.15f, {0.005f, 0, 0.5f}, 0.18f)
      .Normalize(0.8f)
      .Build();
}

}  // namespace game::sounds
