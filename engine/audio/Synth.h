#pragma once
// A small synthesiser that makes clips in code, so that no binary assets are needed: layers
// of tones and noise bursts, each shaped by an envelope, mixed into one buffer and filtered.
// The same seed gives the same samples. The sounds themselves are the game's.
//
//   AudioClipPtr shot = synth::SoundBuilder("Shot", 0.5f)
//                           .Noise(1.0f, {0.001f, 0.01f, 0.25f}, 0, 5000)
//                           .Tone(synth::Wave::Sine, 160, 45, 0.8f, {0.002f, 0, 0.18f})
//                           .Normalize()
//                           .Build();

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Random.h"

namespace engine::synth {

enum class Wave { Sine, Square, Saw, Triangle };

// The level of a layer over its life: a linear rise, a hold at full level, then an
// exponential fall that reaches -60 dB (and ends the layer) after `decay` seconds.
struct Envelope {
  float attack = 0.002f;
  float hold = 0;
  float decay = 0.2f;
  float Length() const { return attack + hold + decay; }
};

class SoundBuilder {
 public:
  static constexpr int kDefaultRate = 44100;

  SoundBuilder(std::string name, float seconds, int sampleRate = kDefaultRate, std::uint64_t seed = 1);

  // A tone starting `at` seconds in, gliding from startHz to endHz over its envelope, with an
  // optional vibrato (vibratoHz, depth in cents).
  SoundBuilder& Tone(Wave wave, float startHz, float endHz, float gain, const Envelope& envelope = {},
                     float at = 0, float vibratoHz = 0, float vibratoCents = 0);
  // White noise, optionally through a one-pole low-pass at lowPassHz.
  SoundBuilder& Noise(float gain, const Envelope& envelope = {}, float at = 0, float lowPassHz = 0);
  // Filters over everything mixed so far.
  SoundBuilder& LowPass(float cutoffHz);
  SoundBuilder& HighPass(float cutoffHz);
  // Scales the buffer so that its loudest sample is `peak` (silence stays silent).
  SoundBuilder& Normalize(float peak = 0.9f);

  const std::vector<float>& Samples() const { return samples_; }
  int SampleRate() const { return rate_; }
  AudioClipPtr Build() const;

 private:
  size_t FirstSample(float at) const;
  static float EnvelopeAt(const Envelope& e, float t);

  std::string name_;
  int rate_;
  std::vector<float> samples_;
  Random random_;
};

}  // namespace engine::synth
