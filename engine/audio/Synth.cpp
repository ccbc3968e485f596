/*
 * Builds a clip by mixing layers into one sample buffer whose length is fixed at construction.
 * Tone and Noise add to what is there, while the filters and Normalize rework the whole buffer so
 * far, so the order of the chained calls shapes the sound. A layer that runs past the end of the
 * buffer is cut off.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace engine::synth {

// The sample count uses the clamped rate, so rate_ must be declared before samples_ in the class.
// 0.5 seconds at 44100 gives 22050 samples; a negative or non-finite length gives none.
SoundBuilder::SoundBuilder(std::string name, float seconds, int sampleRate, std::uint64_t seed)
    : name_(std::move(name)),
      rate_(std::clamp(sampleRate, 1, 384000)),
      samples_(static_cast<size_t>(std::max(0.0f, std::isfinite(seconds) ? seconds : 0.0f) *
                                   static_cast<float>(rate_))),
      random_(seed) {}

size_t SoundBuilder::FirstSample(float at) const {
  return static_cast<size_t>(std::max(0.0f, at) * static_cast<float>(rate_));
}

// Each stage subtracts its own time, so `t` is always counted from the start of the next. With
// attack 0.1, hold 0.2 and decay 0.5, time 0.55 is 0.25 into the decay: exp(-3.45), about 0.03. A
// decay of 0 ends the sound without a division by zero.
float SoundBuilder::EnvelopeAt(const Envelope& e, float t) {
  if (t < 0) return 0;
  if (t < e.attack) return t / e.attack;
  t -= std::max(e.attack, 0.0f);
  if (t < e.hold) return 1;
  t -= std::max(e.hold, 0.0f);
  if (!(e.decay > 0) || t >= e.decay) return 0;
  return std::exp(-6.9078f * t / e.decay);  // -60 dB at the end
}

SoundBuilder& SoundBuilder::Tone(Wave wave, float startHz, float endHz, float gain, const Envelope& envelope,
                                 float at, float vibratoHz, float vibratoCents) {
  const float length = envelope.Length();
  const float dt = 1.0f / static_cast<float>(rate_);
  // The glide is even in pitch, not in hertz: from 440 to 880 it passes about 622 halfway. If
  // either end is not positive, the tone stays at startHz.
  const float ratio = startHz > 0 && endHz > 0 ? endHz / startHz : 1.0f;
  double phase = 0;  // in cycles
  for (size_t i = FirstSample(at); i < samples_.size(); ++i) {
    // FirstSample rounds down, so the first `t` can fall just below 0, where the envelope is 0.
    const float t = static_cast<float>(i) * dt - at;
    if (t >= length) break;
    float hz = startHz * std::pow(ratio, length > 0 ? t / length : 0.0f);
    // 1200 cents make an octave, so 100 swings the pitch a semitone up and down.
    if (vibratoHz > 0) hz *= std::pow(2.0f, vibratoCents / 1200.0f * std::sin(2.0f * kPi * vibratoHz * t));
    // Adding up the phase step by step keeps the wave continuous while the frequency moves; hz x t
    // would make it jump.
    phase += static_cast<double>(hz * dt);
    const float p = static_cast<float>(phase - std::floor(phase));
    float s = 0;
    switch (wave) {
      case Wave::Sine:
        s = std::sin(2.0f * kPi * p);
        break;
      case Wave::Square:
        s = p < 0.5f ? 1.0f : -1.0f;
        break;
      case Wave::Saw:
        s = 2.0f * p - 1.0f;
        break;
      case Wave::Triangle:
        s = 4.0f * std::fabs(p - 0.5f) - 1.0f;
        break;
    }
    samples_[i] += s * gain * EnvelopeAt(envelope, t);
  }
  return *this;
}

SoundBuilder& SoundBuilder::Noise(float gain, const Envelope& envelope, float at, float lowPassHz) {
  const float length = envelope.Length();
  const float dt = 1.0f / static_cast<float>(rate_);
  // The share of the way the filter moves towards each new random value; 1 leaves the noise
  // unfiltered.
  const float k = lowPassHz > 0 ? 1.0f - std::exp(-2.0f * kPi * lowPassHz * dt) : 1.0f;
  float filtered = 0;
  for (size_t i = FirstSample(at); i < samples_.size(); ++i) {
    const float t = static_cast<float>(i) * dt - at;
    if (t >= length) break;
    filtered += (random_.Range(-1.0f, 1.0f) - filtered) * k;
    samples_[i] += filtered * gain * EnvelopeAt(envelope, t);
  }
  return *this;
}

// Each output moves a fixed share towards the input: at 1000 Hz and a rate of 44100, about 0.13. A
// cutoff of 0, below 0 or NaN changes nothing.
SoundBuilder& SoundBuilder::LowPass(float cutoffHz) {
  if (!(cutoffHz > 0)) return *this;
  const float k = 1.0f - std::exp(-2.0f * kPi * cutoffHz / static_cast<float>(rate_));
  float y = 0;
  for (float& s : samples_) s = (y += (s - y) * k);
  return *this;
}

SoundBuilder& SoundBuilder::HighPass(float cutoffHz) {
  if (!(cutoffHz > 0)) return *this;
  const float k = 1.0f - std::exp(-2.0f * kPi * cutoffHz / static_cast<float>(rate_));
  float low = 0;
  for (float& s : samples_) {
    // The running low-pass must take in the sample before it is overwritten; what remains after
    // subtracting it is the high part.
    low += (s - low) * k;
    s -= low;
  }
  return *this;
}

// Scales up as well as down: a loudest sample of 0.3 and a peak of 0.9 give a factor of 3. Near
// silence is left alone, as dividing by it would blow up. Layers added afterwards can exceed the
// peak again.
SoundBuilder& SoundBuilder::Normalize(float peak) {
  float loudest = 0;
  for (float s : samples_) loudest = std::max(loudest, std::fabs(s));
  if (loudest > 1e-9f)
    for (float& s : samples_) s *= peak / loudest;
  return *this;
}

AudioClipPtr SoundBuilder::Build() const {
  return MakeClip(name_, samples_, rate_);
}

}  // namespace engine::synth
