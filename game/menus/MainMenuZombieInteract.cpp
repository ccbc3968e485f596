/*
 * Answers Interact() with an animator trigger and a sound, using components found on its own
 * object or above it. The time of the last reaction is kept in the ZombiePlaceholder1Animations,
 * so several of these components that find the same one share a single cooldown.
 */
#include "game/menus/MainMenuZombieInteract.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/menus/ZombiePlaceholder1Animations.h"

namespace game {

BACKLINE_COMPONENT(MainMenuZombieInteract) {
  type.Field("hitAnimDeadTime", &MainMenuZombieInteract::hitAnimDeadTime).AtLeast(0);
  type.ReadOnly("hitHash", &MainMenuZombieInteract::hitHash);
  type.Operation("Interact", &MainMenuZombieInteract::Interact);
}

void MainMenuZombieInteract::OnCreate() {
  anim = Object().FindComponentUpward<engine::Animator>();
  zombie1Placeholder = Object().FindComponentUpward<ZombiePlaceholder1Animations>();
  audioSource = Object().FindComponentUpward<engine::AudioSource>();
  hitHash = engine::Animator::ParameterId("Hit");
  engine::Log& log = engine::Log::Main();
  const std::string where = Object().Path() + ": MainMenuZombieInteract";
  if (anim == nullptr)
    log.Error(where + " finds no Animator on its object or above it; a tap plays no flinch");
  if (zombie1Placeholder == nullptr)
    log.Error(where + " finds no ZombiePlaceholder1Animations on its object or above it; taps are ignored");
  if (audioSource == nullptr)
    log.Error(where + " finds no AudioSource on its object or above it; a tap is silent");
}

void MainMenuZombieInteract::Interact() {
  // The cooldown time lives in that component, so without it no tap can be judged. The animator
  // and the audio source are optional.
  if (zombie1Placeholder == nullptr) return;
  const float now = static_cast<float>(GetEngine().GetTime().time);
  // The limit itself is still refused: with 1.5 and a last reaction at 10.0, a tap at 11.5 is
  // dropped and one at 11.75 counts.
  if (now - zombie1Placeholder->lastInteractTime <= hitAnimDeadTime) return;
  if (anim != nullptr) anim->SetTrigger(hitHash);
  zombie1Placeholder->lastInteractTime = now;
  if (audioSource != nullptr) audioSource->Play();
}

}  // namespace game
