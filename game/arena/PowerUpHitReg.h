#pragma once
// The hit component of a power-up box (its collider on the layer "Hitbox", so the gun's ray
// and the rocket's blast reach it like a zombie's hit zone). A hit draws one of the three
// rewards (no Ammo while fewer than three guns are unlocked), pays the box's bonus points
// (never multiplied), names the reward on the shared pop-up label, plays the power-up sound
// and sends the box back to its pool at once. A box nobody shoots goes back when its flight
// time is over.
//
// Every release schedules a return `resetStateTime` later, and delayed calls are never
// withdrawn: the return of a box shot early still comes. It only acts for the flight it was
// scheduled for, and a box already backstage is never appended to the pool a second time.

#include <vector>

#include "engine/core/Handle.h"
#include "game/arena/HitReg.h"
#include "game/shared/Enums.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class Ammo;
class PlayerAudio;
class ProgressionManager;
class SpawnManager;
class WealthManager;
class WeaponManager;

class PowerUpHitReg : public HitReg {
 public:
  static constexpr float kSpecialWeaponDelay = 0.1f;

  float resetStateTime = 12;                   // flight time: the box returns after it unless shot
  float specialWeaponDuration = 10;            // how long a special weapon is held
  float doublePointsDuration = 15;             // how long double points last
  engine::Handle<engine::SceneObject> player;  // carries the WeaponManager
  engine::Handle<engine::SceneObject>
      gameManager;  // SpawnManager, WealthManager, ProgressionManager, PlayerAudio
  SpawnManager* spawnManager = nullptr;
  ProgressionManager* progression = nullptr;  // resolved, read by nothing here
  WeaponManager* weaponManager = nullptr;
  std::vector<Ammo*> weaponAmmos;  // one per regular gun, in unlock order
  PlayerAudio* m_playerAudio = nullptr;
  PowerUpType powerUp = PowerUpType::Ammo;  // the reward of the last hit
  int numPowerUps = 0;
  int bonusPoints = 100;  // paid for every box shot, never multiplied
  WealthManager* wealthManager = nullptr;
  engine::Handle<engine::SceneObject> powerUpPopUp;  // the pop-up label, shared by every box
  engine::Text* popUpText = nullptr;
  double flightReturnDue = -1;  // when the current flight's scheduled return falls due

  // The shot (or the blast); the damage is ignored.
  void RegisterHit(int weaponBodyDamage) override;

  void OnCreate() override;
  void OnActivate() override;

  // The return to the pool: inactive, at the director's powerUpSpawnPoint, out of the
  // on-stage list and into the backstage list (once: a box already there stays once).
  void ResetPowerUpState();
  // Run by name: the return scheduled at a release. It leaves alone a flight that began
  // after the one it was scheduled for.
  void FlightTimeOver();
  // Run by name 0.1 s after a SpecialWeapon reward.
  void EquipSpecialWeapon();
  // Fewer than three guns unlocked: no Ammo reward.
  bool NoUnlockedAutoWeapons() const;

 private:
  void InitializeWeaponAmmoArray();
  void QualityCheck();
  void GiveAmmo();
};

}  // namespace game
