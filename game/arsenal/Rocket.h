#pragma once
// A rocket in flight: it flies in a straight line towards its target point at rocketSpeed,
// passing through whatever lies between, and explodes when it comes closer than
// explodeDistance: every hit zone within explosionRadius takes the launcher's damage (a
// zombie with head and body inside is hit once per zone), the explosion effect appears and
// the rocket is gone. RocketExplosion removes the effect two seconds later.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class Collider;
}

namespace game {

class HitReg;
class Weapon;

class Rocket : public engine::Component {
 public:
  float explosionRadius = 3;
  float rocketSpeed = 40;
  float explodeDistance = 0.5f;
  bool isShot = false;
  engine::Vec3 hitPosition{0, 0, 0};
  engine::TemplateRef explosionTemplate;  // it carries a RocketExplosion

  void Explode();

  void OnCreate() override;
  void OnFrame() override;

  Weapon* Launcher() const { return rpgWeapon.Get(); }

 private:
  engine::Handle<Weapon> rpgWeapon;
  engine::Handle<HitReg> hitReg;
  std::vector<engine::Collider*> inBlast_;
};

class RocketExplosion : public engine::Component {
 public:
  static constexpr float kLifetime = 2;
  void OnActivate() override;
};

}  // namespace game
