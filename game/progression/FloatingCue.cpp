/*
 * Moves a cue in a straight line and fades it, both driven by the frame's delta time. Creation
 * fixes the direction and the starting alpha; each frame then only advances the age and applies
 * them.
 */
#include "game/progression/FloatingCue.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"

namespace game {

BACKLINE_COMPONENT(FloatingCue) {
  type.Field("riseSpeed", &FloatingCue::riseSpeed);
  type.Field("lifetime", &FloatingCue::lifetime).AtLeast(0);
  type.ReadOnly("age", &FloatingCue::age);
}

void FloatingCue::OnCreate() {
  rect = Object().FindComponent<engine::UiRect>();
  graphic = Object().FindComponentDownward<engine::Graphic>(true);
  if (graphic != nullptr) startAlpha = graphic->color.a;
  // The interface ignores the transform's rotation: the tilt becomes the direction of travel.
  const float tilt = Object().LocalEulerAngles().z * 3.14159265f / 180.0f;
  // A tilt of 0 points straight up (0, 1); 30 degrees gives about (-0.5, 0.87), up and to the
  // left.
  dirX = -std::sin(tilt);
  dirY = std::cos(tilt);
}

void FloatingCue::OnFrame() {
  const float dt = GetEngine().DeltaTime();
  age += dt;
  if (rect != nullptr) {
    rect->anchoredPosition.x += dirX * riseSpeed * dt;
    rect->anchoredPosition.y += dirY * riseSpeed * dt;
  }
  if (graphic != nullptr && lifetime > 0) {
    // With a lifetime of 1, age 0.25 gives 1.5, clamped to 1, and age 0.75 gives 0.5.
    const float fade = std::clamp(2.0f * (lifetime - age) / lifetime, 0.0f, 1.0f);
    graphic->color.a = startAlpha * fade;
  }
}

}  // namespace game
