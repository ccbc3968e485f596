/*
 * Checks the component's settings and the requested velocity, then hands them as one CameraImpulse
 * to the camera system, which plays the shake. The system is looked up once in OnCreate, so the
 * service must be installed before the component is created; without it, impulses are dropped.
 */
#include "engine/camera/ImpulseSource.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace engine {

BACKLINE_COMPONENT(ImpulseSource) {
  type.Field("duration", &ImpulseSource::duration);
  type.Field("frequency", &ImpulseSource::frequency);
  type.Field("amplitudeGain", &ImpulseSource::amplitudeGain);
  type.Field("angularGain", &ImpulseSource::angularGain);
  type.Field("defaultVelocity", &ImpulseSource::defaultVelocity);
  type.Operation("GenerateImpulse", &ImpulseSource::GenerateImpulse);
  type.Operation("GenerateDefaultImpulse", &ImpulseSource::GenerateDefaultImpulse);
}

void ImpulseSource::OnCreate() {
  system_ = GetEngine().Service<CameraSystem>();
  if (system_ == nullptr)
    Log::Main().Error("ImpulseSource on " + Object().Path() +
                      ": no camera system is installed; no camera shake");
}

void ImpulseSource::GenerateImpulse(Vec3 velocity) {
  if (system_ == nullptr) return;
  // These values feed the camera's pose, where one NaN would spoil the whole position or rotation.
  const bool finite = std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z) &&
                      std::isfinite(amplitudeGain) && std::isfinite(angularGain) && std::isfinite(frequency);
  if (!finite || !(duration > 0)) {
    // Reported once per component, since impulses may be requested often.
    if (!reportedBadSettings_) {
      reportedBadSettings_ = true;
      Log::Main().Error("ImpulseSource on " + Object().Path() +
                        (finite ? ": duration " + std::to_string(duration) + " must be above 0"
                                : std::string(": the velocity or a gain is not a finite number")) +
                        "; no shake");
    }
    return;
  }
  // The settings are copied, so later field changes do not alter a running shake. AddImpulse sets
  // the start time.
  CameraImpulse impulse;
  impulse.velocity = velocity;
  impulse.duration = duration;
  impulse.frequency = frequency;
  impulse.amplitudeGain = amplitudeGain;
  impulse.angularGain = angularGain;
  system_->AddImpulse(GetEngine(), impulse);
}

}  // namespace engine
