/*
 * Gives a box's top and its label a new random colour every kColorPeriod seconds. OnCreate
 * collects the materials and the text, OnSceneStart switches on the materials' emission keyword,
 * and each activation starts the ColorChange loop. Materials and text may be absent, so each use
 * tests for them first.
 */
#include "game/arena/PowerUpEffect.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/ui/Graphics.h"

namespace game {

BACKLINE_COMPONENT(PowerUpEffect) {
  type.ReadOnly("headMaterial", &PowerUpEffect::headMaterial);
  type.ReadOnly("boxMaterial", &PowerUpEffect::boxMaterial);
  type.ReadOnly("newColor", &PowerUpEffect::newColor);
}

void PowerUpEffect::OnCreate() {
  engine::SceneObject& box = Object();
  // The colours come from a generator derived from the box's path, not from draws on the engine's
  // shared one.
  random_ = GetEngine().GetRandom().Derived(box.Path(), "PowerUpEffect");
  engine::MeshRenderer* head = nullptr;
  if (box.ChildCount() > 0) head = box.Child(0)->FindComponentDownward<engine::MeshRenderer>(true);
  if (head != nullptr)
    headMaterial = head->InstanceMaterial();
  else
    engine::Log::Main().Error(box.Path() +
                              ": PowerUpEffect finds no MeshRenderer on the box's first child (its top)");
  if (auto* body = box.FindComponent<engine::MeshRenderer>()) boxMaterial = body->InstanceMaterial();
  powerUpText = box.FindComponentDownward<engine::Text>(true);
}

void PowerUpEffect::OnSceneStart() {
  if (started_) return;
  started_ = true;
  if (headMaterial) headMaterial->EnableKeyword("_EMISSION");
  // ColorChange writes only to the head material, so the body's emission colour is not changed
  // from here.
  if (boxMaterial) boxMaterial->EnableKeyword("_EMISSION");
}

void PowerUpEffect::OnActivate() {
  StartRoutine("ColorChange", ColorChange());
}

engine::Routine PowerUpEffect::ColorChange() {
  while (true) {
    const float r = random_.Range(0.0f, 1.0f);
    const float g = random_.Range(0.0f, 1.0f);
    const float b = random_.Range(0.0f, 1.0f);
    newColor = {r, g, b, 1};
    if (headMaterial) headMaterial->SetColor("_EmissionColor", newColor);
    if (powerUpText != nullptr) powerUpText->color = newColor;
    // The wait hands control back to the engine; without it this endless loop would never return.
    co_await engine::WaitSeconds(kColorPeriod);
  }
}

}  // namespace game
