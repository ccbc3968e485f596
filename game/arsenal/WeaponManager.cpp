/*
 * Swaps the player's guns by switching their objects on and off. OnCreate fills arrays of
 * animators and ammo parallel to the two gun lists, so one index picks a gun, its animator and its
 * ammo. The scene start, the cycle buttons and the return from a special weapon all go through
 * ChangeWeaponInHands. A special weapon leaves weaponInHandsIdx alone, and delayed calls set by
 * EquipSpecialWeapon use that index to bring the regular gun back. Both kinds of change raise
 * isChangingWeapon, which DeactivateWeaponChangeBool lowers again.
 */
#include "game/arsenal/WeaponManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Controls.h"
#include "game/arsenal/ActiveTree.h"
#include "game/arsenal/Ammo.h"
#include "game/arsenal/GunIcons.h"
#include "game/progression/ProgressionManager.h"

// The unlocked list is shown in the dump as a list of booleans.
template <>
struct engine::FieldCodec<std::vector<bool>> {
  static const char* TypeName() { return "list"; }
  static Value Read(const std::vector<bool>& v) {
    Value out = Value::MakeList();
    for (bool b : v) out.Push(Value(b));
    return out;
  }
  // The kind is checked before the list is cleared, so a value that is no list leaves the old
  // entries in place.
  static bool Write(std::vector<bool>& out, const Value& v, FieldContext&, std::string& err) {
    if (!v.IsList()) {
      err = std::string("expects a list, not ") + v.KindName();
      return false;
    }
    out.clear();
    for (const Value& item : v.AsList()) {
      if (!item.IsBool()) {
        err = "expects a list of true or false";
        return false;
      }
      out.push_back(item.AsBool());
    }
    return true;
  }
};

namespace game {

// BlockFire, UnEquipSpecialWeapon and UnblockCycle are also named as strings in CallLater, so a
// rename has to change the method, its entry here and that string together.
BACKLINE_COMPONENT(WeaponManager) {
  type.ReadOnly("weaponInHands", &WeaponManager::weaponInHands);
  type.Field("weaponsInGame", &WeaponManager::weaponsInGame);
  type.Field("specialWeaponsInGame", &WeaponManager::specialWeaponsInGame);
  type.ReadOnly("weaponUnlockedList", &WeaponManager::weaponUnlockedList);
  type.ReadOnly("weaponInHandsIdx", &WeaponManager::weaponInHandsIdx);
  type.ReadOnly("specialWeaponInHandsIdx", &WeaponManager::specialWeaponInHandsIdx);
  type.Field("cycleLeftBtn", &WeaponManager::cycleLeftBtn);
  type.Field("cycleRightBtn", &WeaponManager::cycleRightBtn);
  type.Field("gunIcons", &WeaponManager::gunIcons);
  type.ReadOnly("residualGunKickRecoverTime", &WeaponManager::residualGunKickRecoverTime);
  type.ReadOnly("residualLastAttackTime", &WeaponManager::residualLastAttackTime);
  type.ReadOnly("residualGunKickGoToFinishTime", &WeaponManager::residualGunKickGoToFinishTime);
  type.ReadOnly("residualKickGoToTime", &WeaponManager::residualKickGoToTime);
  type.ReadOnly("residualKickRecoverTime", &WeaponManager::residualKickRecoverTime);
  type.ReadOnly("residualGunKickX", &WeaponManager::residualGunKickX);
  type.ReadOnly("residualGunKickY", &WeaponManager::residualGunKickY);
  type.ReadOnly("isChangingWeapon", &WeaponManager::isChangingWeapon);
  type.ReadOnly("cycleBlocked", &WeaponManager::cycleBlocked);
  type.Operation("UnlockNextWeapon", &WeaponManager::UnlockNextWeapon);
  type.Operation("ChangeWeaponInHands", &WeaponManager::ChangeWeaponInHands);
  type.Operation("CycleWeapon", &WeaponManager::CycleWeapon);
  type.Operation("DeactivateWeaponChangeBool", &WeaponManager::DeactivateWeaponChangeBool);
  type.Operation("EquipSpecialWeapon", &WeaponManager::EquipSpecialWeapon);
  type.Operation("MaxAmmo", &WeaponManager::MaxAmmo);
  type.Operation("BlockFire", &WeaponManager::BlockFire);
  type.Operation("UnEquipSpecialWeapon", &WeaponManager::UnEquipSpecialWeapon);
  type.Operation("UnblockCycle", &WeaponManager::UnblockCycle);
}

namespace {

// Gives null for an index outside the list, so callers test one pointer instead of the range: with
// 3 entries, -1 and 3 both give null.
template <typename T>
T* At(const std::vector<T*>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : nullptr;
}

// The same for handles; null here means either a bad index or a handle that names no object.
engine::SceneObject* At(const std::vector<engine::Handle<engine::SceneObject>>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].Get()
                                                             : nullptr;
}

}  // namespace

Ammo* WeaponManager::WeaponAmmo(int index) const {
  return At(weaponAmmos, index);
}
Ammo* WeaponManager::SpecialWeaponAmmo(int index) const {
  return At(specialWeaponAmmos, index);
}
engine::Animator* WeaponManager::WeaponAnimator(int index) const {
  return At(weaponAnimators, index);
}

void WeaponManager::OnCreate() {
  // The listeners capture this, so their ids are kept for OnDestroy to remove them; an id of 0
  // stands for no listener added.
  if (engine::Button* left = cycleLeftBtn.Get())
    cycleLeftListener_ = left->onClickListeners.Add([this] { CycleWeapon(false); });
  if (engine::Button* right = cycleRightBtn.Get())
    cycleRightListener_ = right->onClickListeners.Add([this] { CycleWeapon(true); });
  if (engine::SceneObject* gameController = GetEngine().FindWithTag("GameController"))
    progression = gameController->FindComponent<ProgressionManager>();
  InitializeArrays();
  equipHash = engine::Animator::ParameterId("Equip");
  cycleBlocked = false;
}

// Both arrays get one null slot per gun before the search. A list entry that names no object, or a
// gun without Ammo, is logged and keeps its null, so the indices of the guns after it do not
// shift.
void WeaponManager::InitializeArrays() {
  auto fill = [this](const std::vector<engine::Handle<engine::SceneObject>>& guns, const char* list,
                     std::vector<engine::Animator*>& animators, std::vector<Ammo*>& ammos) {
    animators.assign(guns.size(), nullptr);
    ammos.assign(guns.size(), nullptr);
    for (size_t i = 0; i < guns.size(); ++i) {
      engine::SceneObject* gun = guns[i].Get();
      if (gun == nullptr) {
        engine::Log::Main().Error(Object().Path() + ": WeaponManager." + list + "[" + std::to_string(i) +
                                  "] names no object");
        continue;
      }
      animators[i] = FirstOnActiveTree<engine::Animator>(*gun);
      ammos[i] = FirstOnActiveTree<Ammo>(*gun);
      if (ammos[i] == nullptr)
        engine::Log::Main().Error(Object().Path() + ": WeaponManager." + list + "[" + std::to_string(i) +
                                  "] (" + gun->Path() + ") carries no Ammo");
    }
  };
  fill(weaponsInGame, "weaponsInGame", weaponAnimators, weaponAmmos);
  fill(specialWeaponsInGame, "specialWeaponsInGame", specialWeaponAnimators, specialWeaponAmmos);
}

void WeaponManager::OnSceneStart() {
  // The game manager may come after the player in the scene file: it is alive now.
  if (progression == nullptr)
    if (engine::SceneObject* gameController = GetEngine().FindWithTag("GameController"))
      progression = gameController->FindComponent<ProgressionManager>();
  weaponUnlockedList.clear();
  if (weaponsInGame.empty()) {
    engine::Log::Main().Error(Object().Path() +
                              ": WeaponManager has no weaponsInGame; the player holds nothing");
    return;
  }
  // The unlock has to come first: the list was just cleared, and ChangeWeaponInHands refuses an
  // index that is not below the unlocked count.
  UnlockNextWeapon();
  ChangeWeaponInHands(0);
  // Set here as well because ChangeWeaponInHands skips an entry that names no object and would
  // then leave the index as it was.
  weaponInHandsIdx = 0;
}

void WeaponManager::OnDestroy() {
  if (engine::Button* left = cycleLeftBtn.Get(); left != nullptr && cycleLeftListener_ != 0)
    left->onClickListeners.Remove(cycleLeftListener_);
  if (engine::Button* right = cycleRightBtn.Get(); right != nullptr && cycleRightListener_ != 0)
    right->onClickListeners.Remove(cycleRightListener_);
  cycleLeftListener_ = cycleRightListener_ = 0;
}

// Entries are only ever true; the length of the list is what counts. It stops at the number of
// guns, so an unlocked index is also a valid index into weaponsInGame.
void WeaponManager::UnlockNextWeapon() {
  if (weaponUnlockedList.size() < weaponsInGame.size()) weaponUnlockedList.push_back(true);
}

// The trigger is set only on an animator that is active and has a controller, which is why callers
// activate the gun first.
void WeaponManager::TriggerEquip(engine::Animator* animator) {
  if (animator != nullptr && animator->ActiveAndEnabled() && animator->HasController())
    animator->SetTrigger(equipHash);
}

// An index that is negative or still locked is logged and changes nothing. Otherwise a single pass
// over the list switches the chosen gun on and the others off, and the special weapons are
// switched off last.
void WeaponManager::ChangeWeaponInHands(int weaponIndex) {
  if (weaponIndex < 0 || weaponIndex >= UnlockedCount()) {
    engine::Log::Main().Error(Object().Path() + ": WeaponManager.ChangeWeaponInHands(" +
                              std::to_string(weaponIndex) + "): only guns 0 to " +
                              std::to_string(UnlockedCount() - 1) + " are unlocked");
    return;
  }
  // In list order: a gun earlier in the list than the one it replaces is taken up before the
  // old one is put away, and so reads what the change before left.
  for (int i = 0; i < static_cast<int>(weaponsInGame.size()); ++i) {
    engine::SceneObject* gun = At(weaponsInGame, i);
    if (gun == nullptr) continue;
    if (i != weaponIndex) {
      gun->SetActive(false);
      continue;
    }
    // Raised before the gun becomes active, so it cannot fire between its activation and the start
    // of its equip animation.
    isChangingWeapon = true;
    gun->SetActive(true);
    weaponInHands = gun;
    weaponInHandsIdx = i;
    if (GunIcons* icons = gunIcons.Get()) icons->ChangeDisplayedImage(i, false);
    TriggerEquip(At(weaponAnimators, i));
    if (Ammo* ammo = At(weaponAmmos, i)) {
      ammo->UpdateAmmoUI();
      // A reload flag still set from before the gun was put away does not carry over into its next
      // turn.
      ammo->isReloading = false;
      // A launcher taken up with an empty magazine must not show a loaded rocket.
      if (gun->HasTag("rpg") && ammo->ammoInMag == 0) HideRocket(gun->Child(0));
    }
  }
  for (const auto& special : specialWeaponsInGame)
    if (engine::SceneObject* s = special.Get()) s->SetActive(false);
}

// The rocket is found by position, the third child of the gun's first child, so reordering those
// children in the scene hides the wrong object or none.
void WeaponManager::HideRocket(engine::SceneObject* rpg) {
  if (rpg == nullptr) return;
  if (engine::SceneObject* rocket = rpg->Child(2)) rocket->SetActive(false);
}

// Wraps within the unlocked guns. With 3 unlocked, right from 2 goes to 3 and back to 0, and left
// from 0 goes to -1 and on to 2. With fewer than two there is nothing to cycle to.
void WeaponManager::CycleWeapon(bool cycleRight) {
  const int unlocked = UnlockedCount();
  if (cycleBlocked || unlocked < 2) return;
  if (cycleRight) {
    ++weaponInHandsIdx;
    if (weaponInHandsIdx >= unlocked) weaponInHandsIdx = 0;
  } else {
    --weaponInHandsIdx;
    if (weaponInHandsIdx < 0) weaponInHandsIdx = unlocked - 1;
  }
  ChangeWeaponInHands(weaponInHandsIdx);
}

void WeaponManager::DeactivateWeaponChangeBool() {
  isChangingWeapon = false;
}

// Puts the regular guns away, takes up a random special weapon and schedules the way back. For a
// duration of 10 seconds, BlockFire runs at 9.9, and UnEquipSpecialWeapon and UnblockCycle at 10.
void WeaponManager::EquipSpecialWeapon(float equipDuration) {
  if (specialWeaponsInGame.empty()) {
    engine::Log::Main().Error(Object().Path() + ": WeaponManager has no specialWeaponsInGame to equip");
    return;
  }
  // The regular guns go first, so the kick and last shot of the one in hand are already in the
  // residual fields when the special weapon is taken up.
  for (const auto& gun : weaponsInGame)
    if (engine::SceneObject* g = gun.Get()) g->SetActive(false);
  specialWeaponInHandsIdx = GetEngine().GetRandom().Range(0, static_cast<int>(specialWeaponsInGame.size()));
  engine::SceneObject* special = At(specialWeaponsInGame, specialWeaponInHandsIdx);
  isChangingWeapon = true;
  if (special != nullptr) special->SetActive(true);
  weaponInHands = special;
  TriggerEquip(At(specialWeaponAnimators, specialWeaponInHandsIdx));
  if (Ammo* ammo = At(specialWeaponAmmos, specialWeaponInHandsIdx)) {
    ammo->UpdateAmmoUI();
    ammo->isReloading = false;
  }
  if (progression != nullptr) progression->TemporaryButtonBlock(equipDuration);
  // Firing stops 0.1 seconds ahead of the swap, so no shot starts just as the special weapon is
  // put away.
  CallLater("BlockFire", equipDuration - 0.1f);
  CallLater("UnEquipSpecialWeapon", equipDuration);
  // Without the block, a cycle button could move weaponInHandsIdx and bring up a regular gun while
  // the special weapon is still due.
  TemporaryCycleBlock(equipDuration);
  if (GunIcons* icons = gunIcons.Get()) icons->ChangeDisplayedImage(specialWeaponInHandsIdx, true);
}

void WeaponManager::BlockFire() {
  isChangingWeapon = true;
}

// The special weapon is put away before the regular gun comes up, so that gun reads what the
// special one left. ChangeWeaponInHands alone would do it the other way round, since it switches
// special weapons off last.
void WeaponManager::UnEquipSpecialWeapon() {
  if (engine::SceneObject* special = At(specialWeaponsInGame, specialWeaponInHandsIdx))
    special->SetActive(false);
  ChangeWeaponInHands(weaponInHandsIdx);
  if (GunIcons* icons = gunIcons.Get()) icons->ChangeDisplayedImage(weaponInHandsIdx, false);
}

void WeaponManager::TemporaryCycleBlock(float blockDuration) {
  cycleBlocked = true;
  CallLater("UnblockCycle", blockDuration);
}

void WeaponManager::UnblockCycle() {
  cycleBlocked = false;
}

// Each unlocked gun is refilled by its own maxAmmoInGear; special weapons are not touched. Only
// the gun at weaponInHandsIdx then refreshes the ammo display, and Interact is called on it only
// when its magazine is empty.
void WeaponManager::MaxAmmo() {
  for (int i = 0; i < UnlockedCount(); ++i)
    if (Ammo* ammo = At(weaponAmmos, i)) ammo->ReplenishAmmo(ammo->maxAmmoInGear);
  if (Ammo* inHand = At(weaponAmmos, weaponInHandsIdx)) {
    inHand->UpdateAmmoUI();
    if (inHand->ammoInMag == 0) inHand->Interact();
  }
}

}  // namespace game
