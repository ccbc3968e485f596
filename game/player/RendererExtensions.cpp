/*
 * Forwards the visibility test to the engine's function of the same name, adding no conditions.
 */
#include "game/player/RendererExtensions.h"

#include "engine/camera/Camera.h"
#include "engine/effects/MeshRenderer.h"

namespace game {

bool RendererExtensions::IsVisibleFrom(const engine::MeshRenderer& renderer, const engine::Camera& camera) {
  return engine::IsVisibleFrom(renderer, camera);
}

}  // namespace game
