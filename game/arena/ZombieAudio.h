#pragma once
// A zombie's voice, on the model child beside its Animator, with one AudioSource of its own:
// an idle groan at a long random interval drawn at each release, an attack cry and a death
// cry (one of several) started by events of the attack and fall states, and footsteps (one of
// several) from the walk state's events. The idle groan keeps quiet while an attack or death
// cry still sounds: one that falls due then is skipped, not put off.
//
// The attack state's event "DisableIsAttacking" (the end of the harmful window) reaches this
// component as well, since it has an operation of that name; it clears a flag the cry's own
// end has cleared already, as long as the attack cry is shorter than the time from the cry
// event to that one (0.6 of the state; see content/animation/zombie.json).
//
// The draws (the idle interval, the death cry, the step) come from a generator of the
// voice's own, seeded from the run's seed and the model's path: what a zombie says never
// shifts the draws of the game (the spawn director's, the zombies' walks), and two zombies
// do not groan in step.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Random.h"

namespace engine {
class AudioSource;
}

namespace game {

class ZombieAudio : public engine::Component {
 public:
  static constexpr float kIdleMinSeconds = 15;
  static constexpr float kIdleMaxSeconds = 40;
  static constexpr float kIdleVolume = 0.55f;
  static constexpr float kAttackVolume = 0.7f;
  static constexpr float kDieVolume = 0.45f;
  static constexpr float kFootstepVolume = 0.15f;

  engine::AudioClipPtr idleClip;
  engine::AudioClipPtr attackClip;
  std::vector<engine::AudioClipPtr> dieClips;        // at least one; one is drawn per death
  std::vector<engine::AudioClipPtr> footstepsClips;  // at least one; one is drawn per step
  bool isPlayingAttackingClip = false;
  bool isPlayingDyingClip = false;
  int dieIdx = 0;
  float idlePeriod = 0;  // the idle interval drawn at the last activation

  // Called by the clip events of the attack, fall and walk states.
  void PlayAttackClip();
  void PlayDieClip();
  void PlayFootStepsClip();
  // Run by name when the attack or death cry has sounded out.
  void DisableIsAttacking();
  void DisableIsDying();

  void OnCreate() override;
  void OnActivate() override;

  engine::AudioSource* Source() const { return audioSource; }

 private:
  engine::Routine PlayIdleClip();
  engine::AudioSource* audioSource = nullptr;
  engine::Random random_;
};

}  // namespace game
