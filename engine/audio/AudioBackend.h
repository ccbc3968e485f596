#pragma once
// What the audio system asks of the sound output: start and stop voices and set each voice's
// gain. The audio system owns the timing: it decides when a voice has played out and says so
// (VoiceEnd::Finished). The sound-device backend implements this with the window; the
// headless backend keeps a record for tests.

#include <cstdint>
#include <string_view>

namespace engine {

class AudioClip;
class AudioMixerGroup;
class AudioSource;

using VoiceId = std::uint32_t;

struct VoiceStart {
  VoiceId id = 0;
  const AudioClip* clip = nullptr;         // valid until the voice is stopped
  const AudioSource* source = nullptr;     // the source that plays it
  const AudioMixerGroup* group = nullptr;  // its source's output group (nullptr: straight out)
  bool loop = false;
  bool oneShot = false;
  float gain = 1;   // linear: source volume x one-shot scale x group gains x distance
  float pitch = 1;  // playback rate
  double time = 0;  // unscaled seconds
};

enum class VoiceEnd { Stopped, Finished };

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void StartVoice(const VoiceStart& voice) = 0;
  virtual void StopVoice(VoiceId id, VoiceEnd why, double time) = 0;
  virtual void SetVoiceGain(VoiceId id, float gain, double time) = 0;
  // A mixer level was set (the gains of the voices it reaches follow through SetVoiceGain).
  virtual void MixerParameterSet(std::string_view /*parameter*/, float /*decibels*/, double /*time*/) {}
};

// Where the sound goes when nothing hears it (a headless run of the game, a bot, a benchmark):
// nowhere. Unlike the recording backend of the tests it keeps nothing, so a run of any length
// holds no growing list and a voice costs no allocation.
class SilentAudioBackend final : public AudioBackend {
 public:
  void StartVoice(const VoiceStart&) override {}
  void StopVoice(VoiceId, VoiceEnd, double) override {}
  void SetVoiceGain(VoiceId, float, double) override {}
};

}  // namespace engine
