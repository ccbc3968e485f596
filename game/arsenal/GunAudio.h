#pragma once
// A gun's sounds, on the gun's own audio source: a random single shot for semi-automatic
// guns, the source's own looping clip for full-automatic fire (optionally led in by a single
// shot, the warm-up), the reload and equip sounds at moments chosen in the gun's animation
// clips, and the click of an empty gun. The flags remember which one-shots were started since
// the last full-automatic start, so that stopping the loop cuts neither a reload sound nor
// the empty click.

#include <functional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioSource;
}

namespace game {

class Weapon;

class GunAudio : public engine::Component {
 public:
  using AudioCallback = std::function<void()>;

  std::vector<engine::AudioClipPtr> fireClips;    // one drawn per shot; the first sets the warm-up
  std::vector<engine::AudioClipPtr> reloadClips;  // parts 1 to 4 of the reload
  engine::AudioClipPtr equipClip;
  engine::AudioClipPtr emptyGunClip;
  bool startFullAutoLoop = false;  // the warm-up shot plays; the loop starts when it is over
  bool isPlayingEquipClip = false;
  bool isPlayingReloadClip = false;
  bool isFiring = false;
  bool isPlayingEmptyGunClip = false;
  bool needsWarmUpFireClip = false;

  void PlaySemiFireClip();
  void PlayFullAutoFireClip();
  void StopFullAutoFireClip();
  void PlayEmptyGunClip();
  // Run by the events of the gun's reload and equip clips.
  void PlayReloadSound1();
  void PlayReloadSound2();
  void PlayReloadSound3();
  void PlayReloadSound4();
  void PlayEquipClip();
  // A single shot now, and OnClipEnd after waitTime seconds of game time (unless stopped).
  void PlayFireClipWithCallback(AudioCallback OnClipEnd, float waitTime);

  void OnCreate() override;

  engine::AudioSource* Source() const { return audioSource; }
  bool WarmUpRunning() const;

 private:
  engine::Routine WaitForFirstFireClip(float time, AudioCallback callback);
  void StartFullAutoLoop();
  void PlayFixed(const engine::AudioClipPtr& clip, float volumeScale);
  void PlayReloadPart(size_t part, float volumeScale);

  engine::AudioSource* audioSource = nullptr;
  Weapon* weapon = nullptr;
  engine::RoutineHandle warmUpRoutine;
};

}  // namespace game
