/*
 * Turns a hit on a tagged collider into damage for the HealthManager on its object or above it.
 * Head damage equals the 100 hit points that ResetAI restores, so one head shot brings a freshly
 * reset zombie to 0.
 */
#include "game/arena/HitReg.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/arena/HealthManager.h"
#include "game/menus/PlayerAudio.h"

namespace game {

BACKLINE_COMPONENT(HitReg) {
  type.Operation("RegisterHit", &HitReg::RegisterHit);
}

void HitReg::OnCreate() {
  healthManager = Object().FindComponentUpward<HealthManager>();
  if (engine::SceneObject* gameController = GetEngine().FindWithTag("GameController"))
    playerAudio = gameController->FindComponent<PlayerAudio>();
  if (healthManager == nullptr)
    engine::Log::Main().Error(Object().Path() + ": HitReg finds no HealthManager on its object or above it");
}

void HitReg::RegisterHit(int weaponBodyDamage) {
  if (healthManager == nullptr) return;
  int damage = 0;
  if (Object().HasTag("Head")) {
    // Tested before DealDamage, which may mark the zombie dead; tested afterwards, the killing
    // head shot would be silent.
    if (healthManager->currentAliveState == AliveState::Alive && playerAudio != nullptr)
      playerAudio->PlayerHeadShotClip();
    damage = kHeadDamage;
  } else if (Object().HasTag("Body")) {
    damage = weaponBodyDamage;
  } else {
    return;
  }
  healthManager->DealDamage(damage);
}

}  // namespace game
