/*
 * Builds the vertices and triangles of the unit shapes on the CPU. The builder's shape methods
 * append to one shared pair of lists, and the round shapes hand a profile to a common routine that
 * sweeps it about y. BuildShapeMeshes reads the list sizes before and after each shape, so a range
 * marks exactly what that shape added. Indices count from the start of the whole vertex list, so
 * an index range alone is enough to draw a shape.
 */
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Every shape is wound the same way: for a triangle (a, b, c), (b - a) x (c - a) points along
// the outward normal. Seen from outside in the left-handed world that is clockwise on screen.
class Builder {
 public:
  explicit Builder(ShapeMeshes& m) : m_(m) {}

  std::uint32_t Vertex(const Vec3& p, const Vec3& n) {
    m_.vertices.push_back({p, n});
    return static_cast<std::uint32_t>(m_.vertices.size() - 1);
  }
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    m_.indices.push_back(a);
    m_.indices.push_back(b);
    m_.indices.push_back(c);
  }
  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  void Box() {
    for (int axis = 0; axis < 3; ++axis) {
      for (int sign = -1; sign <= 1; sign += 2) {
        Vec3 n(0);
        n[axis] = static_cast<float>(sign);
        Vec3 u(0), v(0);
        u[(axis + 1) % 3] = 0.5f;
        v[(axis + 2) % 3] = 0.5f;
        // For the positive side u x v already points along n (y x z = x); the negative side needs
        // the two swapped, or its face would be wound inwards.
        if (sign < 0) std::swap(u, v);
        const Vec3 c = n * 0.5f;
        Quad(Vertex(c - u - v, n), Vertex(c + u - v, n), Vertex(c + u + v, n), Vertex(c - u + v, n));
      }
    }
  }

  // A surface of revolution about y from a profile of points (radius, height, and the normal's
  // radial and vertical parts), bottom to top. Each ring gets its own vertices; the seam
  // repeats its first column.
  struct ProfilePoint {
    float r, y, nr, ny;
  };
  void Revolved(const std::vector<ProfilePoint>& profile, int segments) {
    const std::uint32_t base = static_cast<std::uint32_t>(m_.vertices.size());
    const std::uint32_t columns = static_cast<std::uint32_t>(segments + 1);
    for (const ProfilePoint& p : profile) {
      for (int s = 0; s <= segments; ++s) {
        // The modulo gives the last column the very same angle as the first, so the seam closes
        // without a crack from rounding.
        const float a = 2.0f * kPi * static_cast<float>(s % segments) / static_cast<float>(segments);
        const float c = std::cos(a), sn = std::sin(a);
        Vertex({p.r * c, p.y, p.r * sn}, glm::normalize(Vec3(p.nr * c, p.ny, p.nr * sn)));
      }
    }
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
      // The cosine at a pole comes out as a tiny value, not exactly zero, hence the tolerance. On
      // a pole ring all columns share one point, so one triangle of each quad has no area and is
      // left out.
      const bool loPole = profile[i].r <= 1e-6f, hiPole = profile[i + 1].r <= 1e-6f;
      if (loPole && hiPole) continue;
      // With 24 segments a ring has 25 vertices, so ring 2 starts at base + 50.
      const std::uint32_t lo = base + static_cast<std::uint32_t>(i) * columns, hi = lo + columns;
      for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        const std::uint32_t a = lo + s, b = lo + s + 1, c = hi + s + 1, d = hi + s;
        if (loPole)
          Triangle(a, d, c);
        else if (hiPole)
          Triangle(a, c, b);
        else
          Quad(a, d, c, b);
      }
    }
  }

  static std::vector<ProfilePoint> Hemisphere(float radius, float centreY, int rings, bool top) {
    std::vector<ProfilePoint> p;
    for (int i = 0; i <= rings; ++i) {
      // From the pole to the equator for the bottom, from the equator to the pole for the top.
      const float t = static_cast<float>(i) / static_cast<float>(rings);
      const float angle = top ? t * kPi * 0.5f : -kPi * 0.5f + t * kPi * 0.5f;
      const float c = std::cos(angle), s = std::sin(angle);
      // The cosine and sine serve as the normal too, since on a sphere it points the same way as
      // the offset from the centre.
      p.push_back({radius * c, centreY + radius * s, c, s});
    }
    return p;
  }

  void Sphere(int segments, int minRings = 3) {
    const int rings = std::max(minRings, segments / 4);
    std::vector<ProfilePoint> p = Hemisphere(0.5f, 0, rings, false);
    std::vector<ProfilePoint> top = Hemisphere(0.5f, 0, rings, true);
    // Both halves contain the equator, so the top's copy is skipped: 24 segments give 6 rings and
    // 7 + 7 - 1 = 13 profile points.
    p.insert(p.end(), top.begin() + 1, top.end());
    Revolved(p, segments);
  }

  void Capsule(int segments, int minRings = 3) {
    const int rings = std::max(minRings, segments / 4);
    std::vector<ProfilePoint> p = Hemisphere(0.5f, -0.5f, rings, false);
    std::vector<ProfilePoint> top = Hemisphere(0.5f, 0.5f, rings, true);
    // Here both equators stay, one at -0.5 and one at 0.5; the band between them is the straight
    // side.
    p.insert(p.end(), top.begin(), top.end());
    Revolved(p, segments);
  }

  void Cylinder(int segments) {
    // Three separate sweeps, so the rims are repeated with their own normals and the edges shade
    // hard. The order of the points decides the facing: centre to rim faces down, rim to centre
    // faces up.
    Revolved({{0, -1, 0, -1}, {0.5f, -1, 0, -1}}, segments);
    Revolved({{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, segments);
    Revolved({{0.5f, 1, 0, 1}, {0, 1, 0, 1}}, segments);
  }

  void Plane() {
    const Vec3 n(0, 1, 0);
    Quad(Vertex({-5, 0, -5}, n), Vertex({-5, 0, 5}, n), Vertex({5, 0, 5}, n), Vertex({5, 0, -5}, n));
  }

  void Disc(int segments) { Revolved({{0.5f, 0, 0, 1}, {0, 0, 0, 1}}, segments); }

 private:
  ShapeMeshes& m_;
};

}  // namespace

ShapeMeshes BuildShapeMeshes(int segments, int coarseSegments) {
  segments = std::max(segments, 6);
  coarseSegments = std::max(coarseSegments, 6);
  ShapeMeshes meshes;
  Builder b(meshes);
  auto add = [&](Shape shape, auto&& build) {
    // The range is found by the shape's number, not by the order of the calls below.
    ShapeRange& r = meshes.ranges[static_cast<size_t>(shape)];
    r.firstIndex = static_cast<int>(meshes.indices.size());
    r.firstVertex = static_cast<int>(meshes.vertices.size());
    build();
    r.indexCount = static_cast<int>(meshes.indices.size()) - r.firstIndex;
    r.vertexCount = static_cast<int>(meshes.vertices.size()) - r.firstVertex;
  };
  add(Shape::Box, [&] { b.Box(); });
  add(Shape::Sphere, [&] { b.Sphere(segments); });
  add(Shape::Capsule, [&] { b.Capsule(segments); });
  add(Shape::Cylinder, [&] { b.Cylinder(segments); });
  add(Shape::Plane, [&] { b.Plane(); });
  add(Shape::Disc, [&] { b.Disc(segments); });
  add(Shape::CoarseSphere, [&] { b.Sphere(coarseSegments, 2); });
  add(Shape::CoarseCapsule, [&] { b.Capsule(coarseSegments, 2); });
  return meshes;
}

const ShapeMeshes& SharedShapeMeshes() {
  // A function-local static is built once, even when several threads ask first.
  static const ShapeMeshes meshes = BuildShapeMeshes();
  return meshes;
}

}  // namespace engine
