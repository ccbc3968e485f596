/*
 * Connects scene components to the audio system: sources ask it to start and stop voices, and
 * listeners enter and leave its list as they are activated and deactivated. Each component looks
 * the service up once, in OnCreate, so the service must be installed before that; without it the
 * calls do nothing. Both ways of playing pass through CanPlay first.
 */
#include "engine/audio/AudioSource.h"

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace engine {

BACKLINE_COMPONENT(AudioSource) {
  type.Field("clip", &AudioSource::clip);
  type.Field("loop", &AudioSource::loop);
  type.Field("volume", &AudioSource::volume);
  type.Field("pitch", &AudioSource::pitch);
  type.Field("playOnAwake", &AudioSource::playOnAwake);
  type.Field("outputGroup", &AudioSource::outputGroup);
  type.Field("spatialBlend", &AudioSource::spatialBlend);
  type.Field("minDistance", &AudioSource::minDistance);
  type.Field("maxDistance", &AudioSource::maxDistance);
  type.Operation("Play", &AudioSource::Play);
  type.Operation("Stop", &AudioSource::Stop);
}

BACKLINE_COMPONENT(AudioListener) {}

void AudioSource::OnCreate() {
  system_ = GetEngine().Service<AudioSystem>();
  if (system_ == nullptr)
    Log::Main().Error("AudioSource on " + Object().Path() +
                      ": no audio system is installed; it stays silent");
}

// Tests the clip here so that a source meant only for one-shots does not set off the missing clip
// warning.
void AudioSource::OnActivate() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDeactivate() {
  Stop();
}
// The system's voices point back at this source, so none may remain once it is gone. A repeated
// Stop finds no voices and does nothing.
void AudioSource::OnDestroy() {
  Stop();
}

// Decides whether a voice may start. Each kind of message is logged once per source, so a call
// made every frame does not flood the log.
bool AudioSource::CanPlay(const AudioClipPtr& what, const char* operation) {
  if (system_ == nullptr) return false;
  if (!ActiveAndEnabled()) {
    if (!warnedInactive_) {
      warnedInactive_ = true;
      Log::Main().Warning("AudioSource on " + Object().Path() + ": " + operation +
                          " on a source that is inactive or disabled plays nothing");
    }
    return false;
  }
  // Written as a negation so that NaN is caught too. A bad pitch does not refuse the sound, as
  // AudioSystem::Start puts 1 in its place.
  if (!(pitch > 0) && !warnedPitch_) {
    warnedPitch_ = true;
    Log::Main().Error("AudioSource on " + Object().Path() + ": pitch " + std::to_string(pitch) +
                      " must be above 0; playing at pitch 1");
  }
  if (!what) {
    if (!warnedNoClip_) {
      warnedNoClip_ = true;
      Log::Main().Warning("AudioSource on " + Object().Path() + ": " + operation +
                          " without a clip plays nothing");
    }
    return false;
  }
  return true;
}

// The check comes first, so a refused Play leaves the current sound running. Ending the old voice
// before starting the new one keeps the source to a single voice of its own; `false` spares the
// one-shots.
void AudioSource::Play() {
  if (!CanPlay(clip, "Play")) return;
  system_->Stop(*this, false);
  system_->Start(*this, clip, loop, 1.0f, false);
}

void AudioSource::Stop() {
  if (system_ != nullptr) system_->Stop(*this, true);
}

// Stops nothing, so calls overlap, and never loops, whatever `loop` says.
void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!CanPlay(oneShot, "PlayOneShot")) return;
  system_->Start(*this, oneShot, false, volumeScale, true);
}

bool AudioSource::IsPlaying() const {
  return system_ != nullptr && system_->IsPlaying(*this);
}

void AudioListener::OnCreate() {
  system_ = GetEngine().Service<AudioSystem>();
  if (system_ == nullptr)
    Log::Main().Error("AudioListener on " + Object().Path() + ": no audio system is installed");
}

void AudioListener::OnActivate() {
  if (system_ != nullptr) system_->AddListener(*this);
}

// The system keeps plain pointers to listeners, so this one must leave the list when it goes
// inactive.
void AudioListener::OnDeactivate() {
  if (system_ != nullptr) system_->RemoveListener(*this);
}

}  // namespace engine
