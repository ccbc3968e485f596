/*
 * Keeps the two flags the gun in hand reads, with touch events and direct callers both going
 * through Hold and Release.
 */
#include "game/arsenal/FireButton.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/arsenal/GunAudio.h"

namespace game {

BACKLINE_COMPONENT(FireButton) {
  type.Field("isHoldingDownFireButton", &FireButton::isHoldingDownFireButton);
  type.Field("fireButtonReleasedSinceLastCall", &FireButton::fireButtonReleasedSinceLastCall);
  type.Field("gunAudio", &FireButton::gunAudio);
  type.Operation("Hold", &FireButton::Hold);
  type.Operation("Release", &FireButton::Release);
}

void FireButton::OnPress(const engine::PointerEvent&) {
  Hold();
}

void FireButton::Hold() {
  isHoldingDownFireButton = true;
}

void FireButton::OnRelease(const engine::PointerEvent&) {
  Release();
}

void FireButton::Release() {
  isHoldingDownFireButton = false;
  // Hold leaves this flag alone, so a release stays on record through the next press.
  fireButtonReleasedSinceLastCall = true;
  // GunAudio ignores this call unless its weapon is full-automatic.
  if (GunAudio* audio = gunAudio.Get()) audio->StopFullAutoFireClip();
}

}  // namespace game
