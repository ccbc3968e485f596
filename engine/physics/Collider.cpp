/*
 * Takes a collider through its component life and turns its shape into triangles. OnCreate finds
 * the engine's PhysicsWorld and registers with it, activation joins that world after a check of
 * the object's place, deactivation leaves it and OnDestroy unregisters. These steps share world_,
 * which stays null when the engine has no physics world and so turns the later ones into no-ops.
 * Triangles need no world: a shape appends them in local space and AppendWorldTriangles carries
 * them into world space.
 */
#include "engine/physics/Collider.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/ShapeMath.h"
#include "engine/physics/WorldInternal.h"

namespace engine {

// A collider can be joined and still have no body, so null means either "not in the world" or "in
// it without a RigidBody".
RigidBody* Collider::AttachedRigidBody() const {
  if (slot_ == nullptr || !slot_->joined || slot_->body == nullptr) return nullptr;
  return slot_->body->component;
}

bool Collider::InWorld() const {
  return slot_ != nullptr && slot_->joined;
}

// Leaves first and joins afresh, so that the shape, layer and body are read again. If the object's
// place has become unsound since, the collider ends up outside the world. An inactive collider
// needs nothing here, as its next activation joins anew.
void Collider::Refresh() {
  if (world_ == nullptr || !ActiveAndEnabled()) return;
  world_->Leave(*this);
  JoinIfSound();
}

void Collider::JoinIfSound() {
  const SceneObject& o = Object();
  const Vec3 p = o.Position(), s = o.LossyScale();
  bool sound = true;
  // Magnitudes are compared, so a mirroring scale of -2 passes, while a position of 2e7 on a
  // single axis keeps the collider out.
  for (int axis = 0; axis < 3; ++axis)
    sound =
        sound && std::fabs(p[axis]) <= kMaxCoordinate && std::fabs(s[axis]) <= kMaxCoordinate;  // NaN fails
  if (!sound) {
    char line[240];
    std::snprintf(line, sizeof(line),
                  ": the world position (%g, %g, %g) or scale (%g, %g, %g) is not finite or beyond %g; "
                  "the collider is left out of the world",
                  static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
                  static_cast<double>(s.x), static_cast<double>(s.y), static_cast<double>(s.z),
                  static_cast<double>(kMaxCoordinate));
    // The type name and path can have any length, so they are added as strings; only the numbers
    // go through the fixed buffer.
    Log::Main().Error(std::string(TypeName()) + " on " + o.Path() + line);
    return;
  }
  world_->Join(*this);
}

void Collider::OnCreate() {
  world_ = GetEngine().Service<PhysicsWorld>();
  if (world_ == nullptr) {
    Log::Main().Error(std::string(TypeName()) + " on " + Object().Path() +
                      ": the engine has no physics world; the collider does nothing");
    return;
  }
  world_->Register(*this);
}

void Collider::OnActivate() {
  if (world_ != nullptr) JoinIfSound();
}

// Also runs for a collider that JoinIfSound kept out, so Leave has to accept one that is not
// joined.
void Collider::OnDeactivate() {
  if (world_ != nullptr) world_->Leave(*this);
}

void Collider::OnDestroy() {
  if (world_ != nullptr) world_->Unregister(*this);
  // With world_ cleared, a later Refresh returns at its first test.
  world_ = nullptr;
}

void Collider::AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
  if (isTrigger) return;
  // The lists may already hold other colliders' triangles. These two marks limit the transform and
  // the swap below to what this call appends.
  const size_t firstVertex = vertices.size();
  const size_t firstIndex = indices.size();
  AppendLocalTriangles(vertices, indices);
  const SceneObject& o = Object();
  for (size_t i = firstVertex; i < vertices.size(); ++i) vertices[i] = o.TransformPoint(vertices[i]);
  // A mirroring scale turns the triangles inside out: turn them back.
  Vec3 s = o.LossyScale();
  // The product is negative when one or three axes are mirrored: (-1, 1, 1) gives -1, and triangle
  // (0, 1, 2) becomes (0, 2, 1). Two mirrored axes, as in (-1, -1, 1), amount to a half turn and
  // keep the winding.
  if (s.x * s.y * s.z < 0)
    for (size_t i = firstIndex; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
}

void BoxCollider::AppendLocalTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const {
  detail::AppendBoxTriangles(center, size, outVertices, outIndices);
}

void SphereCollider::AppendLocalTriangles(std::vector<Vec3>& outVertices,
                                          std::vector<int>& outIndices) const {
  detail::AppendSphereTriangles(center, radius, outVertices, outIndices);
}

void CapsuleCollider::AppendLocalTriangles(std::vector<Vec3>& outVertices,
                                           std::vector<int>& outIndices) const {
  // The numeric value of Axis is passed on as the axis index, so the enum must keep X, Y and Z at
  // 0, 1 and 2.
  detail::AppendCapsuleTriangles(center, radius, height, static_cast<int>(direction), outVertices,
                                 outIndices);
}

void MeshCollider::AppendLocalTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const {
  switch (primitive) {
    case MeshPrimitive::Box:
      detail::AppendBoxTriangles(center, Vec3(1.0f), outVertices, outIndices);
      return;
    case MeshPrimitive::Sphere:
      detail::AppendSphereTriangles(center, 0.5f, outVertices, outIndices);
      return;
    case MeshPrimitive::Capsule:
      // The 1 selects the y axis, the same number as Axis::Y.
      detail::AppendCapsuleTriangles(center, 0.5f, 2.0f, 1, outVertices, outIndices);
      return;
    case MeshPrimitive::Cylinder:
      detail::AppendCylinderTriangles(center, 0.5f, 2.0f, outVertices, outIndices);
      return;
    case MeshPrimitive::Plane:
      detail::AppendPlaneTriangles(center, 10.0f, outVertices, outIndices);
      return;
    case MeshPrimitive::None:
      break;
  }
  // Checked before the first append, so an unusable mesh adds nothing at all rather than part of
  // its triangles.
  if (!Problem().empty()) return;
  // Listed indices count from this mesh's own first vertex. With 8 vertices already in the output,
  // index 2 becomes 10.
  const int base = static_cast<int>(outVertices.size());
  for (const Vec3& v : vertices) outVertices.push_back(v + center);
  for (int i : indices) outIndices.push_back(base + i);
}

// Reports the first problem found. A primitive and listed triangles exclude each other, so the
// checks on the lists run only without a primitive.
std::string MeshCollider::Problem() const {
  if (primitive != MeshPrimitive::None) {
    if (!vertices.empty() || !indices.empty())
      return "give either a primitive or vertices and indices, not both";
    return "";
  }
  if (vertices.empty() || indices.empty())
    return "no primitive and no triangles (vertices and indices are empty)";
  if (indices.size() % 3 != 0)
    return "indices hold " + std::to_string(indices.size()) + " values, not a multiple of 3";
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vec3& v = vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return "vertices[" + std::to_string(i) + "] is not a finite point";
  }
  // AppendLocalTriangles relies on this range when it offsets the indices: with 4 vertices, 3
  // passes while 4 and -1 are refused.
  for (size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertices.size())
      return "indices[" + std::to_string(i) + "] = " + std::to_string(indices[i]) + " is outside the " +
             std::to_string(vertices.size()) + " vertices";
  }
  return "";
}

// The strings are the names that scene files use, so renaming one breaks the scenes that set it.
BACKLINE_COMPONENT(Collider) {
  type.Field("center", &Collider::center);
  type.Field("isTrigger", &Collider::isTrigger);
  type.Operation("Refresh", &Collider::Refresh);
}

BACKLINE_COMPONENT(BoxCollider) {
  type.Base<Collider>();
  type.Field("size", &BoxCollider::size);
}

BACKLINE_COMPONENT(SphereCollider) {
  type.Base<Collider>();
  type.Field("radius", &SphereCollider::radius);
}

BACKLINE_COMPONENT(CapsuleCollider) {
  type.Base<Collider>();
  type.Field("radius", &CapsuleCollider::radius);
  type.Field("height", &CapsuleCollider::height);
  type.Field("direction", &CapsuleCollider::direction);
}

BACKLINE_COMPONENT(MeshCollider) {
  type.Base<Collider>();
  type.Field("primitive", &MeshCollider::primitive);
  type.Field("vertices", &MeshCollider::vertices);
  type.Field("indices", &MeshCollider::indices);
}

}  // namespace engine
