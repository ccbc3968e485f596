#pragma once
// A camera: the view of the world that the screen shows, from its object's position and
// rotation (+z forward, +x right, y up). One camera is marked as the scene's main camera;
// gameplay asks it for rays through screen points, screen points of world positions and
// whether a box is inside its view. Screen points are pixels with the origin bottom left.

#include <cstdint>

#include "engine/camera/Frustum.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Engine;

// A ray in world space; `direction` has unit length.
struct CameraRay {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};
  Vec3 PointAt(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees, in (0, 180)
  float nearClip = 0.3f;   // above 0
  float farClip = 1000;    // beyond nearClip
  bool isMain = false;     // marks the scene's main camera
  float impulseGain = 1;   // how strongly impulses shake this camera while it is the main one (0: never)

  // The main camera: the first active, enabled camera marked isMain, in the order they were
  // activated; nullptr when there is none.
  static Camera* Main(Engine& engine);

  // The screen: the engine's screen size in pixels.
  int PixelWidth() const;
  int PixelHeight() const;
  float Aspect() const;

  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 Forward() const;

  // World to camera space. Camera space is left-handed like the world: +x right, +y up,
  // +z into the screen. The object's scale is ignored.
  Mat4 ViewMatrix() const;
  // Camera space to OpenGL clip space: depth -1 at the near plane, +1 at the far plane,
  // x right and y up on screen. Hand ViewProjectionMatrix() to a shader as it is.
  Mat4 ProjectionMatrix() const;
  Mat4 ViewProjectionMatrix() const;

  // The ray from the near plane through a screen point (pixels, origin bottom left).
  CameraRay ScreenPointToRay(const Vec2& pixels) const;
  // (x, y) in pixels, origin bottom left; z is the depth along the camera's forward axis in
  // world units, negative for points behind the camera.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // The inverse: the world point at depth `screen.z` below the pixel (screen.x, screen.y).
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;

  // The six planes of the view, in world space; worked out again only when the camera has
  // moved or its lens or the screen has changed.
  const Frustum& GetFrustum() const;
  bool IsVisible(const BoundingBox& worldBox) const { return GetFrustum().Intersects(worldBox); }

  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

 private:
  struct Lens {
    float tanHalfFov;
    float nearClip;
    float farClip;
  };
  // The settings in use: bad ones are reported once and replaced by the defaults.
  Lens CurrentLens() const;
  mutable bool reportedBadLens_ = false;

  struct FrustumKey {
    std::uint64_t transformVersion = 0;
    int width = 0, height = 0;
    float fieldOfView = 0, nearClip = 0, farClip = 0;
    bool operator==(const FrustumKey&) const = default;
  };
  mutable FrustumKey frustumKey_;
  mutable Frustum frustum_;
};

}  // namespace engine
