#pragma once
// A particle system as data: particles are emitted from the object's position into a cone
// around its forward axis, fly on in world space (so a detached muzzle flash stays where it
// fired) and expire after `lifetime` seconds; size and colour move from their start to their
// end values over that life. The renderer draws Positions(), Sizes() and Colors().
//
// While playing it emits `rate` particles a second and `burstCount` at `burstTime` of each
// cycle of `duration` seconds (once when not looping). Stop ends the emission and lets the
// particles live out; Clear removes them; Emit(n) adds n at once, playing or not. Particles
// age in the system's per-frame step on scaled time (unscaled with useUnscaledTime); a
// particle emitted during a frame starts ageing the next frame, whatever the order of steps.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace engine {

class ParticleSystem : public Component {
 public:
  bool playOnAwake = true;
  bool looping = true;
  float duration = 5;  // seconds of one emission cycle
  float lifetime = 5;  // seconds a particle lives
  float rate = 10;     // particles per second while playing
  int burstCount = 0;  // particles at burstTime of each cycle
  float burstTime = 0;
  int maxParticles = 1000;
  float startSpeed = 5;    // world units per second
  float spreadAngle = 25;  // half-angle of the emission cone, degrees
  float startSize = 1;
  float endSize = 1;
  Color startColor;
  Color endColor;
  float gravity = 0;  // times 9.81 m/s^2 downwards
  int seed = 0;       // 0: drawn from the engine's seed and the object's name
  bool useUnscaledTime = false;

  void Play();
  void Stop();
  void Clear();
  void Emit(int count);
  bool IsPlaying() const { return playing_; }
  // Playing, or particles still alive.
  bool IsAlive() const { return playing_ || !positions_.empty(); }
  int ParticleCount() const { return static_cast<int>(positions_.size()); }

  std::span<const Vec3> Positions() const { return positions_; }
  std::span<const Vec3> Velocities() const { return velocities_; }
  std::span<const float> Sizes() const { return sizes_; }
  std::span<const Color> Colors() const { return colors_; }
  std::span<const float> Ages() const { return ages_; }  // seconds

  // One step of `dt` seconds (the per-frame step calls it).
  void Advance(float dt);

  void OnActivate() override;
  void OnFrame() override;

 private:
  void Prepare();
  void Spawn(int count);

  bool playing_ = false;
  float cycleTime_ = 0;
  float rateCarry_ = 0;
  bool burstDone_ = false;
  bool prepared_ = false;
  Random random_;
  std::vector<Vec3> positions_;
  std::vector<Vec3> velocities_;
  std::vector<float> ages_;
  std::vector<float> sizes_;
  std::vector<Color> colors_;
  std::vector<std::int64_t> bornFrame_;
};

}  // namespace engine
