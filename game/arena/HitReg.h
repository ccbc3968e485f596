#pragma once
// A hit zone: a collider on a zombie's body tagged "Head" or "Body" (layer "Hitbox"). A shot
// into the head always deals 100 and plays the head-shot sound on a live zombie; a shot into
// the body deals the weapon's damage; a zone with neither tag takes nothing.

#include "engine/core/Component.h"
#include "game/shared/IAimTarget.h"

namespace game {

class HealthManager;
class PlayerAudio;

class HitReg : public engine::Component, public IHitZone {
 public:
  static constexpr int kHeadDamage = 100;

  // Called with the weapon's base damage by the gun's ray and the rocket's blast.
  virtual void RegisterHit(int weaponBodyDamage);

  void OnCreate() override;

  HealthManager* Health() const { return healthManager; }

 protected:
  HealthManager* healthManager = nullptr;
  PlayerAudio* playerAudio = nullptr;
};

}  // namespace game
