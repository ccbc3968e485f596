#pragma once
// Axis-aligned boxes, planes and the six-plane view frustum test.

#include <array>

#include "engine/core/Math.h"

namespace engine {

// An axis-aligned box in world (or local) space.
struct BoundingBox {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};  // half the size along each axis

  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  Vec3 Size() const { return extents * 2.0f; }
  bool Contains(const Vec3& point) const;
  static BoundingBox FromMinMax(const Vec3& min, const Vec3& max);
};

// The box around `local` after it is moved by the affine matrix `m`.
BoundingBox TransformBounds(const Mat4& m, const BoundingBox& local);

// Points p with Dot(normal, p) + distance >= 0 are on the plane's inner side.
struct Plane {
  Vec3 normal{0, 1, 0};
  float distance = 0;
  float SignedDistance(const Vec3& p) const { return glm::dot(normal, p) + distance; }
};

struct Frustum {
  enum Side { kLeft, kRight, kBottom, kTop, kNear, kFar };
  std::array<Plane, 6> planes;  // normals point inwards, unit length

  // From a view-projection matrix whose clip space keeps -w <= x, y, z <= w.
  static Frustum FromViewProjection(const Mat4& viewProjection);
  bool Contains(const Vec3& point) const;
  // True unless the box lies wholly outside one of the six planes. Conservative: a box near
  // a corner of the frustum may pass while missing it; there is no occlusion test.
  bool Intersects(const BoundingBox& box) const;
};

}  // namespace engine
