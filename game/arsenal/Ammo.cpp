/*
 * Moves rounds from the reserve to the magazine in two stages joined by the animator. Interact
 * checks that a reload is possible, raises isReloading and sets a trigger; Reload does the sum
 * when the state behaviour sees the reload state left, then lowers the flag. The counts may change
 * in between, so Reload works out the shortfall afresh.
 */
#include "game/arsenal/Ammo.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphics.h"
#include "game/arsenal/GunAudio.h"
#include "game/arsenal/WeaponManager.h"

namespace game {

BACKLINE_COMPONENT(Ammo) {
  type.Field("ammoInMag", &Ammo::ammoInMag).AtLeast(0);
  type.Field("ammoInGear", &Ammo::ammoInGear).AtLeast(0);
  type.Field("maxAmmoInMag", &Ammo::maxAmmoInMag).Positive();
  type.Field("maxAmmoInGear", &Ammo::maxAmmoInGear).AtLeast(0);
  type.Field("isReloading", &Ammo::isReloading);
  type.Field("ammoInMagTxt", &Ammo::ammoInMagTxt);
  type.Field("ammoInGearTxt", &Ammo::ammoInGearTxt);
  type.Operation("Interact", &Ammo::Interact);
  type.Operation("Reload", &Ammo::Reload);
  type.Operation("ReplenishAmmo", &Ammo::ReplenishAmmo);
  type.Operation("UpdateAmmoUI", &Ammo::UpdateAmmoUI);
}
BACKLINE_STATE_BEHAVIOUR(ReloadBehavior);
BACKLINE_STATE_BEHAVIOUR(EquipBehaviour);

void Ammo::OnCreate() {
  anim = Object().FindComponent<engine::Animator>();
  reloadHash = engine::Animator::ParameterId("Reload");
  // A scene can set this field, and a true left in it would make Interact refuse requests, so it
  // starts lowered.
  isReloading = false;
  gunAudio = Object().FindComponentUpward<GunAudio>();
  if (maxAmmoInMag < 0 || maxAmmoInGear < 0)
    engine::Log::Main().Error(Object().Path() +
                              ": Ammo: maxAmmoInMag and maxAmmoInGear must not be negative");
}

void Ammo::OnSceneStart() {
  // Asked here rather than at creation: the animator may come later on the object.
  if (anim == nullptr || !anim->HasController())
    engine::Log::Main().Error(Object().Path() +
                              ": Ammo: no animation controller on its object; its reloads never complete");
  UpdateAmmoUI();
}

// A shortfall below 1 covers an overfull magazine as well as a full one: 35 rounds in a magazine
// of 30 give -5.
bool Ammo::CanLoadNewAmmoInMag(int magRoundsDelta) const {
  return magRoundsDelta >= 1 && ammoInGear >= 1;
}

bool Ammo::CanFillUpMag(int magRoundsDelta) const {
  return ammoInGear >= magRoundsDelta;
}

// With a capacity of 30 and INT_MIN rounds the difference is 2147483678, past the end of an int;
// it comes back as 2147483647.
int Ammo::MagRoundsDelta() const {
  return Saturated(static_cast<long long>(maxAmmoInMag) - ammoInMag);
}

int Ammo::Saturated(long long rounds) {
  return static_cast<int>(
      std::clamp<long long>(rounds, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void Ammo::Interact() {
  if (!CanLoadNewAmmoInMag(MagRoundsDelta()) || isReloading) return;
  if (gunAudio != nullptr) gunAudio->StopFullAutoFireClip();
  if (anim != nullptr) anim->SetTrigger(reloadHash);
  isReloading = true;
}

void Ammo::Reload() {
  // Counts in 64 bits: a scene may set any int (a magazine of INT_MIN rounds).
  const int delta = MagRoundsDelta();
  if (CanLoadNewAmmoInMag(delta)) {
    if (CanFillUpMag(delta)) {
      // With 12 of 30 rounds loaded the shortfall is 18: a reserve of 90 leaves 30 and 72, while a
      // reserve of 10 takes the other branch and leaves 22 and 0.
      ammoInMag = maxAmmoInMag;
      ammoInGear -= delta;
    } else {
      ammoInMag = Saturated(static_cast<long long>(ammoInMag) + ammoInGear);
      ammoInGear = 0;
    }
  }
  // Done even when no rounds moved, because a flag left raised would block later requests in
  // Interact.
  isReloading = false;
  UpdateAmmoUI();
}

void Ammo::ReplenishAmmo(int ammo) {
  // In 64 bits, so that a huge refill cannot wrap round before it is clamped.
  const long long sum = static_cast<long long>(ammoInGear) + ammo;
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires. With room
  // for 100, 80 plus 50 gives 100; a negative refill takes rounds away but stops at 0.
  ammoInGear = static_cast<int>(std::clamp<long long>(sum, 0, std::max(maxAmmoInGear, 0)));
}

void Ammo::CounterText(int rounds, std::string& out) {
  if (rounds >= kFirstUncountedValue)
    out = "-";
  else
    out = std::to_string(rounds);
}

void Ammo::UpdateAmmoUI() {
  if (engine::Text* mag = ammoInMagTxt.Get()) CounterText(ammoInMag, mag->text);
  if (engine::Text* gear = ammoInGearTxt.Get()) CounterText(ammoInGear, gear->text);
}

// Nothing here asks why the state was left, so an exit before the animation's end completes the
// reload too.
void ReloadBehavior::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  ammoManager = animator.Object().FindComponent<Ammo>();
  if (ammoManager != nullptr) ammoManager->Reload();
}

EquipBehaviour::EquipBehaviour() : reloadHash(engine::Animator::ParameterId("Reload")) {}

void EquipBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  // A trigger no transition has used stays set, and would otherwise start a reload once the gun is
  // up.
  animator.ResetTrigger(reloadHash);
}

void EquipBehaviour::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (auto* manager = animator.Object().FindComponentUpward<WeaponManager>())
    manager->DeactivateWeaponChangeBool();
  // Interact makes its own checks, so an empty gun with an empty reserve stays as it is.
  if (auto* ammo = animator.Object().FindComponent<Ammo>(); ammo != nullptr && ammo->ammoInMag == 0)
    ammo->Interact();
}

}  // namespace game
