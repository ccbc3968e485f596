#pragma once
// Exact ray and sphere tests against the collider volumes, and the triangles of the unit
// primitives. Plain vector maths, shared by the world's queries and the colliders.

#include <vector>

#include <glm/mat3x3.hpp>

#include "engine/core/Math.h"

namespace engine::detail {

// A collider volume placed in the world.
struct WorldVolume {
  enum class Kind : unsigned char { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Sphere;
  Vec3 center{0.0f};     // box and sphere centre; capsule middle
  glm::mat3 axes{1.0f};  // the collider's world rotation (columns: its x, y, z)
  Vec3 halfSize{0.0f};   // box half extents
  float radius = 0;      // sphere and capsule
  Vec3 segmentA{0.0f};   // capsule: the ends of its core segment
  Vec3 segmentB{0.0f};
};

// Ray tests: `dir` is a unit vector; a hit is at a distance in [0, maxDistance). A ray
// that starts inside the volume does not meet it. `normal` faces the ray.
bool RaySphere(const Vec3& origin, const Vec3& dir, const Vec3& center, float radius, float maxDistance,
               float& distance, Vec3& normal);
bool RayCapsule(const Vec3& origin, const Vec3& dir, const Vec3& a, const Vec3& b, float radius,
                float maxDistance, float& distance, Vec3& normal);
bool RayBox(const Vec3& origin, const Vec3& dir, const Vec3& center, const glm::mat3& axes,
            const Vec3& halfSize, float maxDistance, float& distance, Vec3& normal);
// Box, sphere and capsule volumes.
bool RayVolume(const Vec3& origin, const Vec3& dir, const WorldVolume& v, float maxDistance, float& distance,
               Vec3& normal);

Vec3 ClosestPointOnSegment(const Vec3& p, const Vec3& a, const Vec3& b);
Vec3 ClosestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);
// Whether a sphere meets a box, sphere or capsule volume (touching counts).
bool SphereMeetsVolume(const Vec3& center, float radius, const WorldVolume& v);

// Triangles of the solids, appended with indices into `vertices`; the normal
// cross(b - a, c - a) of every triangle points out of the solid.
void AppendBoxTriangles(const Vec3& center, const Vec3& size, std::vector<Vec3>& vertices,
                        std::vector<int>& indices);
void AppendSphereTriangles(const Vec3& center, float radius, std::vector<Vec3>& vertices,
                           std::vector<int>& indices);
// A capsule of `height` end to end along axis 0, 1 or 2.
void AppendCapsuleTriangles(const Vec3& center, float radius, float height, int axis,
                            std::vector<Vec3>& vertices, std::vector<int>& indices);
void AppendCylinderTriangles(const Vec3& center, float radius, float height, std::vector<Vec3>& vertices,
                             std::vector<int>& indices);
void AppendPlaneTriangles(const Vec3& center, float side, std::vector<Vec3>& vertices,
                          std::vector<int>& indices);

}  // namespace engine::detail
