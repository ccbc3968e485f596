/*
 * Each frame runs in a fixed order: lift the previous shake, advance the registered aims, then add
 * up the live impulses and lay them over the main camera's pose. The pose before and after the
 * shake is stored, which lets LiftShake restore the first only while the second is still in place.
 */
#include "engine/camera/CameraSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/PanTiltAim.h"
#include "engine/core/SceneObject.h"

namespace engine {

void CameraSystem::AddAim(PanTiltAim& aim) {
  if (std::find(aims_.begin(), aims_.end(), &aim) == aims_.end()) aims_.push_back(&aim);
}

void CameraSystem::RemoveAim(PanTiltAim& aim) {
  aims_.erase(std::remove(aims_.begin(), aims_.end(), &aim), aims_.end());
}

void CameraSystem::AddImpulse(Engine& engine, CameraImpulse impulse) {
  impulse.start = engine.GetTime().unscaledTime;
  if (impulseCount_ < kMaxImpulses) {
    impulses_[impulseCount_++] = impulse;
    return;
  }
  // Full: the oldest goes.
  size_t oldest = 0;
  // Once slots have been replaced, their order no longer follows age, so the start times are
  // compared.
  for (size_t i = 1; i < impulseCount_; ++i)
    if (impulses_[i].start < impulses_[oldest].start) oldest = i;
  impulses_[oldest] = impulse;
}

float CameraSystem::Signal(const CameraImpulse& impulse, float t) {
  // The negated test also rejects a NaN duration.
  if (!(impulse.duration > 0) || t < 0 || t >= impulse.duration) return 0;
  // With duration 0.2, frequency 12 and t = 0.02, the sine is about 0.998 and the squared fade
  // 0.81, giving about 0.81.
  float fade = 1.0f - t / impulse.duration;
  return std::sin(2.0f * kPi * impulse.frequency * t) * fade * fade;
}

void CameraSystem::LiftShake() {
  if (!shakeApplied_) return;
  shakeApplied_ = false;
  SceneObject* object = shaken_.Get();
  shaken_.Reset();
  if (object == nullptr) return;
  // Only undo our own write: if something else has set the pose since, its pose stands.
  if (object->LocalPosition() == shakenLocalPosition_ && object->LocalRotation() == shakenLocalRotation_) {
    object->SetLocalPosition(restLocalPosition_);
    object->SetLocalRotation(restLocalRotation_);
  }
}

void CameraSystem::OnFrameBegin(Engine&) {
  LiftShake();
}

void CameraSystem::OnFrameLate(Engine& engine) {
  // A shake that outlived its frame (no frame began since) is lifted before the aims write.
  LiftShake();

  const float dt = engine.DeltaTime();
  for (size_t i = 0; i < aims_.size(); ++i) aims_[i]->Advance(dt);

  // Cleared before the early returns, so the accessors report no shake on frames without one.
  shakeOffset_ = Vec3(0);
  shakeRotation_ = kIdentityRotation;
  if (impulseCount_ == 0) return;

  const double now = engine.GetTime().unscaledTime;
  size_t kept = 0;
  // Drops finished impulses in place. This comes before the camera lookup, so impulses also run
  // out while there is no main camera.
  for (size_t i = 0; i < impulseCount_; ++i)
    if (now - impulses_[i].start < impulses_[i].duration) impulses_[kept++] = impulses_[i];
  impulseCount_ = kept;

  Camera* camera = Camera::Main(engine);
  if (camera == nullptr || impulseCount_ == 0 || camera->impulseGain == 0 ||
      !std::isfinite(camera->impulseGain))
    return;

  SceneObject& object = camera->Object();
  // Taken before the loop, so each impulse's axis is worked out from the unshaken pose.
  const Vec3 up = object.Up();
  for (size_t i = 0; i < impulseCount_; ++i) {
    const CameraImpulse& impulse = impulses_[i];
    const float s = Signal(impulse, static_cast<float>(now - impulse.start)) * camera->impulseGain;
    shakeOffset_ += impulse.velocity * (impulse.amplitudeGain * s);
    const float speed = glm::length(impulse.velocity);
    if (speed < 1e-6f || impulse.angularGain == 0) continue;
    // A push along the view tips it up; a push across it rolls it.
    Vec3 axis = glm::cross(impulse.velocity / speed, up);
    // A push along the up axis leaves a cross product near zero, which cannot serve as an axis.
    if (glm::length(axis) < 1e-4f) axis = -object.Right();
    shakeRotation_ = AngleAxisDegrees(impulse.angularGain * speed * s, axis) * shakeRotation_;
  }

  // The shake is added in world space, but the pose is saved in local space, so restoring it stays
  // right if a parent moves meanwhile.
  restLocalPosition_ = object.LocalPosition();
  restLocalRotation_ = object.LocalRotation();
  object.SetPositionAndRotation(object.Position() + shakeOffset_,
                                glm::normalize(shakeRotation_ * object.Rotation()));
  // Read back rather than computed, because LiftShake compares for exact equality.
  shakenLocalPosition_ = object.LocalPosition();
  shakenLocalRotation_ = object.LocalRotation();
  shaken_ = Handle<SceneObject>(&object);
  shakeApplied_ = true;
}

}  // namespace engine
