#pragma once
// What the kill progression needs of the player's arsenal (the weapon manager implements
// it): how many guns there are and are unlocked, unlocking the next, putting one in the
// hands, and refilling every unlocked gun's reserve.

namespace game {

class IWeaponUnlocks {
 public:
  virtual ~IWeaponUnlocks() = default;
  // The regular guns of the arsenal, locked or not.
  virtual int WeaponCount() const = 0;
  // The guns unlocked so far (always the first ones, in order).
  virtual int UnlockedCount() const = 0;
  // Unlocks the next gun in order; nothing once all are unlocked.
  virtual void UnlockNextWeapon() = 0;
  // Puts gun `weaponIndex` in the hands.
  virtual void ChangeWeaponInHands(int weaponIndex) = 0;
  // Refills every unlocked gun to its full reserve.
  virtual void MaxAmmo() = 0;
};

}  // namespace game
