#pragma once
// Marks an object's place as walkable for the navigation mesh, whether or not the object
// is static or has a collider: its own box (size and center in the object's space; a
// size.y of 0 gives a flat area, the top face only) and the object's colliders go into
// the mesh when the scene is built.
//
// Scene fields: size, center.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/core/Math.h"

namespace engine {

class NavWalkable final : public Component, public StaticGeometry {
 public:
  Vec3 size{1.0f};
  Vec3 center{0.0f};

  void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
};

// Appends the triangles of a box of `size` around `center` in the object's space (only the
// top face when size.y is 0), in world space, each normal cross(b - a, c - a) pointing out.
void AppendBoxTriangles(const SceneObject& object, const Vec3& center, const Vec3& size,
                        std::vector<Vec3>& vertices, std::vector<int>& indices);

}  // namespace engine
