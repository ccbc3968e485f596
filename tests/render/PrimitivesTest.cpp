/*
 * Checks the built-in shape meshes: their size, the facing of their triangles and the cost of the
 * coarse versions. The shapes share one vertex list and one index list, and a ShapeRange tells
 * which part of each belongs to a shape. The two parameterised tests walk that part once for each
 * shape in the table at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/render/Primitives.h"

namespace {

using engine::Shape;
using engine::Vec3;

struct Expected {
  Shape shape;
  const char* name;
  Vec3 min, max;
};

// Found by GoogleTest through the argument's namespace; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const Expected& e, std::ostream* os) {
  *os << e.name;
}

class ShapeMeshesTest : public ::testing::TestWithParam<Expected> {
 protected:
  static const engine::ShapeMeshes& Meshes() {
    // Built at the first call and then shared, so the shapes under test do not each build the
    // meshes again.
    static const engine::ShapeMeshes meshes = engine::BuildShapeMeshes();
    return meshes;
  }
};

TEST_P(ShapeMeshesTest, HasTheUnitSizeOfItsShape) {
  const auto& m = Meshes();
  const engine::ShapeRange& r = m.Range(GetParam().shape);
  ASSERT_GT(r.indexCount, 0);
  Vec3 lo(1e9f), hi(-1e9f);
  // Goes through the indices, so a vertex that no triangle uses does not count towards the size.
  for (int i = r.firstIndex; i < r.firstIndex + r.indexCount; ++i) {
    const Vec3& p = m.vertices[m.indices[static_cast<size_t>(i)]].position;
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(lo[a], GetParam().min[a], 1e-4f) << "axis " << a;
    EXPECT_NEAR(hi[a], GetParam().max[a], 1e-4f) << "axis " << a;
  }
}

TEST_P(ShapeMeshesTest, TrianglesFaceOutwardsWithUnitNormals) {
  const auto& m = Meshes();
  const engine::ShapeRange& r = m.Range(GetParam().shape);
  ASSERT_EQ(r.indexCount % 3, 0);
  int wrong = 0;
  for (int i = r.firstIndex; i < r.firstIndex + r.indexCount; i += 3) {
    const engine::MeshVertex* v[3];
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t index = m.indices[static_cast<size_t>(i + k)];
      // Indices count from the start of the shared vertex list, not from the shape's first vertex,
      // and must stay within the shape's own vertices.
      ASSERT_GE(index, static_cast<std::uint32_t>(r.firstVertex));
      ASSERT_LT(index, static_cast<std::uint32_t>(r.firstVertex + r.vertexCount));
      v[k] = &m.vertices[index];
      EXPECT_NEAR(glm::length(v[k]->normal), 1.0f, 1e-4f);
    }
    // Points to the side from which the corners run counter-clockwise.
    const Vec3 face = glm::cross(v[1]->position - v[0]->position, v[2]->position - v[0]->position);
    if (glm::length(face) < 1e-9f) continue;  // a sliver at a pole
    // The sum stands for the triangle's general direction, since the corner normals differ on
    // curved shapes. A dot product of zero or less means the winding faces the other way.
    const Vec3 normal = v[0]->normal + v[1]->normal + v[2]->normal;
    if (glm::dot(face, normal) <= 0) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "triangles wound against their normals";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeMeshesTest,
    ::testing::Values(Expected{Shape::Box, "Box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      Expected{Shape::Sphere, "Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      Expected{Shape::Capsule, "Capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                      Expected{Shape::Cylinder, "Cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                      Expected{Shape::Plane, "Plane", {-5, 0, -5}, {5, 0, 5}},
                      Expected{Shape::Disc, "Disc", {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
                      Expected{
                          Shape::CoarseSphere, "CoarseSphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      Expected{Shape::CoarseCapsule, "CoarseCapsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ShapeMeshes, CoarseShapesAreCheaperThanTheFullOnes) {
  const auto m = engine::BuildShapeMeshes();
  // Times three: the coarse shape must have less than a third of the full one's indices, and so of
  // its triangles.
  EXPECT_LT(m.Range(Shape::CoarseCapsule).indexCount * 3, m.Range(Shape::Capsule).indexCount);
  EXPECT_LT(m.Range(Shape::CoarseSphere).indexCount * 3, m.Range(Shape::Sphere).indexCount);
}

}  // namespace
