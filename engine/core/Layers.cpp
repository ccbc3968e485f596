/*
 * Maps layer names to numbers and back through one small table, searched in order.
 */
#include "engine/core/Layers.h"

namespace engine {

namespace {
struct NamedLayer {
  std::string_view name;
  int layer;
};
// Numbers without a row here have no name to look up.
constexpr NamedLayer kLayers[] = {
    {"Default", kLayerDefault},
    {"TransparentFX", 1},
    {"Ignore Raycast", kLayerIgnoreRaycast},
    {"Water", 4},
    {"UI", 5},
    {"Hitbox", kLayerHitbox},
    {"Interactable", kLayerInteractable},
};
}  // namespace

int LayerFromName(std::string_view name) {
  for (const auto& l : kLayers)
    if (l.name == name) return l.layer;
  return -1;
}

std::string_view LayerName(int layer) {
  for (const auto& l : kLayers)
    if (l.layer == layer) return l.name;
  return "";
}

LayerMask MaskFromNames(std::initializer_list<std::string_view> names) {
  LayerMask mask = 0;
  for (auto n : names) {
    int layer = LayerFromName(n);
    // Skips -1, which is no valid shift. "Default" and "Hitbox" give 1 | 256 = 257.
    if (layer >= 0) mask |= MaskOf(layer);
  }
  return mask;
}

}  // namespace engine
