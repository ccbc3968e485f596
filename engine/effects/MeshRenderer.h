#pragma once
// A mesh renderer: what an object looks like, as data for the renderer to draw. The shape is
// a unit primitive (a 1 x 1 x 1 box, a sphere of diameter 1, a capsule and a cylinder 1 wide
// and 2 tall, a 10 x 10 plane facing up) or a named mesh with its local bounds, scaled by the
// object's transform; it draws with a material, tinted by `color`.
//
// `material` is shared. Changing a property through the renderer (SetColor, EnableKeyword,
// InstanceMaterial) first gives this renderer a copy of its own, "NAME (Instance)", so the
// change shows on this renderer only. SetMaterial replaces the material (and drops the copy).

#include <string>
#include <string_view>

#include "engine/camera/Frustum.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/effects/Material.h"

namespace engine {

class Camera;

enum class PrimitiveShape { Box, Sphere, Capsule, Cylinder, Plane, Mesh };

}  // namespace engine

BACKLINE_ENUM_NAMES(engine::PrimitiveShape, "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Mesh");

namespace engine {

class MeshRenderer : public Component {
 public:
  PrimitiveShape primitive = PrimitiveShape::Box;
  std::string mesh;          // the mesh to draw when primitive is Mesh
  Vec3 meshCenter{0, 0, 0};  // the named mesh's local bounds
  Vec3 meshSize{1, 1, 1};
  Color color;           // tint over the material's colours
  MaterialPtr material;  // what it draws with (shared unless an instance was made)

  // What it draws with: its own copy when one was made, else the shared material.
  const MaterialPtr& SharedMaterial() const { return material; }
  // Replaces the material; a copy made earlier is dropped.
  void SetMaterial(MaterialPtr replacement);
  // This renderer's own copy of its material, made on first use (from the shared material,
  // or a new "Default" one when it has none).
  const MaterialPtr& InstanceMaterial();
  bool HasInstance() const { return instance_ && instance_ == material; }
  void SetColor(std::string_view property, const Color& value);
  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);

  BoundingBox LocalBounds() const;
  // The world axis-aligned box around the shape as the object's transform places it.
  BoundingBox WorldBounds() const;

 private:
  MaterialPtr instance_;
};

// Whether the renderer's world bounds meet the camera's view frustum (no occlusion test).
bool IsVisibleFrom(const MeshRenderer& renderer, const Camera& camera);

}  // namespace engine
