/*
 * Plays a gun's sounds through one AudioSource: one-shots for single shots, reload parts, the
 * equip sound and the empty click, and the source's own clip for full-automatic fire. Flags record
 * what was started; the equip, reload and empty flags do not drop when their clips end, but when a
 * later firing call clears them. With a warm-up, a burst opens with a one-shot and a routine
 * starts the loop shortly after, unless StopFullAutoFireClip calls it off first.
 */
#include "game/arsenal/GunAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/arsenal/Weapon.h"

namespace game {

BACKLINE_COMPONENT(GunAudio) {
  type.Field("fireClips", &GunAudio::fireClips);
  type.Field("reloadClips", &GunAudio::reloadClips);
  type.Field("equipClip", &GunAudio::equipClip);
  type.Field("emptyGunClip", &GunAudio::emptyGunClip);
  type.ReadOnly("startFullAutoLoop", &GunAudio::startFullAutoLoop);
  type.ReadOnly("isPlayingEquipClip", &GunAudio::isPlayingEquipClip);
  type.ReadOnly("isPlayingReloadClip", &GunAudio::isPlayingReloadClip);
  type.ReadOnly("isFiring", &GunAudio::isFiring);
  type.ReadOnly("isPlayingEmptyGunClip", &GunAudio::isPlayingEmptyGunClip);
  type.Field("needsWarmUpFireClip", &GunAudio::needsWarmUpFireClip);
  type.Operation("PlaySemiFireClip", &GunAudio::PlaySemiFireClip);
  type.Operation("PlayFullAutoFireClip", &GunAudio::PlayFullAutoFireClip);
  type.Operation("StopFullAutoFireClip", &GunAudio::StopFullAutoFireClip);
  type.Operation("PlayEmptyGunClip", &GunAudio::PlayEmptyGunClip);
  type.Operation("PlayReloadSound1", &GunAudio::PlayReloadSound1);
  type.Operation("PlayReloadSound2", &GunAudio::PlayReloadSound2);
  type.Operation("PlayReloadSound3", &GunAudio::PlayReloadSound3);
  type.Operation("PlayReloadSound4", &GunAudio::PlayReloadSound4);
  type.Operation("PlayEquipClip", &GunAudio::PlayEquipClip);
}

void GunAudio::OnCreate() {
  audioSource = Object().FindComponent<engine::AudioSource>();
  // StopFullAutoFireClip needs the weapon's fire type and does nothing without it.
  weapon = Object().FindComponent<Weapon>();
  const std::string where = Object().Path() + ": GunAudio";
  if (audioSource == nullptr) engine::Log::Main().Error(where + " needs an AudioSource on the same object");
  if (weapon == nullptr) engine::Log::Main().Error(where + " needs a Weapon on the same object");
  if (fireClips.empty()) engine::Log::Main().Error(where + " has no fireClips; its shots are silent");
  if (reloadClips.size() < 4)
    engine::Log::Main().Error(where + " has " + std::to_string(reloadClips.size()) +
                              " reloadClips; the reload has four parts");
}

void GunAudio::PlaySemiFireClip() {
  if (audioSource != nullptr && !fireClips.empty()) {
    // The draw comes from the engine's generator, not one of the gun's own, so each shot moves
    // that sequence on for its other users.
    const int i = GetEngine().GetRandom().Range(0, static_cast<int>(fireClips.size()));
    audioSource->PlayOneShot(fireClips[static_cast<size_t>(i)], 0.9f);
  }
  if (isPlayingEmptyGunClip) {
    isPlayingReloadClip = false;
    isPlayingEmptyGunClip = false;
  }
}

void GunAudio::PlayFullAutoFireClip() {
  if (audioSource == nullptr) return;
  // Cuts off an equip or reload sound so that the loop can begin at once. Among these methods only
  // StopFullAutoFireClip lowers isFiring, and only during a warm-up, so after an ordinary stop the
  // next burst usually skips this block.
  if (isPlayingEquipClip || isPlayingReloadClip || !isFiring) {
    audioSource->Stop();
    isFiring = true;
    isPlayingEquipClip = false;
    isPlayingReloadClip = false;
    isPlayingEmptyGunClip = false;
  }
  if (audioSource->IsPlaying()) return;  // the loop (or its warm-up) sounds already
  isFiring = true;
  if (needsWarmUpFireClip && !fireClips.empty() && fireClips[0]) {
    // Raised before the routine starts, since StartFullAutoLoop does nothing when it finds the
    // flag down.
    startFullAutoLoop = true;
    // The wait is a twentieth of the first clip's length, whichever clip the shot itself draws:
    // 0.6 seconds gives 0.03.
    PlayFireClipWithCallback([this] { StartFullAutoLoop(); }, fireClips[0]->Length() / 20.0f);
  } else {
    startFullAutoLoop = false;
    audioSource->Play();
  }
}

void GunAudio::PlayFireClipWithCallback(AudioCallback OnClipEnd, float waitTime) {
  PlaySemiFireClip();
  // The handle is kept so that StopFullAutoFireClip can cancel the wait.
  warmUpRoutine = StartRoutine("WaitForFirstFireClip", WaitForFirstFireClip(waitTime, std::move(OnClipEnd)));
}

// Both parameters are taken by value, so they live in the coroutine's frame and outlast the caller
// during the wait.
engine::Routine GunAudio::WaitForFirstFireClip(float time, AudioCallback callback) {
  co_await engine::WaitSeconds(time);
  if (callback) callback();
}

void GunAudio::StartFullAutoLoop() {
  if (!startFullAutoLoop) return;
  if (audioSource != nullptr) audioSource->Play();
  // Marks the warm-up as over; from here a stop has to silence the source instead of cancelling
  // the routine.
  startFullAutoLoop = false;
}

bool GunAudio::WarmUpRunning() const {
  return GetEngine().IsRoutineRunning(warmUpRoutine);
}

void GunAudio::StopFullAutoFireClip() {
  // Callers need not know the gun's type: a gun that is not full-automatic returns here and its
  // last shot rings out.
  if (weapon == nullptr || weapon->weaponFireType != WeaponFireType::FullAuto) return;
  if (startFullAutoLoop) {
    // The warm-up shot plays out; the loop never starts.
    isFiring = false;
    startFullAutoLoop = false;
    StopRoutine(warmUpRoutine);
  } else if (!isPlayingEmptyGunClip && !isPlayingReloadClip) {
    // Reached only with no empty click or reload part noted, as those share the source and would
    // be cut off too.
    if (audioSource != nullptr) audioSource->Stop();
  }
}

void GunAudio::PlayFixed(const engine::AudioClipPtr& clip, float volumeScale) {
  if (audioSource != nullptr && clip) audioSource->PlayOneShot(clip, volumeScale);
}

void GunAudio::PlayReloadPart(size_t part, float volumeScale) {
  // OnCreate only logs a list shorter than four, so the part is checked here. The flag below goes
  // up even when nothing sounds.
  if (part < reloadClips.size()) PlayFixed(reloadClips[part], volumeScale);
  isPlayingReloadClip = true;
}

void GunAudio::PlayReloadSound1() {
  PlayReloadPart(0, 0.8f);
}
void GunAudio::PlayReloadSound2() {
  PlayReloadPart(1, 0.8f);
}
void GunAudio::PlayReloadSound3() {
  PlayReloadPart(2, 0.8f);
}
void GunAudio::PlayReloadSound4() {
  PlayReloadPart(3, 0.65f);
}

void GunAudio::PlayEquipClip() {
  PlayFixed(equipClip, 0.8f);
  isPlayingEquipClip = true;
}

void GunAudio::PlayEmptyGunClip() {
  PlayFixed(emptyGunClip, 0.75f);
  // Keeps the click from being cut when the trigger is let go, since StopFullAutoFireClip then
  // leaves the source alone.
  isPlayingEmptyGunClip = true;
}

}  // namespace game
