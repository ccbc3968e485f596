/*
 * Simulates particles held in six parallel vectors, where one index means the same particle in
 * each. OnFrame passes the frame's time step to Advance, which first ages, moves and drops old
 * particles and then, while playing, emits new ones. Emission by rate, by burst or through Emit
 * ends in Spawn, which calls Prepare and cuts the count to the free room. Play and Stop steer
 * emission and leave living particles alone. Code that adds or removes a particle must do so in
 * all six vectors.
 */
#include "engine/effects/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace engine {

BACKLINE_COMPONENT(ParticleSystem) {
  type.Field("playOnAwake", &ParticleSystem::playOnAwake);
  type.Field("looping", &ParticleSystem::looping);
  type.Field("duration", &ParticleSystem::duration);
  type.Field("lifetime", &ParticleSystem::lifetime);
  type.Field("rate", &ParticleSystem::rate);
  type.Field("burstCount", &ParticleSystem::burstCount);
  type.Field("burstTime", &ParticleSystem::burstTime);
  // Storage for them all is reserved at the first emission: files and --set may ask for at
  // most 100,000 (a few megabytes).
  type.Field("maxParticles", &ParticleSystem::maxParticles).AtMost(100000);
  type.Field("startSpeed", &ParticleSystem::startSpeed);
  type.Field("spreadAngle", &ParticleSystem::spreadAngle);
  type.Field("startSize", &ParticleSystem::startSize);
  type.Field("endSize", &ParticleSystem::endSize);
  type.Field("startColor", &ParticleSystem::startColor);
  type.Field("endColor", &ParticleSystem::endColor);
  type.Field("gravity", &ParticleSystem::gravity);
  type.Field("seed", &ParticleSystem::seed);
  type.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
  type.Operation("Play", &ParticleSystem::Play);
  type.Operation("Stop", &ParticleSystem::Stop);
  type.Operation("Clear", &ParticleSystem::Clear);
  type.Operation("Emit", &ParticleSystem::Emit);
}

// Called from Spawn, so it runs at the first emission and not at construction. Seeding happens
// once, while the room is checked on each call, so a later rise of maxParticles is still reserved.
void ParticleSystem::Prepare() {
  // Once the designer's values are in: the random stream and room for every particle.
  if (!prepared_) {
    prepared_ = true;
    // Going through 32 bits keeps a negative seed from spreading into the upper half: -1 becomes
    // 4294967295.
    std::uint64_t s = static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed));
    if (seed == 0) {
      s = GetEngine().GetRandom().SeedValue() * 0x9E3779B97F4A7C15ull;
      // Mixing in the name gives objects with different names different streams under one engine
      // seed.
      for (char ch : Object().Name()) s = (s ^ static_cast<unsigned char>(ch)) * 0x100000001B3ull;
    }
    random_.Seed(s);
  }
  const auto room = static_cast<size_t>(std::max(maxParticles, 0));
  if (positions_.capacity() < room) {
    positions_.reserve(room);
    velocities_.reserve(room);
    ages_.reserve(room);
    sizes_.reserve(room);
    colors_.reserve(room);
    bornFrame_.reserve(room);
  }
}

void ParticleSystem::OnActivate() {
  if (playOnAwake && !playing_) Play();
}

void ParticleSystem::Play() {
  // A second Play while playing must not restart the cycle or repeat its burst.
  if (playing_) return;
  playing_ = true;
  cycleTime_ = 0;
  rateCarry_ = 0;
  burstDone_ = false;
}

void ParticleSystem::Stop() {
  playing_ = false;
}

void ParticleSystem::Clear() {
  positions_.clear();
  velocities_.clear();
  ages_.clear();
  sizes_.clear();
  colors_.clear();
  bornFrame_.clear();
}

void ParticleSystem::Emit(int count) {
  Spawn(count);
}

void ParticleSystem::Spawn(int count) {
  Prepare();
  // This can be negative when maxParticles was lowered under the living count; nothing is spawned
  // then, and the surplus dies of age.
  const int room = std::max(maxParticles, 0) - ParticleCount();
  count = std::min(count, room);
  if (count <= 0) return;
  const SceneObject& object = Object();
  const Vec3 origin = object.Position();
  const Quat rotation = object.Rotation();
  // For 25 degrees this is about 0.906, so z falls between 0.906 and 1; for 180 it is -1 and
  // directions cover the whole sphere.
  const float cosSpread = std::cos(std::clamp(spreadAngle, 0.0f, 180.0f) * kDegToRad);
  const std::int64_t frame = GetEngine().GetTime().frameCount;
  for (int i = 0; i < count; ++i) {
    // A direction drawn evenly from the cone's cap.
    const float z = random_.Range(cosSpread, 1.0f);
    const float turn = random_.Range(0.0f, 2.0f * kPi);
    // Rounding could take 1 - z * z just below zero, and its root would be NaN.
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    positions_.push_back(origin);
    velocities_.push_back(rotation * Vec3(r * std::cos(turn), r * std::sin(turn), z) * startSpeed);
    ages_.push_back(0);
    sizes_.push_back(startSize);
    colors_.push_back(startColor);
    bornFrame_.push_back(frame);
  }
}

void ParticleSystem::OnFrame() {
  const Time& time = GetEngine().GetTime();
  Advance(useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime);
}

void ParticleSystem::Advance(float dt) {
  // Written as a negation so that a NaN step is refused along with zero and negative ones.
  if (!(dt > 0)) return;
  const std::int64_t frame = GetEngine().GetTime().frameCount;
  const float life = std::max(lifetime, 1e-6f);
  const Vec3 fall(0, -9.81f * gravity * dt, 0);
  size_t kept = 0;
  for (size_t i = 0; i < positions_.size(); ++i) {
    // Particles born in the current engine frame are kept but not aged, even if Advance runs again
    // within it.
    if (bornFrame_[i] != frame) {
      ages_[i] += dt;
      if (ages_[i] >= life) continue;
      velocities_[i] += fall;
      positions_[i] += velocities_[i] * dt;
      const float t = ages_[i] / life;
      sizes_[i] = startSize + (endSize - startSize) * t;
      colors_[i] = LerpColor(startColor, endColor, t);
    }
    // Survivors slide down over the expired ones in place, keeping their order; `kept` never
    // passes i, so no unread particle is overwritten.
    positions_[kept] = positions_[i];
    velocities_[kept] = velocities_[i];
    ages_[kept] = ages_[i];
    sizes_[kept] = sizes_[i];
    colors_[kept] = colors_[i];
    bornFrame_[kept] = bornFrame_[i];
    ++kept;
  }
  positions_.resize(kept);
  velocities_.resize(kept);
  ages_.resize(kept);
  sizes_.resize(kept);
  colors_.resize(kept);
  bornFrame_.resize(kept);

  if (!playing_) return;
  const float cycle = std::max(duration, 1e-3f);
  const float before = cycleTime_;
  cycleTime_ += dt;
  // `before` limits the burst to the step that crosses burstTime, so moving burstTime back in
  // mid-cycle fires nothing late.
  if (burstCount > 0 && !burstDone_ && cycleTime_ >= burstTime && before <= burstTime) {
    burstDone_ = true;
    Spawn(burstCount);
  }
  // The fraction is carried over: at rate 10 and steps of 0.016 s the carry grows by 0.16, reaches
  // 1.12 on the seventh step, emits one particle and keeps 0.12.
  rateCarry_ += std::max(rate, 0.0f) * dt;
  const int due = static_cast<int>(rateCarry_);
  rateCarry_ -= static_cast<float>(due);
  Spawn(due);
  if (cycleTime_ >= cycle) {
    if (!looping) {
      playing_ = false;
      return;
    }
    // Keeps the overshoot, so cycles do not drift: 5.1 s in a 5 s cycle goes on from 0.1.
    cycleTime_ = std::fmod(cycleTime_, cycle);
    burstDone_ = false;
    // The wrapped time may already be past burstTime. With a burst at 0 and a restart at 0.1, the
    // check above would miss it on the next step.
    if (burstCount > 0 && burstTime <= cycleTime_) {
      burstDone_ = true;
      Spawn(burstCount);
    }
  }
}

}  // namespace engine
