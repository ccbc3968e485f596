/*
 * Supplies the triangles of an object's walkable box to the navigation mesh build. The box is laid
 * out in the object's space from a table of faces, and each corner goes through the object's
 * transform, so position, rotation and scale carry over.
 */
#include "engine/nav/NavWalkable.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {

// One face: its outward normal n and two axes with cross(u, v) = n.
struct Face {
  Vec3 n, u, v;
};
constexpr int kFaceCount = 6;
const Face kFaces[kFaceCount] = {
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
};

}  // namespace

void AppendBoxTriangles(const SceneObject& object, const Vec3& center, const Vec3& size,
                        std::vector<Vec3>& vertices, std::vector<int>& indices) {
  const Vec3 half = size * 0.5f;
  const int faces = size.y == 0 ? 1 : kFaceCount;  // the top face comes first
  for (int f = 0; f < faces; ++f) {
    const Face& face = kFaces[f];
    const Vec3 c = center + face.n * half;
    const Vec3 u = face.u * half;
    const Vec3 v = face.v * half;
    // The vectors may already hold other geometry, so indices count from the current end.
    const int base = static_cast<int>(vertices.size());
    vertices.push_back(object.TransformPoint(c - u - v));
    vertices.push_back(object.TransformPoint(c + u - v));
    vertices.push_back(object.TransformPoint(c + u + v));
    vertices.push_back(object.TransformPoint(c - u + v));
    // Corners run round the face so that both triangles keep its outward normal, which decides
    // whether Recast sees ground. For size (2, 0, 4) the top face runs (-1, 0, -2), (-1, 0, 2),
    // (1, 0, 2), (1, 0, -2) about the center, facing up.
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

void NavWalkable::AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
  if (size.x <= 0 || size.z <= 0 || size.y < 0) return;  // the build reports it
  AppendBoxTriangles(Object(), center, size, vertices, indices);
}

BACKLINE_COMPONENT(NavWalkable) {
  type.Field("size", &NavWalkable::size);
  type.Field("center", &NavWalkable::center);
}

}  // namespace engine
