#pragma once
// Exact ray and sphere tests against the collider volumes, and the triangles of the unit
// primitives. Plain vector maths, shared by the world's queries and the colliders.

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/mat3x3.hpp>

#include "engine/core/Math.h"

namespace engine::detail {

// A collider volume placed in the world. What the sphere and capsule tests read comes first.
struct WorldVolume {
  enum class Kind : unsigned char { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Sphere;
  float radius = 0;     // sphere and capsule
  Vec3 center{0.0f};    // box and sphere centre; capsule middle
  Vec3 segmentA{0.0f};  // capsule: the ends of its core segment
  Vec3 segmentB{0.0f};
  Vec3 halfSize{0.0f};   // box half extents
  glm::mat3 axes{1.0f};  // the collider's world rotation (columns: its x, y, z)
};

// Ray tests: `dir` is a unit vector; a hit is at a distance in [0, maxDistance). A ray
// that starts inside the volume does not meet it. `normal` faces the ray. The sphere and
// capsule tests are inline: every shot runs them.
inline bool RaySphere(const Vec3& origin, const Vec3& dir, const Vec3& center, float radius,
                      float maxDistance, float& distance, Vec3& normal);
inline bool RayCapsule(const Vec3& origin, const Vec3& dir, const Vec3& a, const Vec3& b, float radius,
                       float maxDistance, float& distance, Vec3& normal);
bool RayBox(const Vec3& origin, const Vec3& dir, const Vec3& center, const glm::mat3& axes,
            const Vec3& halfSize, float maxDistance, float& distance, Vec3& normal);
// Box, sphere and capsule volumes.
inline bool RayVolume(const Vec3& origin, const Vec3& dir, const WorldVolume& v, float maxDistance,
                      float& distance, Vec3& normal);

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

// --- inline definitions ------------------------------------------------------------------

inline bool RaySphere(const Vec3& origin, const Vec3& dir, const Vec3& center, float radius,
                      float maxDistance, float& distance, Vec3& normal) {
  Vec3 m = origin - center;
  float c = glm::dot(m, m) - radius * radius;
  if (c < 0) return false;  // starts inside
  float b = glm::dot(m, dir);
  if (b > 0) return false;  // points away
  float disc = b * b - c;
  if (disc < 0) return false;
  float t = std::max(0.0f, -b - std::sqrt(disc));
  if (!(t < maxDistance)) return false;
  distance = t;
  Vec3 out = origin + dir * t - center;
  float len = std::sqrt(glm::dot(out, out));
  normal = len > 0 ? out / len : -dir;
  return true;
}

inline bool RayCapsule(const Vec3& origin, const Vec3& dir, const Vec3& a, const Vec3& b, float radius,
                       float maxDistance, float& distance, Vec3& normal) {
  constexpr float kTiny = 1e-12f;
  const Vec3 ba = b - a;
  const float baba = glm::dot(ba, ba);
  if (baba <= kTiny) return RaySphere(origin, dir, a, radius, maxDistance, distance, normal);
  const Vec3 oa = origin - a;
  const float bard = glm::dot(ba, dir), baoa = glm::dot(ba, oa);
  const float r2 = radius * radius;
  // Starts inside: no hit.
  const float s = std::clamp(baoa / baba, 0.0f, 1.0f);
  const Vec3 fromCore = oa - ba * s;
  if (glm::dot(fromCore, fromCore) < r2) return false;
  // The side: entry into the infinite cylinder, kept if it falls between the ends. The
  // capsule lies inside that cylinder, so missing it misses the capsule.
  const float qa = baba - bard * bard;
  float capY = baoa;  // where along the axis the ray comes closest, to pick the cap
  if (qa > kTiny * baba) {
    const float rdoa = glm::dot(dir, oa);
    const float qb = baba * rdoa - baoa * bard;
    const float qc = baba * glm::dot(oa, oa) - baoa * baoa - r2 * baba;
    const float h = qb * qb - qa * qc;
    if (h < 0) return false;
    const float t = (-qb - std::sqrt(h)) / qa;
    const float y = baoa + t * bard;
    if (t >= 0 && y > 0 && y < baba) {
      if (!(t < maxDistance)) return false;
      distance = t;
      Vec3 side = oa + dir * t - ba * (y / baba);
      float len = std::sqrt(glm::dot(side, side));
      normal = len > 0 ? side / len : -dir;
      return true;
    }
    capY = y;
    if (t < 0) capY = bard > 0 ? 0.0f : baba;  // starts beside the capsule, past an end
  } else {
    capY = bard > 0 ? 0.0f : baba;  // along the axis: the nearer end comes first
  }
  return RaySphere(origin, dir, capY <= 0 ? a : b, radius, maxDistance, distance, normal);
}

inline bool RayVolume(const Vec3& origin, const Vec3& dir, const WorldVolume& v, float maxDistance,
                      float& distance, Vec3& normal) {
  switch (v.kind) {
    case WorldVolume::Kind::Sphere:
      return RaySphere(origin, dir, v.center, v.radius, maxDistance, distance, normal);
    case WorldVolume::Kind::Capsule:
      return RayCapsule(origin, dir, v.segmentA, v.segmentB, v.radius, maxDistance, distance, normal);
    case WorldVolume::Kind::Box:
      return RayBox(origin, dir, v.center, v.axes, v.halfSize, maxDistance, distance, normal);
    case WorldVolume::Kind::Mesh:
      return false;
  }
  return false;
}

}  // namespace engine::detail
