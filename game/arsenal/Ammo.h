#pragma once
// A gun's rounds: the magazine and the reserve (the gear), their capacities, the reload flag
// and the two counters on screen. A reload is asked for through Interact() (the reload
// button, a tap on the gun, a shot that empties the magazine, an empty gun taken in hand, a
// refill of an empty gun); it starts the gun's reload animation, and the rounds move only
// when the animation leaves its reload state (ReloadBehavior). EquipBehaviour on the equip
// state ends a change of gun and starts the reload of a gun taken up empty.

#include "engine/anim/StateBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/shared/IInteractable.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

namespace game {

class GunAudio;

class Ammo : public engine::Component, public IInteractable {
 public:
  static constexpr int kFirstUncountedValue = 1000;  // from here on a counter shows "-"

  int ammoInMag = 0;
  int ammoInGear = 0;
  int maxAmmoInMag = 0;
  int maxAmmoInGear = 0;
  bool isReloading = false;
  engine::Handle<engine::Text> ammoInMagTxt;
  engine::Handle<engine::Text> ammoInGearTxt;

  // Asks for a reload: ignored when the magazine is full, the reserve empty or a reload runs.
  void Interact() override;
  // Completes a reload: as many rounds as fit move from the reserve into the magazine.
  void Reload();
  // Adds rounds to the reserve, kept within [0, maxAmmoInGear]; the counters stay as they are.
  void ReplenishAmmo(int ammo);
  void UpdateAmmoUI();

  // What a counter shows for a number of rounds.
  static void CounterText(int rounds, std::string& out);

  void OnCreate() override;
  void OnSceneStart() override;

 protected:
  bool CanLoadNewAmmoInMag(int magRoundsDelta) const;
  // The rounds a full magazine lacks, stopping at the ends of the int.
  int MagRoundsDelta() const;
  static int Saturated(long long rounds);

  engine::Animator* anim = nullptr;
  int reloadHash = 0;

 private:
  bool CanFillUpMag(int magRoundsDelta) const;

  GunAudio* gunAudio = nullptr;
};

// On a gun's reload state: completes the reload when the state is left.
class ReloadBehavior : public engine::StateBehaviour {
 public:
  Ammo* ammoManager = nullptr;  // found when the state was last left
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

// On a gun's equip state: drops a reload asked for before the change of gun, and when the
// gun is in hand ends the change and starts the reload of an empty gun.
class EquipBehaviour : public engine::StateBehaviour {
 public:
  EquipBehaviour();
  int reloadHash = 0;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

}  // namespace game
