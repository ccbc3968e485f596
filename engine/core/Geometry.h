#pragma once
// Components that describe solid static geometry in world space (colliders, renderers).
// The navigation mesh is built from the ones on objects marked static.

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class StaticGeometry {
 public:
  virtual ~StaticGeometry() = default;
  // Appends this component's triangles in world space, wound so that cross(b - a, c - a)
  // points out of the solid (a floor's triangles face up); indices refer to `vertices` as
  // it stands after the call.
  virtual void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const = 0;
};

}  // namespace engine
