/*
 * Plays a zombie's sounds through one AudioSource and uses two flags to keep the idle groan from
 * sounding over a cry. Each cry raises its flag and books, by operation name, the call that lowers
 * it after the clip's length; the idle routine reads both flags only when a groan falls due.
 * OnCreate has to run before the first activation, since it finds the source and seeds the
 * generator that the idle interval is drawn from.
 */
#include "game/arena/ZombieAudio.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace game {

BACKLINE_COMPONENT(ZombieAudio) {
  type.Field("idleClip", &ZombieAudio::idleClip);
  type.Field("attackClip", &ZombieAudio::attackClip);
  type.Field("dieClips", &ZombieAudio::dieClips);
  type.Field("footstepsClips", &ZombieAudio::footstepsClips);
  type.ReadOnly("isPlayingAttackingClip", &ZombieAudio::isPlayingAttackingClip);
  type.ReadOnly("isPlayingDyingClip", &ZombieAudio::isPlayingDyingClip);
  type.ReadOnly("dieIdx", &ZombieAudio::dieIdx);
  type.ReadOnly("idlePeriod", &ZombieAudio::idlePeriod);
  type.Operation("PlayAttackClip", &ZombieAudio::PlayAttackClip);
  type.Operation("PlayDieClip", &ZombieAudio::PlayDieClip);
  type.Operation("PlayFootStepsClip", &ZombieAudio::PlayFootStepsClip);
  // CallLater runs these two by name, so the strings must match the ones passed in PlayAttackClip
  // and PlayDieClip.
  type.Operation("DisableIsAttacking", &ZombieAudio::DisableIsAttacking);
  type.Operation("DisableIsDying", &ZombieAudio::DisableIsDying);
}

void ZombieAudio::OnCreate() {
  engine::Log& log = engine::Log::Main();
  const std::string where = Object().Path() + ": ZombieAudio";
  random_ = GetEngine().GetRandom().Derived(Object().Path(), "ZombieAudio");
  audioSource = Object().FindComponent<engine::AudioSource>();
  if (audioSource == nullptr)
    log.Error(where + " needs an AudioSource on the same object; the zombie is silent");
  if (dieClips.empty()) log.Error(where + ".dieClips: needs at least one clip; the zombie dies silently");
  if (footstepsClips.empty())
    log.Error(where + ".footstepsClips: needs at least one clip; the zombie walks silently");
}

void ZombieAudio::OnActivate() {
  // The routine waits before it first reads the flags, so lowering them after it starts is soon
  // enough.
  StartRoutine("PlayIdleClip", PlayIdleClip());
  isPlayingAttackingClip = false;
  isPlayingDyingClip = false;
}

engine::Routine ZombieAudio::PlayIdleClip() {
  // Drawn once, outside the loop: a draw of 20 makes groans fall due at 20, 40 and 60 seconds.
  // Writing idlePeriod later does not change the running loop, which keeps its own copy.
  idlePeriod = random_.Range(kIdleMinSeconds, kIdleMaxSeconds);
  const float period = idlePeriod;
  while (true) {
    co_await engine::WaitSeconds(period);
    if (!isPlayingAttackingClip && !isPlayingDyingClip && audioSource != nullptr)
      audioSource->PlayOneShot(idleClip, kIdleVolume);
  }
}

void ZombieAudio::PlayAttackClip() {
  if (audioSource == nullptr || !attackClip) return;
  audioSource->PlayOneShot(attackClip, kAttackVolume);
  isPlayingAttackingClip = true;
  CallLater("DisableIsAttacking", attackClip->Length());
}

void ZombieAudio::PlayDieClip() {
  if (audioSource == nullptr || dieClips.empty()) return;
  // Stopping comes before the draw, so an empty slot in dieClips still stops the source but leaves
  // the flag down.
  audioSource->Stop();
  // The index is used unchecked, which relies on Range leaving out its upper end: three clips give
  // 0, 1 or 2.
  dieIdx = random_.Range(0, static_cast<int>(dieClips.size()));
  const engine::AudioClipPtr& clip = dieClips[static_cast<size_t>(dieIdx)];
  if (!clip) return;
  audioSource->PlayOneShot(clip, kDieVolume);
  isPlayingDyingClip = true;
  CallLater("DisableIsDying", clip->Length());
}

// Raises no flag, so a footstep never holds back a groan.
void ZombieAudio::PlayFootStepsClip() {
  if (audioSource == nullptr || footstepsClips.empty()) return;
  const int step = random_.Range(0, static_cast<int>(footstepsClips.size()));
  audioSource->PlayOneShot(footstepsClips[static_cast<size_t>(step)], kFootstepVolume);
}

void ZombieAudio::DisableIsAttacking() {
  isPlayingAttackingClip = false;
}

void ZombieAudio::DisableIsDying() {
  isPlayingDyingClip = false;
}

}  // namespace game
