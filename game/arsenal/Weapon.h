#pragma once
// A gun that the player holds. The active one turns its weapon holder towards the crosshair
// ray every physics step and decides every frame whether the player fires. A shot spends a
// round, kicks the crosshair, casts the hit ray through the crosshair against the layers
// "Hitbox" and "Default" and hands the weapon's damage to the hit zone it meets, then plays
// the attack animation, the shot sound, the camera shake and the muzzle flashes and counts
// the shot. The kick pushes the crosshair away and glides it back to where the player aims
// (MoveCrosshair.returnPoint). A change of gun hands the kick in progress over whole, through
// the weapon manager, and the gun taken up runs it on as the gun put away would have. The
// rocket launcher (RPGWeapon) replaces only Fire().

#include <array>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/shared/Enums.h"

namespace engine {
class Animator;
class Button;
class ImpulseSource;
class ParticleSystem;
class SceneObject;
class UiRect;
}  // namespace engine

namespace game {

class Ammo;
class FireButton;
class GunAudio;
class HitReg;
class MoveCrosshair;
class StatTracker;
class WeaponManager;

class Weapon : public engine::Component {
 public:
  // Scene values.
  engine::Handle<engine::Button> fireButton;
  WeaponFireType weaponFireType = WeaponFireType::SemiAuto;
  engine::Handle<engine::SceneObject> crosshair;
  int baseDamage = 10;              // handed to a hit zone per hit
  float fireRateMinute = 60;        // shots per minute
  float gunKickRecoverTime = 0.3f;  // seconds of the return phase
  float gunKickSpeedMult = 2;       // how much faster than the fire interval the kick goes out
  float gunKickMinHorizontal = 0, gunKickMaxHorizontal = 0;  // canvas units
  float gunKickMinVertical = 0, gunKickMaxVertical = 0;
  engine::Handle<engine::Button> reloadButton;

  // Running state (shown in the dump; tests read it).
  engine::RaycastHit weaponFireHit;
  float currentTime = 0, timeDelta = 0;
  float lastAttackTime = 0;          // scaled game time of the last shot
  float lastGunKickRecoverTime = 0;  // kick time left; a kick runs while above 0
  float gunKickGoToFinishTime = 0;
  float timeSince = 0, timeSinceGoToGunKick = 0;
  float goToLerpFraction = 0, returnLerpFraction = 0;
  float GunKickX = 0, GunKickY = 0;  // the kick drawn for the last shot
  float currentX = 0, currentY = 0;  // the crosshair offset the kick drives
  float gunKickTime = 0;             // the go-to phase: 60 / (fireRateMinute × gunKickSpeedMult)
  // The go-to and return times of the kick in progress: those of the gun that fired it, which
  // is not this one when the kick was handed over.
  float kickGoToTime = 0, kickRecoverTime = 0;
  float currentTimeLerp = 0;
  int hitBoxLayerIndex = 0;  // a layer mask, not an index: "Hitbox" and "Default"
  int attackHash = 0;        // the trigger "Attack"

  virtual void Fire();
  // Starts a kick, or adds to the one in progress.
  void ApplyGunKick();

  void OnCreate() override;
  void OnSceneStart() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;
  void OnPhysicsStep() override;
  void OnFrame() override;

  Ammo* WeaponAmmo() const { return weaponAmmo; }
  GunAudio* Audio() const { return gunAudio; }
  FireButton* FireButtonEvents() const { return fireButtonEvents; }
  HitReg* LastHitReg() const;
  const engine::CameraRay& Ray() const { return ray; }
  const std::vector<engine::ParticleSystem*>& MuzzleFlashes() const { return muzzleFlashes; }
  // Seconds between two shots.
  float FireInterval() const { return 60.0f / fireRateMinute; }

 protected:
  engine::Vec3 GetCrosshairWorldCenter();
  float Clock() const;

  Ammo* weaponAmmo = nullptr;
  FireButton* fireButtonEvents = nullptr;
  engine::CameraRay ray;
  engine::Camera* cam = nullptr;
  engine::UiRect* crosshairRect = nullptr;
  engine::UiRect* canvasRect = nullptr;
  std::array<engine::Vec3, 4> crosshairWorldCorners{};
  engine::Handle<HitReg> hitReg;
  engine::ImpulseSource* camShake = nullptr;
  MoveCrosshair* crosshairMove = nullptr;
  WeaponManager* weaponManager = nullptr;
  engine::Animator* anim = nullptr;
  engine::SceneObject* gameManager = nullptr;
  StatTracker* statTrack = nullptr;
  GunAudio* gunAudio = nullptr;
  std::vector<engine::ParticleSystem*> muzzleFlashes;
  engine::PhysicsWorld* physics = nullptr;

 private:
  void RotateGunToCrosshair();
  bool PlayerWantsToFireThisFrame();
  bool CanFire();
  void LerpGunKick();
  // The steps of Fire, in order (the kick is ApplyGunKick).
  void SpendRound();
  void ShootHitRay();
  void PlayAttackAnimation();
  void PlayShotSound();
  void ReloadWhenEmpty();
  void StopLoopWhenDry();
  void ShakeCamera();
  void FlashMuzzles();

  int reloadListener_ = 0;
  bool handedOver_ = false;  // activated with the previous gun's kick and last shot
};

}  // namespace game
