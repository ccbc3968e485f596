// Camera projection: the frustum test, screen rays and screen points, the main camera.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace {

using engine::BoundingBox;
using engine::Camera;
using engine::Vec2;
using engine::Vec3;

// Checks a camera's geometry against numbers worked out by hand and against its own inverse
// conversions. The fixture puts one main camera into a fresh engine; tests change its pose, lens
// or screen size and query it at once, without stepping a frame, so each answer has to reflect the
// current state. The frustum table pairs named boxes with the expected visibility, and the other
// tests cover screen conversions, the choice of main camera and a bad lens.
struct FrustumCase {
  const char* name;
  Vec3 center;
  Vec3 extents;
  bool visible;
};

// A camera at (0, 1, 0) looking along +z with a 60 degree vertical field of view on a 16:9
// screen: at depth 10 the view reaches x = +-10.26 and y = 1 +- 5.77.
class CameraView : public ::testing::Test {
 protected:
  CameraView() {
    object = engine.CreateObject("Eye");
    object->SetPosition({0, 1, 0});
    camera = object->AddComponent<Camera>();
    camera->isMain = true;
  }
  engine::Engine engine;
  engine::SceneObject* object;
  Camera* camera;
};

TEST_F(CameraView, FrustumTestSeparatesInsideOutsideAndStraddlingBoxes) {
  // The box at x = -14 stays outside even at depth 11, where the edge is at about -11.3, while the
  // one at -11 crosses it. The box around the camera has all its corners outside the view, so a
  // test that looked just for corners inside would miss it.
  const FrustumCase cases[] = {
      {"inside", {0, 1, 10}, {0.5f, 0.5f, 0.5f}, true},
      {"behind the camera", {0, 1, -10}, {0.5f, 0.5f, 0.5f}, false},
      {"beyond the far plane", {0, 1, 1001}, {0.5f, 0.5f, 0.5f}, false},
      {"straddling the far plane", {0, 1, 1000}, {0.5f, 0.5f, 0.5f}, true},
      {"straddling the near plane", {0, 1, 0.3f}, {0.5f, 0.5f, 0.1f}, true},
      {"left of the view", {-14, 1, 10}, {1, 1, 1}, false},
      {"straddling the left edge", {-11, 1, 10}, {1, 1, 1}, true},
      {"above the view", {0, 9.5f, 10}, {1, 1, 1}, false},
      {"straddling the top edge", {0, 7, 10}, {1, 1, 1}, true},
      {"around the camera", {0, 1, 0}, {50, 50, 50}, true},
  };
  for (const FrustumCase& c : cases) EXPECT_EQ(camera->IsVisible({c.center, c.extents}), c.visible) << c.name;

  // A portrait screen narrows the view; the vertical field of view stays.
  engine.SetScreenSize(1080, 1920);
  // The half width at depth 10 is now 5.77 * 1080 / 1920, about 3.25, so the box that straddled
  // the left edge is well outside.
  EXPECT_FALSE(camera->IsVisible({{-11, 1, 10}, {1, 1, 1}}));
  EXPECT_TRUE(camera->IsVisible({{0, 7, 10}, {1, 1, 1}}));

  // The same view turned to face +x: the planes follow the camera.
  object->SetEulerAngles({0, 90, 0});
  EXPECT_TRUE(camera->IsVisible({{10, 1, 0}, {0.5f, 0.5f, 0.5f}}));
  EXPECT_FALSE(camera->IsVisible({{0, 1, 10}, {0.5f, 0.5f, 0.5f}}));
}

TEST_F(CameraView, ScreenPointsRaysAndMatricesAgree) {
  // A position and rotation away from the axes keep a swapped axis or sign from cancelling out
  // unnoticed.
  object->SetPosition({3, 2, -4});
  object->SetEulerAngles({20, 135, 0});
  engine.SetScreenSize(1280, 720);

  const Vec3 screenPoints[] = {{640, 360, 5}, {0, 0, 1}, {1280, 720, 30}, {100, 650, 0.5f}, {1100, 20, 200}};
  const engine::Mat4 viewProjection = camera->ViewProjectionMatrix();
  for (const Vec3& screen : screenPoints) {
    SCOPED_TRACE(testing::Message() << "screen point " << screen.x << ", " << screen.y << " at depth "
                                    << screen.z);
    Vec3 world = camera->ScreenToWorldPoint(screen);
    Vec3 back = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, screen.x, 1e-2f);
    EXPECT_NEAR(back.y, screen.y, 1e-2f);
    // The allowed depth error grows with depth, as float error does: 0.0005 at depth 0.5 and 0.2
    // at depth 200.
    EXPECT_NEAR(back.z, screen.z, 1e-3f * screen.z);

    // The ray through the pixel passes through that point.
    engine::CameraRay ray = camera->ScreenPointToRay({screen.x, screen.y});
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    Vec3 toPoint = world - ray.origin;
    // With a unit direction, the length of this cross product is the distance from the point to
    // the ray's line.
    EXPECT_NEAR(glm::length(glm::cross(toPoint, ray.direction)), 0.0f, 1e-3f * (1 + glm::length(toPoint)));
    EXPECT_NEAR(camera->WorldToScreenPoint(ray.origin).z, camera->nearClip, 1e-4f)
        << "starts on the near plane";

    // The matrices a renderer uses put the point on the same pixel.
    engine::Vec4 clip = viewProjection * engine::Vec4(world, 1);
    // Dividing by w gives -1 to 1 across the screen, so 0 maps to pixel 640 of 1280. The y formula
    // has no flip, which means screen y grows upwards.
    EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * 1280, screen.x, 1e-2f);
    EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * 720, screen.y, 1e-2f);
  }

  engine::CameraRay centre = camera->ScreenPointToRay({640, 360});
  EXPECT_NEAR(glm::dot(centre.direction, camera->Forward()), 1.0f, 1e-6f);
  EXPECT_LT(camera->WorldToScreenPoint(camera->Position() - camera->Forward()).z, 0) << "behind the camera";
}

TEST_F(CameraView, MainCameraIsTheActiveMarkedOneOfItsOwnEngine) {
  engine::SceneObject* other = engine.CreateObject("Other");
  Camera* second = other->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(engine), camera);

  // A second engine with no cameras shows that the main camera is looked up per engine and not
  // kept globally.
  engine::Engine elsewhere;
  EXPECT_EQ(Camera::Main(elsewhere), nullptr);

  object->SetActive(false);
  EXPECT_EQ(Camera::Main(engine), nullptr);
  second->isMain = true;
  EXPECT_EQ(Camera::Main(engine), second);
  engine.Destroy(other);
  // No frame runs after Destroy, so the camera must drop out of the lookup immediately.
  EXPECT_EQ(Camera::Main(engine), nullptr);
}

TEST_F(CameraView, UnusableLensIsReportedOnceAndReplacedByTheDefaults) {
  engine::LogCapture log;
  camera->fieldOfView = 0;
  Vec3 p = camera->WorldToScreenPoint({0, 1, 10});
  // The repeated query meets the same bad lens but must not log again.
  camera->WorldToScreenPoint({0, 1, 10});
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "fieldOfView"), 1);
  EXPECT_TRUE(log.Contains("Eye"));
  // The point is straight ahead, so it lands at the centre of the default 1920 x 1080 screen
  // whatever field of view is used. A NaN from a zero angle would fail here.
  EXPECT_NEAR(p.x, 960, 1e-3f);
  EXPECT_NEAR(p.y, 540, 1e-3f);
}

}  // namespace
