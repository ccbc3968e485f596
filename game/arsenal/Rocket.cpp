#include "game/arsenal/Rocket.h"

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/arena/HitReg.h"
#include "game/arsenal/Weapon.h"

namespace game {

BACKLINE_COMPONENT(Rocket) {
  type.Field("explosionRadius", &Rocket::explosionRadius).AtLeast(0);
  type.Field("rocketSpeed", &Rocket::rocketSpeed).Positive();
  type.Field("explodeDistance", &Rocket::explodeDistance).AtLeast(0);
  type.Field("isShot", &Rocket::isShot);
  type.Field("hitPosition", &Rocket::hitPosition);
  type.Field("explosionTemplate", &Rocket::explosionTemplate);
  type.Operation("Explode", &Rocket::Explode);
}

BACKLINE_COMPONENT(RocketExplosion) {}

void Rocket::OnCreate() {
  // Still on the launcher here.
  rpgWeapon = Object().FindComponentUpward<Weapon>();
}

void Rocket::OnFrame() {
  if (!isShot) return;
  engine::SceneObject& self = Object();
  const engine::Vec3 next =
      engine::MoveTowards(self.Position(), hitPosition, rocketSpeed * GetEngine().DeltaTime());
  self.SetPosition(next);
  if (glm::distance(next, hitPosition) < explodeDistance) {
    Explode();
    engine::Log::Main().Plain("exploded");
  }
}

void Rocket::Explode() {
  engine::Engine& engine = GetEngine();
  engine::SceneObject& self = Object();
  isShot = false;
  // 1. and 2. Every hit zone in the blast, once per zone.
  if (auto* physics = engine.Service<engine::PhysicsWorld>()) {
    physics->OverlapSphere(self.Position(), explosionRadius, inBlast_);
    const Weapon* launcher = rpgWeapon.Get();
    const int damage = launcher != nullptr ? launcher->baseDamage : 0;
    for (size_t i = 0; i < inBlast_.size(); ++i) {
      // A hit may return a zombie to its pool and take colliders out of the world: each
      // collider is looked at through the list taken before the first hit.
      HitReg* zone = inBlast_[i]->Object().FindComponent<HitReg>();
      hitReg = zone;
      if (zone != nullptr) zone->RegisterHit(damage);
    }
    inBlast_.clear();
  }
  // 3. The explosion where the rocket is, 4. and the rocket is gone.
  if (explosionTemplate) engine.Instantiate(explosionTemplate, self.Position(), self.Rotation());
  engine.Destroy(&self);
}

void RocketExplosion::OnActivate() {
  GetEngine().Destroy(&Object(), kLifetime);
}

}  // namespace game
