#include "game/arsenal/RPGWeapon.h"

#include "engine/anim/Animator.h"
#include "engine/camera/ImpulseSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/effects/ParticleSystem.h"
#include "game/arsenal/Ammo.h"
#include "game/arsenal/GunAudio.h"
#include "game/arsenal/Rocket.h"

namespace game {

BACKLINE_COMPONENT(RPGWeapon) {
  type.Base<Weapon>();
  type.Field("ammoTemplate", &RPGWeapon::ammoTemplate);
  type.ReadOnly("rocket", &RPGWeapon::rocket);
  type.ReadOnly("rocketExplode", &RPGWeapon::rocketExplode);
  type.Field("relativeMFPosition", &RPGWeapon::relativeMFPosition);
  type.Operation("ParentMuzzleFlash", &RPGWeapon::ParentMuzzleFlash);
  type.Operation("HideLoadedRocket", &RPGWeapon::HideLoadedRocket);
  type.Operation("ShowLoadedRocket", &RPGWeapon::ShowLoadedRocket);
}

namespace {
constexpr float kRocketLifetime = 5;  // seconds of game time, whether it exploded or not
constexpr float kSkyDistance = 1000;  // how far a shot at nothing aims
}  // namespace

void RPGWeapon::Fire() {
  if (weaponAmmo == nullptr) return;
  // 1. The round and 2. the kick.
  --weaponAmmo->ammoInMag;
  weaponAmmo->UpdateAmmoUI();
  ApplyGunKick();
  // 3. The attack animation.
  if (anim != nullptr && anim->ActiveAndEnabled() && anim->HasController()) {
    anim->ResetTrigger(attackHash);
    anim->SetTrigger(attackHash);
  }
  // 4. The rocket and 5. the camera shake.
  ShootRocket();
  if (camShake != nullptr && cam != nullptr) camShake->GenerateImpulse(cam->Forward());
  // 6. The last rocket reloads at once; the hold is kept and no sound is stopped.
  if (weaponAmmo->ammoInMag == 0) weaponAmmo->Interact();
  // 7. The launch, whatever the fire type.
  if (gunAudio != nullptr) gunAudio->PlaySemiFireClip();
  // 8. The flashes stay where the launcher fired. (A launch is not a gun shot: no count.)
  for (engine::ParticleSystem* flash : muzzleFlashes) {
    flash->Object().SetParent(nullptr, true);
    flash->Emit(1);
  }
}

void RPGWeapon::ShootRocket() {
  engine::Engine& engine = GetEngine();
  // 1. Where the crosshair ray ends, on any layer but "Ignore Raycast" and the guns in hand
  // ("Interactable": the tap box round each gun must not catch the player's own rocket);
  // at nothing, a point far along the holder's forward direction.
  const engine::LayerMask everythingButIgnored =
      ~(engine::MaskOf(engine::kLayerIgnoreRaycast) | engine::MaskOf(engine::kLayerInteractable));
  if (physics == nullptr || !physics->Raycast(ray.origin, ray.direction, aimHit, everythingButIgnored)) {
    aimHit = engine::RaycastHit();
    const engine::SceneObject* holder = Object().Parent() != nullptr ? Object().Parent() : &Object();
    aimHit.point = holder->Forward() * kSkyDistance;
  }
  // 2. A copy of the rocket on the launcher, at the template's own local pose, then let go.
  if (!ammoTemplate) {
    engine::Log::Main().Error(Object().Path() + ": RPGWeapon has no ammoTemplate; no rocket leaves");
    return;
  }
  std::string error;
  engine::SceneObject* copy = ammoTemplate.target->Build(engine, Object().GetScene(), &Object(), error);
  if (copy == nullptr) {
    engine::Log::Main().Error(Object().Path() + ": cannot make a rocket: " + error);
    return;
  }
  engine.BringToLife(*copy);
  rocket = copy;
  copy->SetParent(nullptr, true);
  // 3. Off it goes.
  Rocket* flying = copy->FindComponent<Rocket>();
  rocketExplode = flying;
  if (flying != nullptr) {
    flying->isShot = true;
    flying->hitPosition = aimHit.point;
  } else {
    engine::Log::Main().Error(Object().Path() + ": the ammoTemplate carries no Rocket");
  }
  // 4. Gone after five seconds, exploded or not.
  engine.Destroy(copy, kRocketLifetime);
}

void RPGWeapon::ParentMuzzleFlash() {
  for (engine::ParticleSystem* flash : muzzleFlashes) {
    flash->Object().SetParent(&Object(), true);
    flash->Object().SetLocalPosition(relativeMFPosition);
  }
}

void RPGWeapon::SetLoadedRocketShown(bool shown) {
  engine::SceneObject* model = Object().Child(0);
  if (engine::SceneObject* loaded = model != nullptr ? model->Child(2) : nullptr) loaded->SetActive(shown);
}

void RPGWeapon::HideLoadedRocket() {
  SetLoadedRocketShown(false);
}

void RPGWeapon::ShowLoadedRocket() {
  // Part-way through a reload the new rocket goes in (the rounds themselves move at its end).
  if (weaponAmmo != nullptr && (weaponAmmo->isReloading || weaponAmmo->ammoInMag > 0))
    SetLoadedRocketShown(true);
}

}  // namespace game
