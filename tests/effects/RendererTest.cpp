// A renderer's world bounds, and whether the camera sees them.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/MeshRenderer.h"

namespace {

using engine::PrimitiveShape;
using engine::Vec3;

// Compares axis by axis within 1e-4, since rotation and scaling leave rounding errors; the text
// names the shape that failed.
void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST(Renderer, WorldBoundsFollowTheShapeAndTheTransform) {
  engine::Engine engine;
  engine::SceneObject* parent = engine.CreateObject("Zombie");
  parent->SetPosition({10, 0, 5});
  parent->SetLocalScale({2, 2, 2});
  engine::SceneObject* body = engine.CreateObject("Body", parent);
  // The parent's scale of 2 also stretches this offset, so the body's centre lies at (10, 2, 5) in
  // the world.
  body->SetLocalPosition({0, 1, 0});
  auto* renderer = body->AddComponent<engine::MeshRenderer>();

  struct Case {
    PrimitiveShape shape;
    Vec3 localScale;
    Vec3 eulerDegrees;
    Vec3 center, extents;
  };
  const float diagonal = std::sqrt(2.0f);  // a unit box turned 45 degrees about y
  // Extents are half sizes after both scales. The upright capsule has radius 0.5 and half height
  // 1: scaled by 0.5 and 1, then by the parent's 2, it gives 0.5 and 2. Turned 90 degrees about z,
  // its long axis lies along x. The plane is flat, so its y extent stays 0.
  const Case cases[] = {
      {PrimitiveShape::Box, {1, 1, 1}, {0, 0, 0}, {10, 2, 5}, {1, 1, 1}},
      {PrimitiveShape::Box, {1, 1, 1}, {0, 45, 0}, {10, 2, 5}, {diagonal, 1, diagonal}},
      {PrimitiveShape::Capsule, {0.5f, 1, 0.5f}, {0, 0, 0}, {10, 2, 5}, {0.5f, 2, 0.5f}},
      {PrimitiveShape::Capsule, {1, 1, 1}, {0, 0, 90}, {10, 2, 5}, {2, 1, 1}},
      {PrimitiveShape::Plane, {1, 1, 1}, {0, 0, 0}, {10, 2, 5}, {10, 0, 10}},
  };
  for (const Case& c : cases) {
    // One renderer serves all rows, so the bounds must follow the present shape and transform at
    // each call.
    renderer->primitive = c.shape;
    body->SetLocalScale(c.localScale);
    body->SetLocalEulerAngles(c.eulerDegrees);
    engine::BoundingBox box = renderer->WorldBounds();
    ExpectNear(box.center, c.center, engine::EnumName(c.shape).data());
    ExpectNear(box.extents, c.extents, engine::EnumName(c.shape).data());
  }
  renderer->primitive = PrimitiveShape::Mesh;
  // The mesh box has its own centre and size: 0.5 up, doubled by the parent, raises the centre
  // from 2 to 3, and a depth of 3 gives 3 * 2 / 2 = 3 as extent.
  renderer->meshCenter = {0, 0.5f, 0};
  renderer->meshSize = {1, 1, 3};
  body->SetLocalScale({1, 1, 1});
  body->SetLocalEulerAngles({0, 0, 0});
  ExpectNear(renderer->WorldBounds().center, {10, 3, 5}, "mesh");
  ExpectNear(renderer->WorldBounds().extents, {1, 1, 3}, "mesh");
}

TEST(Renderer, IsVisibleFromTheCameraWhenItsBoundsMeetTheView) {
  engine::Engine engine;
  // Left at the origin, unrotated, with its default view, so +z is in front; the edge distance
  // given below depends on those defaults.
  auto* camera = engine.CreateObject("Eye")->AddComponent<engine::Camera>();
  engine::SceneObject* zombie = engine.CreateObject("Zombie");
  auto* renderer = zombie->AddComponent<engine::MeshRenderer>();
  renderer->primitive = PrimitiveShape::Capsule;

  zombie->SetPosition({0, 0, 20});
  EXPECT_TRUE(engine::IsVisibleFrom(*renderer, *camera));
  zombie->SetPosition({0, 0, -20});
  EXPECT_FALSE(engine::IsVisibleFrom(*renderer, *camera)) << "behind";
  zombie->SetPosition({-21, 0, 20});  // the view's left edge lies at x = -20.5 at this depth
  EXPECT_TRUE(engine::IsVisibleFrom(*renderer, *camera)) << "half in view";
  // The capsule reaches 0.5 to each side, so its bounds now end at x = -21.5, wholly outside the
  // left edge.
  zombie->SetPosition({-22, 0, 20});
  EXPECT_FALSE(engine::IsVisibleFrom(*renderer, *camera));
}

}  // namespace
