/*
 * Box and plane arithmetic for visibility tests: boxes are moved by matrices, planes are drawn
 * from a view-projection matrix, and a box is tested by its reach along each plane's normal.
 */
#include "engine/camera/Frustum.h"

#include <cmath>

namespace engine {

bool BoundingBox::Contains(const Vec3& p) const {
  Vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

BoundingBox BoundingBox::FromMinMax(const Vec3& min, const Vec3& max) {
  // The absolute value accepts swapped corners: 3 and 1 give centre 2 and extent 1.
  return {(min + max) * 0.5f, glm::abs(max - min) * 0.5f};
}

BoundingBox TransformBounds(const Mat4& m, const BoundingBox& local) {
  BoundingBox out;
  out.center = Vec3(m * Vec4(local.center, 1.0f));
  // Each world extent is the sum of the absolute contributions of the local extents.
  for (int row = 0; row < 3; ++row) {
    out.extents[row] = std::fabs(m[0][row]) * local.extents.x + std::fabs(m[1][row]) * local.extents.y +
                       std::fabs(m[2][row]) * local.extents.z;
  }
  return out;
}

Frustum Frustum::FromViewProjection(const Mat4& vp) {
  // Rows of the matrix (glm stores columns).
  auto row = [&](int r) { return Vec4(vp[0][r], vp[1][r], vp[2][r], vp[3][r]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // Each clip condition becomes a plane: x >= -w is r3 + r0 >= 0. The order must match the Side
  // enum.
  const Vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  Frustum f;
  for (int i = 0; i < 6; ++i) {
    Vec3 n(raw[i]);
    float len = glm::length(n);
    if (len < 1e-12f) len = 1;
    f.planes[i].normal = n / len;
    f.planes[i].distance = raw[i].w / len;
  }
  return f;
}

bool Frustum::Contains(const Vec3& point) const {
  for (const Plane& p : planes)
    if (p.SignedDistance(point) < 0) return false;
  return true;
}

bool Frustum::Intersects(const BoundingBox& box) const {
  for (const Plane& p : planes) {
    // How far the box extends along the normal. With centre distance -1.5 and reach 2 the sum is
    // 0.5, so the box still crosses the plane.
    float reach = std::fabs(p.normal.x) * box.extents.x + std::fabs(p.normal.y) * box.extents.y +
                  std::fabs(p.normal.z) * box.extents.z;
    if (p.SignedDistance(box.center) + reach < 0) return false;
  }
  return true;
}

}  // namespace engine
