#pragma once
// The camera service: turns every active pan/tilt aim after the per-frame steps and shakes
// the main camera with the impulses of impulse sources. The shake is laid over the camera
// object's pose for the rest of the frame (drawing sees it) and lifted again at the start of
// the next frame, so gameplay steps, aim values and rays never carry it.
//
//   engine::CameraSystem cameras;            // declared before the engine: it must outlive it
//   engine.SetService<engine::CameraSystem>(&cameras);
//   engine.AddSystem(&cameras);

#include <array>
#include <cstddef>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class PanTiltAim;
class SceneObject;

// One shake: a push along `velocity` that swings and dies away over `duration` seconds.
struct CameraImpulse {
  Vec3 velocity{0, 0, 0};
  double start = 0;             // unscaled clock
  float duration = 0.2f;        // seconds
  float frequency = 12;         // swings per second
  float amplitudeGain = 0.05f;  // world units of displacement per unit of velocity at the peak
  float angularGain = 1.5f;     // degrees of tilt per unit of velocity at the peak
};

class CameraSystem final : public System {
 public:
  static constexpr int kOrder = 500;
  static constexpr size_t kMaxImpulses = 16;  // further impulses replace the oldest

  int Order() const override { return kOrder; }
  void OnFrameBegin(Engine& engine) override;
  void OnFrameLate(Engine& engine) override;

  // Called by the aim components as they are activated and deactivated.
  void AddAim(PanTiltAim& aim);
  void RemoveAim(PanTiltAim& aim);

  // Starts a shake now (its `start` is set from the engine's unscaled clock).
  void AddImpulse(Engine& engine, CameraImpulse impulse);
  size_t ActiveImpulseCount() const { return impulseCount_; }

  // The shake laid over the main camera this frame (zero and identity when none).
  const Vec3& ShakeOffset() const { return shakeOffset_; }
  const Quat& ShakeRotation() const { return shakeRotation_; }

  // The displacement of one impulse `t` seconds after its start, per unit of gain: a swing
  // that starts at 0, peaks within the first swing and falls to 0 at the impulse's end.
  static float Signal(const CameraImpulse& impulse, float t);

 private:
  void LiftShake();

  std::vector<PanTiltAim*> aims_;
  std::array<CameraImpulse, kMaxImpulses> impulses_{};
  size_t impulseCount_ = 0;

  Handle<SceneObject> shaken_;
  bool shakeApplied_ = false;
  Vec3 restLocalPosition_{0, 0, 0};
  Quat restLocalRotation_{1, 0, 0, 0};
  Vec3 shakenLocalPosition_{0, 0, 0};
  Quat shakenLocalRotation_{1, 0, 0, 0};
  Vec3 shakeOffset_{0, 0, 0};
  Quat shakeRotation_{1, 0, 0, 0};
};

}  // namespace engine
