#pragma once
// The rocket launcher: a gun whose shot is a visible rocket instead of an instant hit ray.
// Everything but the shot is the Weapon's (the aim, the fire checks and interval, the kick,
// the hand-over between guns). A shot copies the rocket template onto the launcher, sends it
// towards the point the crosshair ray meets, and leaves the muzzle flashes in the world
// where it fired; the launcher's animation puts them back (ParentMuzzleFlash).

#include "engine/core/FieldCodec.h"
#include "engine/core/Handle.h"
#include "game/arsenal/Weapon.h"

namespace game {

class Rocket;

class RPGWeapon : public Weapon {
 public:
  engine::TemplateRef ammoTemplate;  // the rocket; it carries a Rocket
  engine::Handle<engine::SceneObject> rocket;
  engine::Handle<Rocket> rocketExplode;
  engine::Vec3 relativeMFPosition{0.101f, 0.45f, 5.15f};  // the muzzle flashes' place on the launcher

  void Fire() override;
  // Run by the launcher's animation: the muzzle flashes go back on the launcher.
  void ParentMuzzleFlash();
  // Run by the launcher's animation: the rocket model loaded in the launcher (the third
  // child of its first child) shows while a round is chambered.
  void HideLoadedRocket();
  void ShowLoadedRocket();

  const engine::RaycastHit& AimHit() const { return aimHit; }

 protected:
  engine::RaycastHit aimHit;

 private:
  void ShootRocket();
  void SetLoadedRocketShown(bool shown);
};

}  // namespace game
