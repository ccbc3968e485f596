/*
 * Tracks each sounding voice with its end time and the gain last sent, and tells the backend of
 * starts, ends and gain changes. Sources call Start and Stop, OnRender retires voices that have
 * played out and then refreshes gains, and a mixer change refreshes them at once. Voices hold
 * plain pointers to their sources, so a source must stop its voices before it is destroyed.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

// The mixer holds one observer, and the destructor clears it, so the mixer must outlive this
// system.
AudioSystem::AudioSystem(AudioBackend& backend, AudioMixer* mixer) : backend_(&backend), mixer_(mixer) {
  voices_.reserve(128);
  if (mixer_ != nullptr) mixer_->SetObserver(this);
}

AudioSystem::~AudioSystem() {
  if (mixer_ != nullptr) mixer_->SetObserver(nullptr);
}

// The engine is known from the first Start or OnRender on. A mixer level set before that is
// reported at time 0.
double AudioSystem::Now() const {
  return engine_ != nullptr ? engine_->GetTime().unscaledTime : 0.0;
}

// The pitch is read once, so changing it later does not affect a voice already sounding. A 2
// second clip at pitch 2 started at 10 ends at 10 + 2 / 2 = 11.
VoiceId AudioSystem::Start(AudioSource& source, const AudioClipPtr& clip, bool loop, float volumeScale,
                           bool oneShot) {
  engine_ = &source.GetEngine();
  const double now = Now();
  const float pitch = source.pitch > 0 && std::isfinite(source.pitch) ? source.pitch : 1.0f;
  Voice voice{
      nextVoice_++,
      &source,
      clip,
      loop ? std::numeric_limits<double>::infinity() : now + static_cast<double>(clip->Length()) / pitch,
      std::max(volumeScale, 0.0f),
      0,
      oneShot};
  voice.gain = GainOf(voice);
  VoiceStart start;
  start.id = voice.id;
  start.clip = clip.get();
  start.source = &source;
  start.group = source.outputGroup;
  start.loop = loop;
  start.oneShot = oneShot;
  start.gain = voice.gain;
  start.pitch = pitch;
  start.time = now;
  voices_.push_back(std::move(voice));
  backend_->StartVoice(start);
  return start.id;
}

// std::remove_if tests each voice exactly once, so the predicate can also notify the backend
// without reporting a voice twice.
void AudioSystem::Stop(const AudioSource& source, bool oneShotsToo) {
  const double now = Now();
  auto stopped = [&](const Voice& v) {
    if (v.source != &source || (v.oneShot && !oneShotsToo)) return false;
    backend_->StopVoice(v.id, VoiceEnd::Stopped, now);
    return true;
  };
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), stopped), voices_.end());
}

// Compares the end time instead of trusting the list, because a voice that has played out stays
// there until the next OnRender.
bool AudioSystem::IsPlaying(const AudioSource& source) const {
  const double now = source.GetEngine().GetTime().unscaledTime;
  for (const Voice& v : voices_)
    if (v.source == &source && now < v.end) return true;
  return false;
}

// Listeners stand in order of activation and GainOf uses the first; when that one leaves, the next
// takes over.
void AudioSystem::AddListener(AudioListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
    listeners_.push_back(&listener);
}

void AudioSystem::RemoveListener(AudioListener& listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

// Only the source volume is clamped to 1, so volumeScale or the mixer can take the result higher.
// With minDistance 1, distance 4 and blend 0.5, the falloff is 0.25 and the distance factor 1 +
// (0.25 - 1) x 0.5 = 0.625.
float AudioSystem::GainOf(const Voice& voice) const {
  const AudioSource& s = *voice.source;
  float gain = std::clamp(std::isfinite(s.volume) ? s.volume : 0.0f, 0.0f, 1.0f) * voice.volumeScale;
  if (s.outputGroup != nullptr) gain *= s.outputGroup->Gain();
  const float blend = std::clamp(std::isfinite(s.spatialBlend) ? s.spatialBlend : 0.0f, 0.0f, 1.0f);
  if (blend > 0 && !listeners_.empty()) {
    const float distance = glm::length(s.Object().Position() - listeners_.front()->Object().Position());
    // The small floor keeps a minDistance of 0 from silencing every distant sound, and farthest is
    // never below nearest, so the falloff stays at or below 1.
    const float nearest = std::max(s.minDistance, 1e-3f);
    const float farthest = std::max(s.maxDistance, nearest);
    const float falloff = distance <= nearest ? 1.0f : nearest / std::min(distance, farthest);
    gain *= 1.0f + (falloff - 1.0f) * blend;
  }
  return gain;
}

void AudioSystem::PassGains(double now) {
  for (Voice& v : voices_) {
    const float gain = GainOf(v);
    // Compares with the gain last sent, not last computed, so a slow drift adds up until it is
    // passed on.
    if (std::fabs(gain - v.gain) <= 1e-6f) continue;
    v.gain = gain;
    backend_->SetVoiceGain(v.id, gain, now);
  }
}

// Finished voices go first so that they get no further gain changes. Loops have an infinite end
// and leave only through Stop.
void AudioSystem::OnRender(Engine& engine) {
  engine_ = &engine;
  const double now = Now();
  auto finished = [&](const Voice& v) {
    if (now < v.end) return false;
    backend_->StopVoice(v.id, VoiceEnd::Finished, now);
    return true;
  };
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), finished), voices_.end());
  PassGains(now);
}

// The mixer has already updated the group, so PassGains sees the new level. The backend hears of
// the parameter before the voice gains that follow from it.
void AudioSystem::OnMixerParameterSet(std::string_view parameter, float decibels) {
  const double now = Now();
  backend_->MixerParameterSet(parameter, decibels, now);
  PassGains(now);
}

}  // namespace engine
