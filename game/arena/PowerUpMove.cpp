#include "game/arena/PowerUpMove.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace game {

BACKLINE_COMPONENT(PowerUpMove) {
  type.Field("forwardSpeed", &PowerUpMove::forwardSpeed);
  type.Field("waveHeight", &PowerUpMove::waveHeight);
  type.Field("waveSpeed", &PowerUpMove::waveSpeed);
  type.ReadOnly("move", &PowerUpMove::move);
  type.ReadOnly("runtimeZeroTime", &PowerUpMove::runtimeZeroTime);
}

void PowerUpMove::OnSceneStart() {
  Object().SetActive(false);
}

void PowerUpMove::OnActivate() {
  runtimeZeroTime = static_cast<float>(GetEngine().GameTime());
}

void PowerUpMove::OnFrame() {
  const engine::Time& time = GetEngine().GetTime();
  const float t = static_cast<float>(time.time);
  const float dt = time.deltaTime;
  move = {std::sin((t - runtimeZeroTime) * waveSpeed) * waveHeight * dt, 0, -forwardSpeed * dt};
  engine::SceneObject& box = Object();
  box.SetPosition(box.Position() + move);
}

}  // namespace game
