#pragma once
// The player's arsenal, on the player object above the guns: the regular guns in unlock
// order and the special weapons. One gun object is active (two only while a second special
// weapon arrives during the first). Guns unlock one by one in list order and cycle with the
// two buttons among the unlocked ones; a power-up swaps in a random special weapon for a
// while; the unlock button refills the reserves of every unlocked gun. It carries the flag
// that blocks firing while a gun is being equipped, and what one gun hands to the next.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/shared/IWeaponUnlocks.h"

namespace engine {
class Animator;
class Button;
class SceneObject;
}  // namespace engine

namespace game {

class Ammo;
class GunIcons;
class ProgressionManager;

class WeaponManager : public engine::Component, public IWeaponUnlocks {
 public:
  engine::Handle<engine::SceneObject> weaponInHands;
  std::vector<engine::Handle<engine::SceneObject>> weaponsInGame;         // the regular guns, in unlock order
  std::vector<engine::Handle<engine::SceneObject>> specialWeaponsInGame;  // taken up for a while
  std::vector<bool> weaponUnlockedList;  // one entry per unlocked gun: the first ones of weaponsInGame
  int weaponInHandsIdx = 0;              // the regular gun in hand; kept while a special weapon is
  int specialWeaponInHandsIdx = 0;
  engine::Handle<engine::Button> cycleLeftBtn;
  engine::Handle<engine::Button> cycleRightBtn;
  engine::Handle<GunIcons> gunIcons;
  // Left by the gun put away, read by the gun taken up: its last shot and its kick in progress.
  float residualGunKickRecoverTime = 0;
  float residualLastAttackTime = 0;
  float residualGunKickGoToFinishTime = 0;
  float residualKickGoToTime = 0, residualKickRecoverTime = 0;
  float residualGunKickX = 0, residualGunKickY = 0;
  bool isChangingWeapon = false;  // no gun fires while it is set
  bool cycleBlocked = false;

  // Unlocks the next regular gun; nothing once all are unlocked.
  void UnlockNextWeapon() override;
  // Puts unlocked regular gun `weaponIndex` in hand with its equip animation.
  void ChangeWeaponInHands(int weaponIndex) override;
  void CycleWeapon(bool cycleRight);
  // The end of a change of gun (the equip animation state was left).
  void DeactivateWeaponChangeBool();
  // A random special weapon in hand for `equipDuration` seconds of game time.
  void EquipSpecialWeapon(float equipDuration);
  // Fills the reserves of every unlocked regular gun.
  void MaxAmmo() override;

  // Run by name after the delays of EquipSpecialWeapon.
  void BlockFire();
  void UnEquipSpecialWeapon();
  void UnblockCycle();

  int UnlockedCount() const override { return static_cast<int>(weaponUnlockedList.size()); }
  int WeaponCount() const override { return static_cast<int>(weaponsInGame.size()); }
  Ammo* WeaponAmmo(int index) const;
  Ammo* SpecialWeaponAmmo(int index) const;
  engine::Animator* WeaponAnimator(int index) const;

  void OnCreate() override;
  void OnSceneStart() override;
  void OnDestroy() override;

 private:
  void InitializeArrays();
  void HideRocket(engine::SceneObject* rpg);
  void TemporaryCycleBlock(float blockDuration);
  void TriggerEquip(engine::Animator* animator);

  ProgressionManager* progression = nullptr;
  std::vector<engine::Animator*> weaponAnimators;
  std::vector<Ammo*> weaponAmmos;
  std::vector<engine::Animator*> specialWeaponAnimators;
  std::vector<Ammo*> specialWeaponAmmos;
  int equipHash = 0;
  int cycleLeftListener_ = 0;
  int cycleRightListener_ = 0;
};

}  // namespace game
