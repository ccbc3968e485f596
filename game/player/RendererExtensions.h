#pragma once
// Helpers on renderers the player's aim uses.

namespace engine {
class Camera;
class MeshRenderer;
}  // namespace engine

namespace game {

struct RendererExtensions {
  // True when the renderer's world bounding box meets the camera's view frustum (any of it,
  // tested against the six planes). There is no occlusion test: a zombie behind a wall is
  // visible.
  static bool IsVisibleFrom(const engine::MeshRenderer& renderer, const engine::Camera& camera);
};

}  // namespace game
