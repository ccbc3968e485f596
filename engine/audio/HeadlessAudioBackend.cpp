/*
 * Stands in for a sound device by keeping a list of sounding voices and a log of events.
 * StartVoice adds a voice, StopVoice removes it, and the voice id ties the calls together; calls
 * for an id that is not sounding are ignored. Names are copied as text at the start, so events
 * stay readable after the clip, source or group is gone.
 */
#include "engine/audio/HeadlessAudioBackend.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"

namespace engine {

const char* AudioEventKindName(AudioEventKind kind) {
  switch (kind) {
    case AudioEventKind::Play:
      return "play";
    case AudioEventKind::OneShot:
      return "one-shot";
    case AudioEventKind::Stop:
      return "stop";
    case AudioEventKind::Finish:
      return "finish";
    case AudioEventKind::Gain:
      return "gain";
    case AudioEventKind::Mixer:
      return "mixer";
  }
  return "?";
}

// A missing clip, source or group is recorded as an empty name. The event copies its names from
// `voice`, so it has to be filled before `voice` is moved into the list.
void HeadlessAudioBackend::StartVoice(const VoiceStart& v) {
  Voice voice{v.id,
              v.clip != nullptr ? v.clip->Name() : std::string(),
              v.source != nullptr ? v.source->Object().Path() : std::string(),
              v.group != nullptr ? v.group->Name() : std::string(),
              v.loop,
              v.oneShot,
              v.gain,
              v.time};
  AudioEvent e;
  e.kind = v.oneShot ? AudioEventKind::OneShot : AudioEventKind::Play;
  e.time = v.time;
  e.voice = v.id;
  e.clip = voice.clip;
  e.source = voice.source;
  e.group = voice.group;
  e.loop = v.loop;
  e.gain = v.gain;
  events_.push_back(std::move(e));
  playing_.push_back(std::move(voice));
}

// The event is built from the stored voice, so the erase must come last. A voice started at 10 and
// stopped at 11.5 has playedSeconds 1.5, and its gain is the latest one set.
void HeadlessAudioBackend::StopVoice(VoiceId id, VoiceEnd why, double time) {
  auto it = std::find_if(playing_.begin(), playing_.end(), [id](const Voice& v) { return v.id == id; });
  if (it == playing_.end()) return;
  AudioEvent e;
  e.kind = why == VoiceEnd::Finished ? AudioEventKind::Finish : AudioEventKind::Stop;
  e.time = time;
  e.voice = id;
  e.clip = it->clip;
  e.source = it->source;
  e.group = it->group;
  e.loop = it->loop;
  e.gain = it->gain;
  e.playedSeconds = time - it->start;
  events_.push_back(std::move(e));
  playing_.erase(it);
}

void HeadlessAudioBackend::SetVoiceGain(VoiceId id, float gain, double time) {
  auto it = std::find_if(playing_.begin(), playing_.end(), [id](const Voice& v) { return v.id == id; });
  if (it == playing_.end()) return;
  // Stored even when gain events are off, so that Playing and the later stop event show the
  // current gain.
  it->gain = gain;
  if (!recordGainChanges) return;
  AudioEvent e;
  e.kind = AudioEventKind::Gain;
  e.time = time;
  e.voice = id;
  e.clip = it->clip;
  e.source = it->source;
  e.gain = gain;
  events_.push_back(std::move(e));
}

// Leaves the voice id at 0, which no AudioSystem voice has, as those count from 1.
void HeadlessAudioBackend::MixerParameterSet(std::string_view parameter, float decibels, double time) {
  AudioEvent e;
  e.kind = AudioEventKind::Mixer;
  e.time = time;
  e.parameter = std::string(parameter);
  e.decibels = decibels;
  events_.push_back(std::move(e));
}

// The pointer goes into playing_, so it holds only until the next voice starts or stops.
const HeadlessAudioBackend::Voice* HeadlessAudioBackend::FindPlaying(VoiceId id) const {
  for (const Voice& v : playing_)
    if (v.id == id) return &v;
  return nullptr;
}

// Counts what was logged since the last ClearEvents. An empty clip name matches every event of the
// kind, and gain events are there only if recordGainChanges was on.
size_t HeadlessAudioBackend::Count(AudioEventKind kind, std::string_view clip) const {
  return static_cast<size_t>(std::count_if(events_.begin(), events_.end(), [&](const AudioEvent& e) {
    return e.kind == kind && (clip.empty() || e.clip == clip);
  }));
}

}  // namespace engine
