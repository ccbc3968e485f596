// Particle systems: emission, expiry, stop and clear, and the same ages whatever the step order.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/ParticleSystem.h"

namespace {

// Run counts 60 frames to the second, so this step and the 60 there must change together.
constexpr float kStep = 1.0f / 60;

// Emits into a particle system from its own per-frame step.
class Emitter : public engine::Component {
 public:
  engine::ParticleSystem* target = nullptr;
  // Good for one step only: OnFrame clears it even when there is no target, so arming gives at
  // most one particle.
  bool armed = false;
  void OnFrame() override {
    if (armed && target != nullptr) target->Emit(1);
    armed = false;
  }
};

class Particles : public ::testing::Test {
 protected:
  // An unrotated system at (1, 2, 3) that is stopped and has no spread, so its particles fly
  // straight along +z at 2 units a second for half a second.
  engine::ParticleSystem* Flash() {
    engine::SceneObject* object = engine.CreateObject("MuzzleFlash");
    object->SetPosition({1, 2, 3});
    auto* ps = object->AddComponent<engine::ParticleSystem>();
    ps->Stop();  // added in code: playOnAwake has already started it
    ps->lifetime = 0.5f;
    ps->startSpeed = 2;
    ps->spreadAngle = 0;
    return ps;
  }
  void Run(float seconds) {
    // Rounds to the nearest whole frame, so a product that falls just under a whole number in
    // floating point does not lose one. Run(0.25f) makes 15 frames.
    for (long i = 0, n = std::lround(seconds * 60); i < n; ++i) engine.Frame(kStep);
  }
  engine::Engine engine;
};

TEST_F(Particles, EmittedParticlesFlyAndExpireAfterTheirLifetime) {
  engine::ParticleSystem* flash = Flash();
  flash->startColor = {1, 1, 0, 1};
  flash->endColor = {1, 0, 0, 0};
  flash->endSize = 0;
  // What a shot does: stop, clear, exactly one particle.
  flash->Emit(3);
  flash->Stop();
  flash->Clear();
  // Emit works on a stopped system. The particle keeps it alive although it is not playing, so the
  // two states are checked apart.
  flash->Emit(1);
  ASSERT_EQ(flash->ParticleCount(), 1);
  EXPECT_TRUE(flash->IsAlive());
  EXPECT_FALSE(flash->IsPlaying());

  Run(0.25f);
  ASSERT_EQ(flash->ParticleCount(), 1);
  // 15 frames of 1/60 s make 0.25 s, half the lifetime: z is 3 + 0.5, and size and green are
  // halfway to their end values of 0.
  EXPECT_NEAR(flash->Ages()[0], 0.25f, 1e-4f);
  EXPECT_NEAR(flash->Positions()[0].z, 3 + 2 * 0.25f, 1e-3f) << "along the object's forward at startSpeed";
  EXPECT_NEAR(flash->Sizes()[0], 0.5f, 1e-3f);
  EXPECT_NEAR(flash->Colors()[0].g, 0.5f, 1e-3f);

  engine.SetTimeScale(0);
  Run(1.0f);
  EXPECT_EQ(flash->ParticleCount(), 1) << "paused: nothing ages";
  engine.SetTimeScale(1);
  // Brings the scaled age to the lifetime of 0.5 s. The paused second must not count, or the
  // particle would have gone earlier.
  Run(0.25f);
  EXPECT_EQ(flash->ParticleCount(), 0);
  EXPECT_FALSE(flash->IsAlive());
}

TEST_F(Particles, RateAndBurstsEmitWhilePlayingAndStopLetsThemLiveOut) {
  engine::ParticleSystem* smoke = Flash();
  smoke->rate = 20;
  smoke->burstCount = 5;
  smoke->duration = 1;
  smoke->looping = false;
  smoke->lifetime = 2;
  smoke->Play();
  // In one frame the rate adds up to 20 / 60, a third of a particle, so only the burst shows.
  engine.Frame(kStep);
  EXPECT_EQ(smoke->ParticleCount(), 5) << "the burst at the cycle's start";
  Run(0.5f);
  EXPECT_NEAR(smoke->ParticleCount(), 5 + 10, 1);
  Run(0.6f);
  EXPECT_FALSE(smoke->IsPlaying()) << "one cycle only";
  // A full cycle gives 20 from the rate on top of the burst of 5. Only about 1.1 s have passed, so
  // with a lifetime of 2 s none has expired.
  EXPECT_NEAR(smoke->ParticleCount(), 5 + 20, 1);
  Run(2.0f);
  EXPECT_EQ(smoke->ParticleCount(), 0);

  // Looping with a burst each cycle, capped by maxParticles.
  smoke->looping = true;
  smoke->rate = 0;
  smoke->maxParticles = 16;
  // Bursts come at 0, 1 and 2 s and live 2 s: at 0.5 s there are 5, at 1.5 s 10, and at 2.5 s
  // still 10, the third burst having replaced the first.
  smoke->Play();
  Run(0.5f);
  EXPECT_EQ(smoke->ParticleCount(), 5);
  Run(1.0f);
  EXPECT_EQ(smoke->ParticleCount(), 10);
  Run(1.0f);
  EXPECT_EQ(smoke->ParticleCount(), 10) << "the first burst has expired";
  smoke->Emit(50);
  // 10 live particles leave room for 6 of the 50 under the limit of 16.
  EXPECT_EQ(smoke->ParticleCount(), 16);
  smoke->Stop();
  Run(2.1f);
  EXPECT_EQ(smoke->ParticleCount(), 0);
}

TEST_F(Particles, ParticlesEmittedInAFrameAgeAlikeBeforeOrAfterTheSystemsStep) {
  engine::SceneObject* gun = engine.CreateObject("Gun");
  auto* before = gun->AddComponent<Emitter>();
  auto* flash = gun->AddComponent<engine::ParticleSystem>();
  auto* after = gun->AddComponent<Emitter>();
  flash->Stop();
  // The emitters were added on either side of the system, so one emits before its step in the
  // frame and the other after it.
  before->target = after->target = flash;
  engine.Frame(kStep);
  before->armed = after->armed = true;
  engine.Frame(kStep);
  ASSERT_EQ(flash->ParticleCount(), 2);
  // Exactly zero for both: the frame that emits a particle does not age it, even when the system
  // steps later in that frame.
  EXPECT_EQ(flash->Ages()[0], 0);
  EXPECT_EQ(flash->Ages()[1], 0);
  Run(0.1f);
  EXPECT_FLOAT_EQ(flash->Ages()[0], flash->Ages()[1]);
}

TEST_F(Particles, SameSeedSameParticles) {
  // Every call makes a new system with the same settings, so only the seed can make the directions
  // differ. The velocities are copied out for comparison.
  auto directions = [&](int seed) {
    engine::ParticleSystem* ps = Flash();
    ps->spreadAngle = 40;
    ps->seed = seed;
    ps->Emit(8);
    return std::vector<engine::Vec3>(ps->Velocities().begin(), ps->Velocities().end());
  };
  const auto a = directions(3);
  EXPECT_EQ(a, directions(3));
  EXPECT_NE(a, directions(4));
  // With forward along +z, z over length is the cosine of the angle to it. An angle of at most 40
  // degrees means at least about 0.766; the small allowance is for rounding.
  for (const engine::Vec3& v : a) EXPECT_GE(v.z / glm::length(v), std::cos(40 * engine::kDegToRad) - 1e-5f);
}

}  // namespace
