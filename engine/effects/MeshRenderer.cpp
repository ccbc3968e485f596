/*
 * Holds the material handling and bounds of a drawable object. Property changes pass through
 * InstanceMaterial, which swaps the shared material for a private copy before the first change.
 * World bounds are the local box of the shape put through the object's transform, and the
 * visibility test hands that box to the camera.
 */
#include "engine/effects/MeshRenderer.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace engine {

BACKLINE_COMPONENT(MeshRenderer) {
  type.Field("primitive", &MeshRenderer::primitive);
  type.Field("mesh", &MeshRenderer::mesh);
  type.Field("meshCenter", &MeshRenderer::meshCenter);
  type.Field("meshSize", &MeshRenderer::meshSize);
  type.Field("color", &MeshRenderer::color);
  type.Field("material", &MeshRenderer::material);
}

void MeshRenderer::SetMaterial(MaterialPtr replacement) {
  material = std::move(replacement);
  // Passing this renderer's own copy back in makes it count as shared, so the next property change
  // copies it again.
  instance_.reset();
}

// HasInstance also compares the copy with `material`, so assigning that public field directly
// makes an older copy stale, and the next call copies the new material.
const MaterialPtr& MeshRenderer::InstanceMaterial() {
  if (!HasInstance()) {
    instance_ = material ? std::make_shared<Material>(*material) : std::make_shared<Material>("Default");
    instance_->SetName(instance_->Name() + " (Instance)");
    material = instance_;
  }
  return instance_;
}

void MeshRenderer::SetColor(std::string_view property, const Color& value) {
  InstanceMaterial()->SetColor(property, value);
}
void MeshRenderer::EnableKeyword(std::string_view keyword) {
  InstanceMaterial()->EnableKeyword(keyword);
}
void MeshRenderer::DisableKeyword(std::string_view keyword) {
  InstanceMaterial()->DisableKeyword(keyword);
}

// Boxes are a centre and half extents: a capsule 2 tall gives 1 in y.
BoundingBox MeshRenderer::LocalBounds() const {
  switch (primitive) {
    case PrimitiveShape::Box:
    case PrimitiveShape::Sphere:
      return {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
    case PrimitiveShape::Capsule:
    case PrimitiveShape::Cylinder:
      return {{0, 0, 0}, {0.5f, 1, 0.5f}};
    case PrimitiveShape::Plane:
      return {{0, 0, 0}, {5, 0, 5}};
    case PrimitiveShape::Mesh:
      // A negative size would turn the box inside out, hence the abs.
      return {meshCenter, glm::abs(meshSize) * 0.5f};
  }
  return {};
}

BoundingBox MeshRenderer::WorldBounds() const {
  return TransformBounds(Object().LocalToWorld(), LocalBounds());
}

bool IsVisibleFrom(const MeshRenderer& renderer, const Camera& camera) {
  return camera.IsVisible(renderer.WorldBounds());
}

}  // namespace engine
