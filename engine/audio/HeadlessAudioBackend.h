#pragma once
// A backend without a sound device: it keeps the voices that sound now and records every
// play, one-shot, stop, natural end and mixer change (and, when asked, every gain change)
// as a list of events that tests read.

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

enum class AudioEventKind { Play, OneShot, Stop, Finish, Gain, Mixer };

const char* AudioEventKindName(AudioEventKind kind);

struct AudioEvent {
  AudioEventKind kind = AudioEventKind::Play;
  double time = 0;     // unscaled seconds
  VoiceId voice = 0;   // 0 for mixer events
  std::string clip;    // clip name
  std::string source;  // path of the source's object
  std::string group;   // output group name ("" straight out)
  bool loop = false;
  float gain = 0;            // the voice's gain (play, one-shot, gain events)
  double playedSeconds = 0;  // stop and finish events: how long the voice sounded
  std::string parameter;     // mixer events
  float decibels = 0;        // mixer events
};

class HeadlessAudioBackend final : public AudioBackend {
 public:
  struct Voice {
    VoiceId id;
    std::string clip;
    std::string source;
    std::string group;
    bool loop;
    bool oneShot;
    float gain;
    double start;
  };

  void StartVoice(const VoiceStart& voice) override;
  void StopVoice(VoiceId id, VoiceEnd why, double time) override;
  void SetVoiceGain(VoiceId id, float gain, double time) override;
  void MixerParameterSet(std::string_view parameter, float decibels, double time) override;

  // The voices sounding now, in the order they started.
  const std::vector<Voice>& Playing() const { return playing_; }
  const Voice* FindPlaying(VoiceId id) const;
  const std::vector<AudioEvent>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }
  // Events of a kind, of one clip when `clip` is given.
  size_t Count(AudioEventKind kind, std::string_view clip = {}) const;

  bool recordGainChanges = false;  // gain events are many (moving sources); off unless asked

 private:
  std::vector<Voice> playing_;
  std::vector<AudioEvent> events_;
};

}  // namespace engine
