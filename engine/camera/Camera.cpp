/*
 * Keeps one process-wide list of active cameras and turns an object's pose, the lens fields and
 * the engine's screen size into matrices, rays, screen points and a frustum. Activation adds a
 * camera to the list, deactivation and destruction take it out, and Main searches it. The
 * projection code takes its lens from CurrentLens, so bad field values fall back the same way in
 * each of them. Pose and screen size are read afresh on each call; just the frustum is cached.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace engine {

BACKLINE_COMPONENT(Camera) {
  type.Field("fieldOfView", &Camera::fieldOfView);
  type.Field("nearClip", &Camera::nearClip);
  type.Field("farClip", &Camera::farClip);
  type.Field("isMain", &Camera::isMain);
  type.Field("impulseGain", &Camera::impulseGain);
}

namespace {

// Active cameras of every engine, in activation order.
std::vector<Camera*>& ActiveCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

// Does nothing when the camera is not in the list, so deactivation followed by destruction may
// both call it.
void Forget(Camera* camera) {
  auto& list = ActiveCameras();
  list.erase(std::remove(list.begin(), list.end(), camera), list.end());
}

}  // namespace

Camera* Camera::Main(Engine& engine) {
  // The list is shared by all engines, hence the engine comparison. isMain is read on each search,
  // so changing it needs no reactivation.
  for (Camera* c : ActiveCameras())
    if (c->isMain && &c->GetEngine() == &engine) return c;
  return nullptr;
}

void Camera::OnActivate() {
  auto& list = ActiveCameras();
  // Keeps each camera in the list once; a repeated activation does not move it, which matters
  // because Main returns the first match.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::OnDeactivate() {
  Forget(this);
}
void Camera::OnDestroy() {
  Forget(this);
}

int Camera::PixelWidth() const {
  return GetEngine().ScreenWidth();
}
int Camera::PixelHeight() const {
  return GetEngine().ScreenHeight();
}

float Camera::Aspect() const {
  int w = PixelWidth(), h = PixelHeight();
  return (w > 0 && h > 0) ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

Vec3 Camera::Position() const {
  return Object().Position();
}
Quat Camera::Rotation() const {
  return Object().Rotation();
}
Vec3 Camera::Forward() const {
  return Object().Forward();
}

Camera::Lens Camera::CurrentLens() const {
  // Field of view and clip distances are judged apart, so a bad angle still keeps good clip
  // distances. The finite tests also turn away NaN.
  const bool fovOk = std::isfinite(fieldOfView) && fieldOfView > 0 && fieldOfView < 180;
  const bool clipOk = std::isfinite(nearClip) && std::isfinite(farClip) && nearClip > 0 && farClip > nearClip;
  if ((!fovOk || !clipOk) && !reportedBadLens_) {
    reportedBadLens_ = true;
    Log::Main().Error("Camera on " + Object().Path() + ": " +
                      (!fovOk ? "fieldOfView " + std::to_string(fieldOfView) + " is not in (0, 180)"
                              : "nearClip " + std::to_string(nearClip) + " and farClip " +
                                    std::to_string(farClip) + " need 0 < nearClip < farClip") +
                      "; using the defaults");
  }
  Lens lens;
  // Half the vertical angle: 60 degrees gives tan(30°), about 0.577, the half height of the view
  // at depth 1.
  lens.tanHalfFov = std::tan((fovOk ? fieldOfView : 60.0f) * 0.5f * kDegToRad);
  lens.nearClip = clipOk ? nearClip : 0.3f;
  lens.farClip = clipOk ? farClip : 1000.0f;
  return lens;
}

Mat4 Camera::ViewMatrix() const {
  // The inverse of the camera's rigid pose: transposed rotation, then the moved origin.
  Mat4 rotation = glm::mat4_cast(glm::conjugate(glm::normalize(Rotation())));
  Mat4 view = rotation;
  // The translation must be rotated too: a camera at (0, 0, -10) with no rotation sees the world
  // origin at z = 10.
  view[3] = rotation * Vec4(-Position(), 1.0f);
  return view;
}

Mat4 Camera::ProjectionMatrix() const {
  Lens lens = CurrentLens();
  // glm wants the full vertical angle, so the tangent is turned back into one; this way the
  // fallback of CurrentLens applies here too.
  return glm::perspectiveLH_NO(2.0f * std::atan(lens.tanHalfFov), Aspect(), lens.nearClip, lens.farClip);
}

Mat4 Camera::ViewProjectionMatrix() const {
  return ProjectionMatrix() * ViewMatrix();
}

CameraRay Camera::ScreenPointToRay(const Vec2& pixels) const {
  Lens lens = CurrentLens();
  const float w = static_cast<float>(std::max(PixelWidth(), 1));
  const float h = static_cast<float>(std::max(PixelHeight(), 1));
  // Maps the pixel to [-1, 1] and then to the plane at depth 1. On an 800x600 screen at 60
  // degrees, pixel (800, 300) gives about (0.770, 0, 1).
  Vec3 local((2.0f * pixels.x / w - 1.0f) * lens.tanHalfFov * Aspect(),
             (2.0f * pixels.y / h - 1.0f) * lens.tanHalfFov, 1.0f);
  Quat rotation = glm::normalize(Rotation());
  CameraRay ray;
  // local has z = 1, so scaling it by nearClip lands exactly on the near plane.
  ray.origin = Position() + rotation * (local * lens.nearClip);
  ray.direction = glm::normalize(rotation * local);
  return ray;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  Lens lens = CurrentLens();
  Vec3 local = glm::conjugate(glm::normalize(Rotation())) * (world - Position());
  float depth = local.z;
  // Keeps the division finite for points level with the camera, without changing the sign. The
  // returned z is the untouched depth.
  float divisor = std::fabs(depth) < 1e-7f ? (depth < 0 ? -1e-7f : 1e-7f) : depth;
  float nx = local.x / (divisor * lens.tanHalfFov * Aspect());
  float ny = local.y / (divisor * lens.tanHalfFov);
  return {(nx + 1.0f) * 0.5f * static_cast<float>(PixelWidth()),
          (ny + 1.0f) * 0.5f * static_cast<float>(PixelHeight()), depth};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  Lens lens = CurrentLens();
  const float w = static_cast<float>(std::max(PixelWidth(), 1));
  const float h = static_cast<float>(std::max(PixelHeight(), 1));
  // Multiplying by the depth undoes the perspective division of WorldToScreenPoint; depth 0 gives
  // the camera's own position.
  Vec3 local((2.0f * screen.x / w - 1.0f) * lens.tanHalfFov * Aspect() * screen.z,
             (2.0f * screen.y / h - 1.0f) * lens.tanHalfFov * screen.z, screen.z);
  return Position() + glm::normalize(Rotation()) * local;
}

const Frustum& Camera::GetFrustum() const {
  const FrustumKey key{
      Object().TransformVersion(), PixelWidth(), PixelHeight(), fieldOfView, nearClip, farClip};
  // The key holds the raw fields, before any fallback. The reference returned is to the cached
  // member, so a later call may change what it refers to.
  if (!(key == frustumKey_)) {
    frustumKey_ = key;
    frustum_ = Frustum::FromViewProjection(ViewProjectionMatrix());
  }
  return frustum_;
}

}  // namespace engine
