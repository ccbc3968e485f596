#pragma once
// Internal to the navigation service: world triangles to a Detour navigation mesh.

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavigationService.h"

class dtNavMesh;

namespace engine {

struct NavMeshBuildResult {
  dtNavMesh* mesh = nullptr;  // owned by the caller (dtFreeNavMesh); nullptr on failure
  int polygons = 0;
  std::string error;  // why there is no mesh
};

// Checks the settings a build needs; empty when they are usable.
std::string CheckNavSettings(const NavSettings& settings);

NavMeshBuildResult BuildNavMesh(const NavSettings& settings, const std::vector<Vec3>& vertices,
                                const std::vector<int>& indices);

}  // namespace engine
