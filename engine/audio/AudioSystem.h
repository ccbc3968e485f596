#pragma once
// The audio service: the voices of every audio source, their timing and their gains, handed
// to a backend. Voices run on the unscaled clock, like a sound device: they keep playing while
// the game is paused unless they are stopped. Once per frame, in the render step, voices that
// have played out are ended and changed gains (source volume, mixer levels, distance) are
// passed on; a mixer change reaches the backend at once.
//
//   engine::HeadlessAudioBackend backend;    // all declared before the engine: they outlive it
//   engine::AudioLibrary clips;
//   engine::AudioMixer mixer;                // loaded from content/audio/mixer.json
//   engine::AudioSystem audio(backend, &mixer);
//   engine.SetService<engine::AudioLibrary>(&clips);
//   engine.SetService<engine::AudioMixer>(&mixer);
//   engine.SetService<engine::AudioSystem>(&audio);
//   engine.AddSystem(&audio);

#include <cstddef>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"

namespace engine {

class AudioListener;
class AudioSource;

class AudioSystem final : public System, private MixerObserver {
 public:
  static constexpr int kOrder = 900;

  explicit AudioSystem(AudioBackend& backend, AudioMixer* mixer = nullptr);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  int Order() const override { return kOrder; }
  void OnRender(Engine& engine) override;

  // Used by audio sources. A source's own clip is its one voice that is not a one-shot.
  VoiceId Start(AudioSource& source, const AudioClipPtr& clip, bool loop, float volumeScale, bool oneShot);
  // Stops the source's own clip, and its one-shots too when asked.
  void Stop(const AudioSource& source, bool oneShotsToo);
  // Whether the source's own clip or any of its one-shots still sounds.
  bool IsPlaying(const AudioSource& source) const;
  void AddListener(AudioListener& listener);
  void RemoveListener(AudioListener& listener);

  size_t VoiceCount() const { return voices_.size(); }
  AudioBackend& Backend() const { return *backend_; }
  AudioMixer* Mixer() const { return mixer_; }

 private:
  struct Voice {
    VoiceId id;
    AudioSource* source;
    AudioClipPtr clip;
    double end;  // unscaled clock; infinite for loops
    float volumeScale;
    float gain;
    bool oneShot;
  };
  void OnMixerParameterSet(std::string_view parameter, float decibels) override;
  float GainOf(const Voice& voice) const;
  void PassGains(double now);
  double Now() const;

  AudioBackend* backend_;
  AudioMixer* mixer_;
  Engine* engine_ = nullptr;  // the engine of the sources (the last one seen)
  std::vector<Voice> voices_;
  std::vector<AudioListener*> listeners_;
  VoiceId nextVoice_ = 1;
};

}  // namespace engine
