#include "game/arsenal/Weapon.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/camera/ImpulseSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "game/arena/HitReg.h"
#include "game/arsenal/ActiveTree.h"
#include "game/arsenal/Ammo.h"
#include "game/arsenal/FireButton.h"
#include "game/arsenal/GunAudio.h"
#include "game/arsenal/WeaponManager.h"
#include "game/player/MoveCrosshair.h"
#include "game/progression/StatTracker.h"

namespace game {

BACKLINE_COMPONENT(Weapon) {
  type.Field("fireButton", &Weapon::fireButton);
  type.Field("weaponFireType", &Weapon::weaponFireType);
  type.Field("crosshair", &Weapon::crosshair);
  type.Field("baseDamage", &Weapon::baseDamage).AtLeast(0);
  type.ReadOnly("hitBoxLayerIndex", &Weapon::hitBoxLayerIndex);
  type.Field("fireRateMinute", &Weapon::fireRateMinute).Positive();
  type.ReadOnly("currentTime", &Weapon::currentTime);
  type.ReadOnly("timeDelta", &Weapon::timeDelta);
  type.ReadOnly("lastAttackTime", &Weapon::lastAttackTime);
  type.ReadOnly("lastGunKickRecoverTime", &Weapon::lastGunKickRecoverTime);
  type.ReadOnly("gunKickGoToFinishTime", &Weapon::gunKickGoToFinishTime);
  type.ReadOnly("timeSince", &Weapon::timeSince);
  type.ReadOnly("timeSinceGoToGunKick", &Weapon::timeSinceGoToGunKick);
  type.ReadOnly("goToLerpFraction", &Weapon::goToLerpFraction);
  type.ReadOnly("returnLerpFraction", &Weapon::returnLerpFraction);
  type.Field("gunKickRecoverTime", &Weapon::gunKickRecoverTime).AtLeast(0);
  type.Field("gunKickSpeedMult", &Weapon::gunKickSpeedMult).Positive();
  type.Field("gunKickMinHorizontal", &Weapon::gunKickMinHorizontal);
  type.Field("gunKickMaxHorizontal", &Weapon::gunKickMaxHorizontal);
  type.Field("gunKickMinVertical", &Weapon::gunKickMinVertical);
  type.Field("gunKickMaxVertical", &Weapon::gunKickMaxVertical);
  type.ReadOnly("GunKickX", &Weapon::GunKickX);
  type.ReadOnly("GunKickY", &Weapon::GunKickY);
  type.ReadOnly("currentX", &Weapon::currentX);
  type.ReadOnly("currentY", &Weapon::currentY);
  type.ReadOnly("gunKickTime", &Weapon::gunKickTime);
  type.ReadOnly("kickGoToTime", &Weapon::kickGoToTime);
  type.ReadOnly("kickRecoverTime", &Weapon::kickRecoverTime);
  type.ReadOnly("currentTimeLerp", &Weapon::currentTimeLerp);
  type.ReadOnly("attackHash", &Weapon::attackHash);
  type.Field("reloadButton", &Weapon::reloadButton);
  type.Operation("Fire", &Weapon::Fire);
  type.Operation("ApplyGunKick", &Weapon::ApplyGunKick);
}

namespace {

engine::SceneObject* RootOf(engine::SceneObject* o) {
  while (o != nullptr && o->Parent() != nullptr) o = o->Parent();
  return o;
}

// 3f² − 2f³: eases in and out over [0, 1].
float SmoothStep01(float f) {
  return f * f * (3.0f - 2.0f * f);
}

// t / duration within [0, 1]; a duration of zero (or less) is over at once.
float Fraction(float t, float duration) {
  return duration > 0 ? std::clamp(t / duration, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

float Weapon::Clock() const {
  return static_cast<float>(GetEngine().GameTime());
}

HitReg* Weapon::LastHitReg() const {
  return hitReg.Get();
}

void Weapon::OnCreate() {
  engine::Engine& engine = GetEngine();
  engine::Log& log = engine::Log::Main();
  const std::string where = Object().Path() + ": " + std::string(TypeName());

  // 1. The camera and the two rectangles.
  cam = engine::Camera::Main(engine);
  if (engine::SceneObject* cross = crosshair.Get()) {
    crosshairRect = cross->FindComponent<engine::UiRect>();
    if (engine::SceneObject* root = RootOf(cross)) canvasRect = root->FindComponent<engine::UiRect>();
  }
  // 2. The fire button's state, the rounds, the crosshair steering, the camera shake.
  if (engine::Button* button = fireButton.Get())
    fireButtonEvents = button->Object().FindComponent<FireButton>();
  weaponAmmo = Object().FindComponent<Ammo>();
  if (engine::SceneObject* cross = crosshair.Get()) crosshairMove = cross->FindComponent<MoveCrosshair>();
  camShake = Object().FindComponent<engine::ImpulseSource>();
  // 3. and 4.
  crosshairWorldCorners = {};
  hitBoxLayerIndex = static_cast<int>(engine::MaskFromNames({"Hitbox", "Default"}));
  // 5. The manager above, the animation and its trigger.
  weaponManager = Object().FindComponentUpward<WeaponManager>();
  anim = Object().FindComponent<engine::Animator>();
  attackHash = engine::Animator::ParameterId("Attack");
  // 6. The statistics, the sounds, the muzzle flashes.
  gameManager = engine.FindWithTag("GameController");
  if (gameManager != nullptr) statTrack = gameManager->FindComponent<StatTracker>();
  gunAudio = Object().FindComponent<GunAudio>();
  muzzleFlashes.clear();
  AllOnActiveTree<engine::ParticleSystem>(Object(), muzzleFlashes);
  physics = engine.Service<engine::PhysicsWorld>();
  // 7. The reload button asks this gun's rounds for a reload.
  if (engine::Button* button = reloadButton.Get())
    reloadListener_ = button->onClickListeners.Add([this] {
      if (weaponAmmo != nullptr) weaponAmmo->Interact();
    });

  if (crosshairRect == nullptr || canvasRect == nullptr)
    log.Error(where + ": crosshair must name an interface object (with a UiRect) below a canvas");
  if (fireButtonEvents == nullptr)
    log.Error(where + ": fireButton must name a button that carries a FireButton");
  if (weaponAmmo == nullptr) log.Error(where + " needs an Ammo on the same object");
  if (gunAudio == nullptr) log.Error(where + " needs a GunAudio on the same object");
  if (weaponManager == nullptr) log.Error(where + " finds no WeaponManager on its object or above it");
  if (crosshairMove == nullptr) log.Error(where + ": the crosshair carries no MoveCrosshair");
  if (physics == nullptr) log.Error(where + ": the engine has no physics world; shots hit nothing");
}

void Weapon::OnSceneStart() {
  engine::Engine& engine = GetEngine();
  // Objects later in the scene file are not alive yet while this one is created (the main
  // camera, the game manager found by its tag): look again now that all of them are.
  if (cam == nullptr) cam = engine::Camera::Main(engine);
  if (gameManager == nullptr) gameManager = engine.FindWithTag("GameController");
  if (statTrack == nullptr && gameManager != nullptr) statTrack = gameManager->FindComponent<StatTracker>();
  if (cam == nullptr)
    engine::Log::Main().Error(Object().Path() + ": there is no main camera to shoot through");

  // A gun first taken up during the run starts only after its activation, which has
  // already read the previous gun's last shot: keep that, so the new gun's first shot still
  // waits for the fire interval.
  if (!handedOver_) lastAttackTime = 0;
  if (fireRateMinute <= 0) {
    engine::Log::Main().Error(Object().Path() + ": fireRateMinute must be above 0; the gun does not fire");
    gunKickTime = 0;
  } else {
    gunKickTime = 60.0f / (fireRateMinute * gunKickSpeedMult);
  }
  if (gunKickTime >= gunKickRecoverTime)
    engine::Log::Main().Plain("Warning : Gunkick time bigger than recover time");
  // The gun in hand when the scene starts was activated with every other gun at load:
  // make sure the fire button holds the sounds of this one.
  if (fireButtonEvents != nullptr) fireButtonEvents->gunAudio = gunAudio;
}

void Weapon::OnActivate() {
  // The last shot and the kick in progress pass over whole: the kick's phase, its timings and
  // the kick drawn stay those of the gun that fired it. Timed by this gun's own values, a
  // return phase would count from a stale go-to finish and snap the crosshair back at once,
  // and a longer go-to phase would push it out again.
  if (weaponManager != nullptr) {
    const WeaponManager& from = *weaponManager;
    lastGunKickRecoverTime = from.residualGunKickRecoverTime;
    lastAttackTime = from.residualLastAttackTime;
    gunKickGoToFinishTime = from.residualGunKickGoToFinishTime;
    kickGoToTime = from.residualKickGoToTime;
    kickRecoverTime = from.residualKickRecoverTime;
    GunKickX = from.residualGunKickX;
    GunKickY = from.residualGunKickY;
    handedOver_ = true;
  }
  // A kick handed over goes on from where the crosshair stands now: this gun's own offsets
  // are those of its last use (or none), and gliding from them would make the crosshair jump.
  if (lastGunKickRecoverTime > 0 && crosshairRect != nullptr) {
    currentX = crosshairRect->anchoredPosition.x;
    currentY = crosshairRect->anchoredPosition.y;
  }
  if (fireButtonEvents != nullptr) fireButtonEvents->gunAudio = gunAudio;
}

void Weapon::OnDeactivate() {
  if (weaponManager == nullptr) return;
  WeaponManager& to = *weaponManager;
  to.residualGunKickRecoverTime = lastGunKickRecoverTime;
  to.residualLastAttackTime = lastAttackTime;
  to.residualGunKickGoToFinishTime = gunKickGoToFinishTime;
  to.residualKickGoToTime = kickGoToTime;
  to.residualKickRecoverTime = kickRecoverTime;
  to.residualGunKickX = GunKickX;
  to.residualGunKickY = GunKickY;
}

void Weapon::OnDestroy() {
  if (engine::Button* button = reloadButton.Get(); button != nullptr && reloadListener_ != 0)
    button->onClickListeners.Remove(reloadListener_);
  reloadListener_ = 0;
}

engine::Vec3 Weapon::GetCrosshairWorldCenter() {
  canvasRect->GetWorldCorners(crosshairWorldCorners);
  crosshairWorldCorners[2] *= 0.5f;
  const engine::Vec2 local = crosshairRect->anchoredPosition;
  return crosshairWorldCorners[2] + engine::Vec3(local.x, local.y, 0);
}

void Weapon::RotateGunToCrosshair() {
  if (cam == nullptr || crosshairRect == nullptr || canvasRect == nullptr) return;
  const engine::Vec3 point = GetCrosshairWorldCenter();
  ray = cam->ScreenPointToRay({point.x, point.y});
  if (engine::SceneObject* holder = Object().Parent())
    holder->SetRotation(engine::LookRotation(ray.direction));
}

void Weapon::OnPhysicsStep() {
  RotateGunToCrosshair();
}

void Weapon::OnFrame() {
  if (PlayerWantsToFireThisFrame() && CanFire()) {
    Fire();
    lastAttackTime = Clock();
  }
  if (lastGunKickRecoverTime > 0) LerpGunKick();
}

bool Weapon::PlayerWantsToFireThisFrame() {
  if (fireButtonEvents == nullptr) return false;
  switch (weaponFireType) {
    case WeaponFireType::SemiAuto:
      if (fireButtonEvents->isHoldingDownFireButton && fireButtonEvents->fireButtonReleasedSinceLastCall) {
        fireButtonEvents->fireButtonReleasedSinceLastCall = false;
        return true;
      }
      return false;
    case WeaponFireType::FullAuto:
      return fireButtonEvents->isHoldingDownFireButton;
    default:
      return false;
  }
}

bool Weapon::CanFire() {
  if (weaponAmmo == nullptr || fireRateMinute <= 0) return false;
  currentTime = Clock();
  timeDelta = currentTime - lastAttackTime;
  const bool changing = weaponManager != nullptr && weaponManager->isChangingWeapon;
  if (timeDelta >= FireInterval() && weaponAmmo->ammoInMag >= 1 && !weaponAmmo->isReloading && !changing)
    return true;
  if (weaponAmmo->ammoInMag == 0 && weaponAmmo->ammoInGear == 0) {
    // One click per press: the button has to be pressed again.
    if (gunAudio != nullptr) {
      gunAudio->StopFullAutoFireClip();
      gunAudio->PlayEmptyGunClip();
    }
    fireButtonEvents->isHoldingDownFireButton = false;
  }
  return false;
}

void Weapon::Fire() {
  if (weaponAmmo == nullptr) return;
  SpendRound();
  ApplyGunKick();
  ShootHitRay();
  PlayAttackAnimation();
  PlayShotSound();
  ReloadWhenEmpty();
  StopLoopWhenDry();
  ShakeCamera();
  // A miss counts as a shot too.
  if (statTrack != nullptr) statTrack->IncrementShotsFired();
  FlashMuzzles();
}

void Weapon::SpendRound() {
  --weaponAmmo->ammoInMag;
  weaponAmmo->UpdateAmmoUI();
}

// The hit zone itself must carry the HitReg; walls and scenery absorb the shot.
void Weapon::ShootHitRay() {
  if (physics != nullptr && physics->Raycast(ray.origin, ray.direction, weaponFireHit,
                                             static_cast<engine::LayerMask>(hitBoxLayerIndex))) {
    if (engine::SceneObject* hit = weaponFireHit.HitObject()) {
      HitReg* zone = hit->FindComponent<HitReg>();
      hitReg = zone;
      if (zone != nullptr) zone->RegisterHit(baseDamage);
    }
  }
}

void Weapon::PlayAttackAnimation() {
  if (anim != nullptr && anim->ActiveAndEnabled() && anim->HasController()) {
    anim->ResetTrigger(attackHash);
    anim->SetTrigger(attackHash);
  }
}

void Weapon::PlayShotSound() {
  if (gunAudio != nullptr) {
    if (weaponFireType == WeaponFireType::SemiAuto)
      gunAudio->PlaySemiFireClip();
    else
      gunAudio->PlayFullAutoFireClip();
  }
}

// An empty magazine reloads at once (if the reserve holds rounds) and lets go of the hold.
void Weapon::ReloadWhenEmpty() {
  if (weaponAmmo->ammoInMag == 0) {
    weaponAmmo->Interact();
    if (fireButtonEvents != nullptr) fireButtonEvents->isHoldingDownFireButton = false;
  }
}

// Dry: no loop goes on.
void Weapon::StopLoopWhenDry() {
  if (weaponAmmo->ammoInMag == 0 && weaponAmmo->ammoInGear == 0 && gunAudio != nullptr)
    gunAudio->StopFullAutoFireClip();
}

void Weapon::ShakeCamera() {
  if (camShake != nullptr && cam != nullptr) camShake->GenerateImpulse(cam->Forward());
}

void Weapon::FlashMuzzles() {
  for (engine::ParticleSystem* flash : muzzleFlashes) {
    flash->Stop();
    flash->Clear();
    flash->Emit(1);
  }
}

void Weapon::ApplyGunKick() {
  if (lastGunKickRecoverTime <= 0 && crosshairMove != nullptr) {
    currentX = crosshairMove->returnPoint.x;
    currentY = crosshairMove->returnPoint.y;
  }
  lastGunKickRecoverTime = gunKickRecoverTime + gunKickTime;
  kickGoToTime = gunKickTime;
  kickRecoverTime = gunKickRecoverTime;
  engine::Random& random = GetEngine().GetRandom();
  GunKickX = random.Range(gunKickMinHorizontal, gunKickMaxHorizontal);
  GunKickY = random.Range(gunKickMinVertical, gunKickMaxVertical);
  currentX += GunKickX;
  currentY += GunKickY;
}

void Weapon::LerpGunKick() {
  lastGunKickRecoverTime -= GetEngine().DeltaTime();
  currentTimeLerp = Clock();
  timeSince = currentTimeLerp - lastAttackTime;
  goToLerpFraction = Fraction(timeSince, kickGoToTime);
  const engine::Vec3 back = crosshairMove != nullptr ? crosshairMove->returnPoint : engine::Vec3(0.0f);
  if (goToLerpFraction < 0.99f) {
    // Each frame of the go-to phase adds a further share of the kick.
    const float eased = SmoothStep01(goToLerpFraction);
    currentX = currentX + GunKickX * eased;
    currentY = currentY + GunKickY * eased;
    gunKickGoToFinishTime = Clock();
  } else {
    timeSinceGoToGunKick = currentTimeLerp - gunKickGoToFinishTime;
    returnLerpFraction = Fraction(timeSinceGoToGunKick, kickRecoverTime);
    currentX = engine::Lerp(currentX, back.x, returnLerpFraction);
    currentY = engine::Lerp(currentY, back.y, returnLerpFraction);
  }
  if (crosshairRect != nullptr) crosshairRect->anchoredPosition = {currentX, currentY};
}

}  // namespace game
