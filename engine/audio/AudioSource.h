#pragma once
// An audio source plays its own clip (Play, Stop, loop) and any number of one-shots over it
// (PlayOneShot), through a mixer group. spatialBlend 0 is plain 2D sound; towards 1 the
// volume falls with the distance to the audio listener (full within minDistance, then
// minDistance / distance, no lower than at maxDistance). Deactivating the source's object
// stops it; playOnAwake plays the clip each time the source is activated.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
 public:
  AudioClipPtr clip;  // its own clip
  bool loop = false;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate, above 0; a clip lasts length / pitch
  bool playOnAwake = true;
  AudioMixerGroup* outputGroup = nullptr;  // nullptr: straight out, past the mixer
  float spatialBlend = 0;                  // 0 = 2D .. 1 = 3D
  float minDistance = 1;
  float maxDistance = 500;

  // Starts its own clip from the beginning (one-shots sounding go on).
  void Play();
  // Stops its own clip and every one-shot.
  void Stop();
  // Plays `oneShot` once at volume x volumeScale, over whatever already sounds.
  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
  // Its own clip or a one-shot still sounds (unscaled time).
  bool IsPlaying() const;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

 private:
  bool CanPlay(const AudioClipPtr& what, const char* operation);
  AudioSystem* system_ = nullptr;
  bool warnedNoClip_ = false;
  bool warnedInactive_ = false;
  bool warnedPitch_ = false;
};

// Where the ears are: the first active listener is the one 3D sounds are measured from.
// Without one, every sound is heard as 2D.
class AudioListener : public Component {
 public:
  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  AudioSystem* system_ = nullptr;
};

}  // namespace engine
