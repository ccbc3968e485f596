/*
 * Desynchronises a menu character's animation by starting it at a random point, and rolls a chance
 * for a taunt whenever `ShouldTaunt` is called. The animator and the trigger's id are looked up
 * once at creation, before either is used; without an animator both effects are skipped.
 */
#include "game/menus/ZombiePlaceholder1Animations.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace game {

BACKLINE_COMPONENT(ZombiePlaceholder1Animations) {
  type.Field("tauntChance", &ZombiePlaceholder1Animations::tauntChance).Range(0, 1);
  type.ReadOnly("lastInteractTime", &ZombiePlaceholder1Animations::lastInteractTime);
  type.ReadOnly("tauntHash", &ZombiePlaceholder1Animations::tauntHash);
  type.Operation("ShouldTaunt", &ZombiePlaceholder1Animations::ShouldTaunt);
}

void ZombiePlaceholder1Animations::OnCreate() {
  anim = Object().FindComponent<engine::Animator>();
  tauntHash = engine::Animator::ParameterId("Taunt");
  if (anim == nullptr)
    engine::Log::Main().Error(Object().Path() +
                              ": ZombiePlaceholder1Animations finds no Animator on its object; it neither "
                              "taunts nor starts at a random point");
}

void ZombiePlaceholder1Animations::OnSceneStart() {
  engine::Engine& engine = GetEngine();
  // Starting from the current time makes the scene's start count as the last reaction, rather than
  // time 0.
  lastInteractTime = static_cast<float>(engine.GetTime().time);
  const float start = engine.GetRandom().Range(0.0f, 1.0f);
  if (anim != nullptr) anim->Restart(start);
}

void ZombiePlaceholder1Animations::ShouldTaunt() {
  const float draw = GetEngine().GetRandom().Range(0.0f, 1.0f);
  // With a chance of 0.25 a draw of 0.1 taunts and one of 0.6 does not, so about one call in four
  // fires.
  if (draw <= tauntChance && anim != nullptr) anim->SetTrigger(tauntHash);
}

}  // namespace game
