#pragma once
// Named object layers and masks built from names.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

enum Layer : int {
  kLayerDefault = 0,
  kLayerIgnoreRaycast = 2,
  kLayerHitbox = 8,
  kLayerInteractable = 9,
};

using LayerMask = std::uint32_t;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

// The layer with this name, or -1 for an unknown name.
int LayerFromName(std::string_view name);
// The name of a layer, or "" for a layer without one.
std::string_view LayerName(int layer);
// A mask of the named layers; unknown names are left out.
LayerMask MaskFromNames(std::initializer_list<std::string_view> names);
constexpr LayerMask MaskOf(int layer) { return 1u << layer; }

}  // namespace engine
