/*
 * Answers geometric queries (ray against box, closest points, sphere against volume) and builds
 * triangle lists for simple solids. The queries are pure functions that return their result or
 * write it to reference parameters. Each builder makes a list of local vertices and rough
 * triangles, and EmitOutward settles the winding and appends them to the caller's buffers. Spheres
 * are built as capsules, and capsules and cylinders both pass through AppendLathe as a profile
 * turned about an axis.
 */
#include "engine/physics/ShapeMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine::detail {

namespace {

// Compared with squared lengths, so it stands for a length of about 1e-6.
constexpr float kTiny = 1e-12f;

float LengthSquared(const Vec3& v) {
  return glm::dot(v, v);
}

// Appends triangles (local indices into `local`) turned so that each faces away from
// `inside`; triangles without area are dropped. Works for convex solids.
void EmitOutward(const std::vector<Vec3>& local, const std::vector<int>& tris, const Vec3& inside,
                 std::vector<Vec3>& vertices, std::vector<int>& indices) {
  // Taken before the append, so several solids can share the same buffers and each still indexes
  // its own vertices.
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), local.begin(), local.end());
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    int a = tris[i], b = tris[i + 1], c = tris[i + 2];
    const Vec3& pa = local[static_cast<size_t>(a)];
    const Vec3& pb = local[static_cast<size_t>(b)];
    const Vec3& pc = local[static_cast<size_t>(c)];
    Vec3 n = glm::cross(pb - pa, pc - pa);
    if (LengthSquared(n) < kTiny) continue;
    // The vector from `inside` to the triangle's centroid points outward on a convex solid. A
    // normal against it means the winding is reversed, and swapping two corners flips it.
    if (glm::dot(n, (pa + pb + pc) / 3.0f - inside) < 0) std::swap(b, c);
    indices.push_back(base + a);
    indices.push_back(base + b);
    indices.push_back(base + c);
  }
}

// A solid of revolution about y: `profile` holds (height, ring radius) from top to bottom;
// a radius of 0 is a single pole vertex.
void AppendLathe(const std::vector<Vec2>& profile, const Vec3& center, int axis, std::vector<Vec3>& vertices,
                 std::vector<int>& indices) {
  constexpr int kSegments = 12;
  std::vector<Vec3> local;
  std::vector<int> ringStart;
  for (const Vec2& p : profile) {
    ringStart.push_back(static_cast<int>(local.size()));
    int count = p.y <= 0 ? 1 : kSegments;
    for (int s = 0; s < count; ++s) {
      float phi = 2.0f * kPi * static_cast<float>(s) / kSegments;
      Vec3 v(p.y * std::cos(phi), p.x, p.y * std::sin(phi));
      // Swapping two coordinates lays the height along x or z, but it also mirrors the solid and
      // so reverses its winding. That does no harm because EmitOutward picks the winding
      // afterwards.
      if (axis == 0) v = Vec3(v.y, v.x, v.z);
      if (axis == 2) v = Vec3(v.x, v.z, v.y);
      local.push_back(center + v);
    }
  }
  std::vector<int> tris;
  for (size_t r = 0; r + 1 < profile.size(); ++r) {
    bool poleA = profile[r].y <= 0, poleB = profile[r + 1].y <= 0;
    for (int s = 0; s < kSegments; ++s) {
      // Wraps so that segment 11 joins segment 0 and closes the ring.
      int s1 = (s + 1) % kSegments;
      int a0 = ringStart[r] + (poleA ? 0 : s), a1 = ringStart[r] + (poleA ? 0 : s1);
      int b0 = ringStart[r + 1] + (poleB ? 0 : s), b1 = ringStart[r + 1] + (poleB ? 0 : s1);
      // Each quad between two rings becomes two triangles. Next to a pole two of the corners are
      // the same vertex, so one of the two has no area and EmitOutward drops it.
      tris.insert(tris.end(), {a0, b0, a1});
      tris.insert(tris.end(), {a1, b0, b1});
    }
  }
  EmitOutward(local, tris, center, vertices, indices);
}

}  // namespace

bool RayBox(const Vec3& origin, const Vec3& dir, const Vec3& center, const glm::mat3& axes,
            const Vec3& halfSize, float maxDistance, float& distance, Vec3& normal) {
  // The columns of `axes` are a rotation, so its transpose is its inverse. In the box's own frame
  // the test becomes three pairs of parallel planes.
  glm::mat3 toLocal = glm::transpose(axes);
  Vec3 o = toLocal * (origin - center);
  Vec3 d = toLocal * dir;
  if (std::fabs(o.x) < halfSize.x && std::fabs(o.y) < halfSize.y && std::fabs(o.z) < halfSize.z) return false;
  float tNear = -std::numeric_limits<float>::infinity();
  float tFar = std::numeric_limits<float>::infinity();
  int nearAxis = -1;
  float nearSign = 0;
  for (int i = 0; i < 3; ++i) {
    // The ray runs parallel to this pair of planes: it either misses the box or gets no limit from
    // them. Dividing by d[i] would be meaningless here.
    if (std::fabs(d[i]) < 1e-12f) {
      if (std::fabs(o[i]) > halfSize[i]) return false;
      continue;
    }
    float inv = 1.0f / d[i];
    float t1 = (-halfSize[i] - o[i]) * inv;
    float t2 = (halfSize[i] - o[i]) * inv;
    if (t1 > t2) std::swap(t1, t2);
    // The ray is inside the box once it has passed the last of the near planes. With half size 1,
    // origin (-3,0,0) and direction +x, t1 is 2 and t2 is 4, so the hit is at 2 with normal -x.
    if (t1 > tNear) {
      tNear = t1;
      nearAxis = i;
      nearSign = d[i] > 0 ? -1.0f : 1.0f;
    }
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return false;
  }
  if (nearAxis < 0 || tNear < 0 || !(tNear < maxDistance)) return false;
  distance = tNear;
  normal = axes[nearAxis] * nearSign;
  return true;
}

Vec3 ClosestPointOnSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
  Vec3 ab = b - a;
  float len2 = LengthSquared(ab);
  if (len2 <= kTiny) return a;
  // Clamping keeps the point between the ends. For a = (0,0,0), b = (4,0,0) and p = (6,1,0), 24 /
  // 16 = 1.5 becomes 1, which gives b.
  float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

Vec3 ClosestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  // Voronoi regions of the vertices, edges and face, in turn.
  Vec3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  Vec3 bp = p - b;
  float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  // vc, vb and va are the unscaled barycentric weights of c, b and a. A weight at or below 0 puts
  // p beyond the opposite edge. The face case at the end reuses them, so all three must be
  // computed by then.
  float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  Vec3 cp = p - c;
  float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  float denom = va + vb + vc;
  if (std::fabs(denom) <= kTiny) return a;  // no area: any corner is as good
  float v = vb / denom, w = vc / denom;
  return a + ab * v + ac * w;
}

bool SphereMeetsVolume(const Vec3& center, float radius, const WorldVolume& v) {
  switch (v.kind) {
    case WorldVolume::Kind::Sphere: {
      float r = radius + v.radius;
      return LengthSquared(center - v.center) <= r * r;
    }
    case WorldVolume::Kind::Capsule: {
      float r = radius + v.radius;
      return LengthSquared(center - ClosestPointOnSegment(center, v.segmentA, v.segmentB)) <= r * r;
    }
    case WorldVolume::Kind::Box: {
      Vec3 p = glm::transpose(v.axes) * (center - v.center);
      // A centre inside the box clamps to itself, giving distance 0, so it meets the box whatever
      // the radius.
      Vec3 q = glm::clamp(p, -v.halfSize, v.halfSize);
      return LengthSquared(p - q) <= radius * radius;
    }
    // A WorldVolume carries no triangles, so false here means untested, not clear of the mesh.
    case WorldVolume::Kind::Mesh:
      return false;
  }
  return false;
}

void AppendBoxTriangles(const Vec3& center, const Vec3& size, std::vector<Vec3>& vertices,
                        std::vector<int>& indices) {
  Vec3 h = size * 0.5f;
  std::vector<Vec3> local;
  // The bits of i choose the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is (+x, -y,
  // +z). The index table below relies on this numbering.
  for (int i = 0; i < 8; ++i)
    local.push_back(center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
  // Two triangles per face; EmitOutward turns them out.
  const std::vector<int> tris = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5};
  EmitOutward(local, tris, center, vertices, indices);
}

void AppendSphereTriangles(const Vec3& center, float radius, std::vector<Vec3>& vertices,
                           std::vector<int>& indices) {
  AppendCapsuleTriangles(center, radius, 2 * radius, 1, vertices, indices);
}

void AppendCapsuleTriangles(const Vec3& center, float radius, float height, int axis,
                            std::vector<Vec3>& vertices, std::vector<int>& indices) {
  constexpr int kRings = 4;  // per half sphere
  // A height below two radii is treated as a sphere, which is then taller than the height asked
  // for.
  float half = std::max(0.0f, height * 0.5f - radius);
  std::vector<Vec2> profile;
  profile.emplace_back(half + radius, 0.0f);
  for (int k = 1; k <= kRings; ++k) {
    float theta = 0.5f * kPi * static_cast<float>(k) / kRings;
    profile.emplace_back(half + radius * std::cos(theta), radius * std::sin(theta));
  }
  // With a straight part, the equator ring is repeated at -half and the two rings span the side.
  // Without one it would coincide with the ring just added, so k starts at 1.
  for (int k = half > 0 ? 0 : 1; k < kRings; ++k) {
    float theta = 0.5f * kPi + 0.5f * kPi * static_cast<float>(k) / kRings;
    profile.emplace_back(-half + radius * std::cos(theta), radius * std::sin(theta));
  }
  // The pole is given a radius of exactly 0, since a computed sine of pi may not be 0 and
  // AppendLathe would then make a full ring.
  profile.emplace_back(-half - radius, 0.0f);
  AppendLathe(profile, center, axis, vertices, indices);
}

void AppendCylinderTriangles(const Vec3& center, float radius, float height, std::vector<Vec3>& vertices,
                             std::vector<int>& indices) {
  float half = height * 0.5f;
  // Two entries at the same height form a flat cap, from the centre point out to the rim.
  AppendLathe({{half, 0.0f}, {half, radius}, {-half, radius}, {-half, 0.0f}}, center, 1, vertices, indices);
}

void AppendPlaneTriangles(const Vec3& center, float side, std::vector<Vec3>& vertices,
                          std::vector<int>& indices) {
  float h = side * 0.5f;
  std::vector<Vec3> local = {center + Vec3(-h, 0, -h), center + Vec3(h, 0, -h), center + Vec3(h, 0, h),
                             center + Vec3(-h, 0, h)};
  // A flat square has no inside, so a point below it takes that part and both triangles face kUp.
  EmitOutward(local, {0, 1, 2, 0, 2, 3}, center - kUp, vertices, indices);
}

}  // namespace engine::detail
