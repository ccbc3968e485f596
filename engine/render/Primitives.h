#pragma once
// The unit shapes every renderer draws with, as indexed triangle lists of positions and
// normals: a 1 x 1 x 1 box, a sphere 1 across, a capsule and a cylinder 1 across and 2 tall,
// a 10 x 10 plane facing up (all centred on the origin), a disc 1 across facing up (the soft
// shadow under a figure), and coarser sphere and capsule for the many small parts of
// figures. Made once, on the CPU; the renderer uploads them once.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class Shape : std::uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Disc, CoarseSphere, CoarseCapsule };
inline constexpr int kShapeCount = 8;

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

struct ShapeRange {
  int firstIndex = 0;  // in the shared index list
  int indexCount = 0;  // three per triangle
  int firstVertex = 0;
  int vertexCount = 0;
};

struct ShapeMeshes {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // into `vertices`, whole list
  std::array<ShapeRange, kShapeCount> ranges{};
  const ShapeRange& Range(Shape s) const { return ranges[static_cast<size_t>(s)]; }
};

// `segments` around the round shapes (at least 6), `coarseSegments` for the coarse ones.
ShapeMeshes BuildShapeMeshes(int segments = 24, int coarseSegments = 8);
// The shapes with the default detail, made on first use and shared.
const ShapeMeshes& SharedShapeMeshes();

}  // namespace engine
