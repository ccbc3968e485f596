#pragma once
// Collider components: the solid or trigger volumes of objects. Every collider takes its
// object's layer and its object's place; a collider on an object with a RigidBody, or on a
// child of one (with no body of its own), is part of that body.
//
// Scene fields (camelCase as in scene files):
//   all:             center (local offset), isTrigger
//   BoxCollider:     size
//   SphereCollider:  radius
//   CapsuleCollider: radius, height (end to end), direction ("X", "Y" or "Z")
//   MeshCollider:    primitive ("Box", "Sphere", "Capsule", "Cylinder", "Plane") or
//                    vertices + indices (three per triangle)

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Geometry.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class RigidBody;

enum class Axis { X = 0, Y = 1, Z = 2 };

// The unit primitives a mesh collider can be made from: a box of side 1, a sphere of
// radius 0.5, a capsule and a cylinder of radius 0.5 and height 2 along y, and a plane
// of 10 × 10 facing +y, all centred on the object.
enum class MeshPrimitive { None = 0, Box, Sphere, Capsule, Cylinder, Plane };

class Collider : public Component, public StaticGeometry {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh };
  // A collider whose object's world position or scale is not finite, or beyond this on an
  // axis, when it is activated (or refreshed) stays out of the world, with one error naming
  // it; it joins when activated or refreshed again in a sound place.
  static constexpr float kMaxCoordinate = 1e7f;  // metres from the origin; also the largest scale

  Vec3 center{0.0f};
  bool isTrigger = false;

  virtual Kind ShapeKind() const = 0;

  // The body this collider is part of, while it takes part in the world.
  RigidBody* AttachedRigidBody() const;
  // Whether the collider takes part in the world now (active, valid and joined).
  bool InWorld() const;
  // Re-reads the shape fields, the layer and the owning body (they are read when the
  // collider is activated; call this after changing them in code).
  void Refresh();

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

  // The collider's solid as world triangles whose normal cross(b - a, c - a) points out of
  // it (triggers give none). The navigation mesh is built from these on static objects.
  void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
  // The same triangles in the object's local space, before its scale.
  virtual void AppendLocalTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const = 0;

 private:
  friend class PhysicsWorld;
  // Joins the world when the object's place and scale are sound; else one error.
  void JoinIfSound();
  PhysicsWorld* world_ = nullptr;
  PhysicsWorld::ColliderSlot* slot_ = nullptr;
};

class BoxCollider final : public Collider {
 public:
  Vec3 size{1.0f};
  Kind ShapeKind() const override { return Kind::Box; }
  void AppendLocalTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const override;
};

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;
  Kind ShapeKind() const override { return Kind::Sphere; }
  void AppendLocalTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const override;
};

class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  Axis direction = Axis::Y;
  Kind ShapeKind() const override { return Kind::Capsule; }
  void AppendLocalTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const override;
};

// Triangles for static arena geometry: a unit primitive, or triangles listed in the scene.
class MeshCollider final : public Collider {
 public:
  MeshPrimitive primitive = MeshPrimitive::None;
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  Kind ShapeKind() const override { return Kind::Mesh; }
  void AppendLocalTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const override;
  // Empty when the mesh is usable, else what is wrong with it.
  std::string Problem() const;
};

}  // namespace engine

BACKLINE_ENUM_NAMES(engine::Axis, "X", "Y", "Z");
BACKLINE_ENUM_NAMES(engine::MeshPrimitive, "None", "Box", "Sphere", "Capsule", "Cylinder", "Plane");
