// The pan/tilt aim's ranges and acceleration, and camera shake from impulse sources.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraSystem.h"
#include "engine/camera/ImpulseSource.h"
#include "engine/camera/PanTiltAim.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace {

using engine::AimAxis;
using engine::Vec3;

// Drives a camera object carrying a pan/tilt aim through whole engine frames and checks the state
// they leave behind. The fixture builds a player with a child eye that holds both the camera and
// the aim; tests write axis values or inputs directly, step frames, then read the axes and the
// eye's transform. The impulse tests put a source on another object and look for the shake on that
// same eye. The last test leaves the camera system out to see how the aim and the source cope.
constexpr float kStep = 1.0f / 60;

// Notes the camera's forward during the per-frame steps, where gameplay reads it.
class ForwardProbe : public engine::Component {
 public:
  Vec3 seen{0, 0, 0};
  void OnFrame() override { seen = Object().Forward(); }
};

class Aim : public ::testing::Test {
 protected:
  Aim() {
    // The camera system is registered twice: as the service that components look up, and as a
    // system that takes part in the engine's frames.
    engine.SetService<engine::CameraSystem>(&cameras);
    engine.AddSystem(&cameras);
    player = engine.CreateObject("Player");
    player->SetPosition({0, 1.6f, 0});
    eye = engine.CreateObject("Eye", player);
    camera = eye->AddComponent<engine::Camera>();
    camera->isMain = true;
    aim = eye->AddComponent<engine::PanTiltAim>();
  }
  void Run(float seconds) {
    // Rounding to whole frames keeps float error in seconds * 60 from dropping one: 0.05 s gives 3
    // frames, 0.3 s gives 18 and 0 s gives none.
    for (long i = 0, n = std::lround(seconds * 60); i < n; ++i) engine.Frame(kStep);
  }

  // Members are destroyed in reverse order of declaration, so the engine, which was handed a
  // pointer to this system, goes first. Keep this order.
  engine::CameraSystem cameras;  // outlives the engine
  engine::Engine engine;
  engine::SceneObject* player;
  engine::SceneObject* eye;
  engine::Camera* camera;
  engine::PanTiltAim* aim;
};

TEST_F(Aim, VerticalClampsHorizontalWrapsAndTheRotationFollows) {
  struct Case {
    float horizontal, vertical, horizontalAfter, verticalAfter;
  };
  // Out-of-range pan moves by whole turns: 190 - 360 = -170, -725 + 720 = -5, and 540 - 720 =
  // -180, the lower end. A value of exactly 180 is already in range and stays. Tilt stops at 70
  // either way instead of wrapping.
  const Case cases[] = {
      {190, 100, -170, 70}, {-190, -100, 170, -70}, {540, 30, -180, 30},
      {180, -70, 180, -70}, {-725, 0, -5, 0},
  };
  for (const Case& c : cases) {
    aim->horizontalAxis.value = c.horizontal;
    aim->verticalAxis.value = c.vertical;
    engine.Frame(kStep);
    EXPECT_NEAR(aim->horizontalAxis.value, c.horizontalAfter, 1e-3f) << "from " << c.horizontal;
    EXPECT_FLOAT_EQ(aim->verticalAxis.value, c.verticalAfter) << "from " << c.vertical;
    EXPECT_LT(
        engine::AngleDegrees(eye->Rotation(), engine::EulerDegrees(c.verticalAfter, c.horizontalAfter, 0)),
        0.01f);
  }
  // Positive tilt looks down; the vertical maximum is there to read.
  aim->verticalAxis.value = aim->verticalAxis.maxValue;
  engine.Frame(kStep);
  // The maximum tilt is 70 degrees, where forward y is -sin 70, about -0.94.
  EXPECT_LT(camera->Forward().y, -0.9f);

  // A range of its own: [0, 360) wraps there; a horizontal axis without wrap clamps.
  aim->horizontalAxis.minValue = 0;
  aim->horizontalAxis.maxValue = 360;
  aim->horizontalAxis.value = 370;
  engine.Frame(kStep);
  EXPECT_NEAR(aim->horizontalAxis.value, 10, 1e-3f);
  aim->horizontalAxis.wrap = false;
  // With wrap on, 400 would come back as 40; with it off the value stops at the maximum.
  aim->horizontalAxis.value = 400;
  engine.Frame(kStep);
  EXPECT_FLOAT_EQ(aim->horizontalAxis.value, 360);
}

TEST_F(Aim, HeldInputReachesMaxSpeedOverTheAccelerationTimeAndStopsOverTheDeceleration) {
  struct Case {
    float accelTime, decelTime;
  };
  // With both times at 0 the half-way checks are skipped, since Run(0) steps no frame. The single
  // extra frame must then take the speed straight to 120, and later straight back to 0.
  for (const Case c : {Case{0.5f, 0.3f}, Case{0.1f, 0.1f}, Case{0, 0}}) {
    SCOPED_TRACE(testing::Message() << "accel " << c.accelTime << " decel " << c.decelTime);
    AimAxis& axis = aim->horizontalAxis;
    // All cases share one axis, so the angle and speed left by the previous case are cleared
    // first.
    axis.value = 0;
    axis.speed = 0;
    axis.maxSpeed = 120;
    axis.accelTime = c.accelTime;
    axis.decelTime = c.decelTime;
    axis.input = 1;
    Run(c.accelTime * 0.5f);
    if (c.accelTime > 0) {
      // The ramp is linear: 15 of 30 frames at 0.5 s, or 3 of 6 at 0.1 s, give half of 120.
      EXPECT_NEAR(axis.speed, 60, 1.0f) << "half way up";
    }
    // The extra frame absorbs rounding at the end of the ramp, and shows that the speed holds at
    // the maximum instead of passing it.
    Run(c.accelTime * 0.5f + kStep);
    EXPECT_FLOAT_EQ(axis.speed, 120);

    axis.input = 0;
    Run(c.decelTime * 0.5f);
    if (c.decelTime > 0) {
      EXPECT_NEAR(axis.speed, 60, 1.0f) << "half way down";
    }
    Run(c.decelTime * 0.5f + kStep);
    EXPECT_FLOAT_EQ(axis.speed, 0);
    float rest = axis.value;
    Run(0.5f);
    EXPECT_FLOAT_EQ(axis.value, rest);
  }
  // At time scale 0 a held input moves nothing.
  aim->horizontalAxis.input = 1;
  // The last case left both times at 0, where one frame was enough to reach full speed, so a still
  // axis here cannot be put down to a slow ramp.
  engine.SetTimeScale(0);
  float before = aim->horizontalAxis.value;
  Run(0.5f);
  EXPECT_FLOAT_EQ(aim->horizontalAxis.value, before);
}

TEST_F(Aim, SceneFilesWriteAnAxisAsAMapAndBadSettingsAreRefused) {
  engine::NoReferences ctx;
  std::string err;
  AimAxis axis = engine::VerticalAimAxis();
  engine::Value v;
  ASSERT_TRUE(engine::ParseJson(R"({"min": -60, "max": 80, "accelTime": 0})", v, err)) << err;
  ASSERT_TRUE(engine::FieldCodec<AimAxis>::Write(axis, v, ctx, err)) << err;
  EXPECT_EQ(axis.minValue, -60);
  EXPECT_EQ(axis.maxValue, 80);
  EXPECT_EQ(axis.accelTime, 0);
  EXPECT_FALSE(axis.wrap) << "keys left out keep their values";

  struct Bad {
    const char* json;
    const char* message;
  };
  for (const Bad& bad : {Bad{R"({"maximum": 80})", "unknown axis setting \"maximum\""},
                         Bad{R"({"min": 10, "max": -10})", "is above max"}, Bad{R"({"wrap": 1})", "wrap"},
                         Bad{R"({"accelTime": -1})", "cannot be negative"}, Bad{"[1, 2]", "expects a map"}}) {
    ASSERT_TRUE(engine::ParseJson(bad.json, v, err)) << err;
    // Each refused write goes to a fresh copy, so axis keeps the values to compare with.
    AimAxis untouched = axis;
    EXPECT_FALSE(engine::FieldCodec<AimAxis>::Write(untouched, v, ctx, err)) << bad.json;
    EXPECT_NE(err.find(bad.message), std::string::npos) << err;
    // A refused map must not be half applied: in the case with min 10 and max -10, the minimum has
    // to stay at -60.
    EXPECT_EQ(untouched.minValue, axis.minValue);
  }
}

TEST_F(Aim, ImpulseShakesTheMainCameraBetweenFramesAndLeavesTheAimAlone) {
  auto* probe = eye->AddComponent<ForwardProbe>();
  auto* gun = engine.CreateObject("Gun", player)->AddComponent<engine::ImpulseSource>();
  aim->horizontalAxis.value = 30;
  aim->verticalAxis.value = -10;
  engine.Frame(kStep);
  // One quiet frame applies the axis values, and the resulting pose is the baseline for measuring
  // the shake.
  const engine::Quat aimed = eye->Rotation();
  const Vec3 rest = eye->Position();

  gun->GenerateImpulse(camera->Forward());
  float largestTilt = 0, largestShift = 0;
  for (int i = 0; i < 30; ++i) {
    engine.Frame(kStep);
    largestTilt = std::max(largestTilt, engine::AngleDegrees(eye->Rotation(), aimed));
    largestShift = std::max(largestShift, glm::length(eye->Position() - rest));
    // The last shake has to come off before OnFrame and the new one go on after it, so the probe
    // and the pose read after Frame differ. LookRotation can rebuild the aim from a direction
    // alone because the aim has no roll.
    EXPECT_LT(engine::AngleDegrees(engine::LookRotation(probe->seen), aimed), 1e-3f)
        << "gameplay sees the aim without the shake, frame " << i;
  }
  EXPECT_GT(largestTilt, 0.5f);
  EXPECT_GT(largestShift, 0.01f);
  EXPECT_EQ(aim->horizontalAxis.value, 30);
  EXPECT_EQ(aim->verticalAxis.value, -10);
  EXPECT_EQ(cameras.ActiveImpulseCount(), 0u) << "over after its 0.2 s";
  EXPECT_LT(engine::AngleDegrees(eye->Rotation(), aimed), 1e-3f);
  EXPECT_LT(glm::length(eye->Position() - rest), 1e-6f);
}

TEST_F(Aim, CameraWithoutAimReturnsToItsExactPoseAndZeroGainNeverShakes) {
  // With the aim off, nothing else rewrites the eye's pose each frame, so ending the shake must
  // itself bring the pose back.
  aim->SetEnabled(false);
  eye->SetLocalPosition({0.25f, 0, 0.5f});
  eye->SetLocalEulerAngles({5, 15, 0});
  const Vec3 restPosition = eye->LocalPosition();
  const engine::Quat restRotation = eye->LocalRotation();
  auto* gun = engine.CreateObject("Gun")->AddComponent<engine::ImpulseSource>();

  gun->GenerateImpulse({0.3f, 0, 1});
  gun->GenerateImpulse({0, -1, 0});
  Run(0.1f);
  EXPECT_NE(eye->LocalPosition(), restPosition);
  Run(0.2f);
  // The comparison is exact on purpose: adding an offset and subtracting it again could leave a
  // rounding error that builds up over many shakes.
  EXPECT_EQ(eye->LocalPosition(), restPosition);
  EXPECT_EQ(eye->LocalRotation(), restRotation);

  camera->impulseGain = 0;
  gun->GenerateImpulse({0, 0, 1});
  // Twelve frames cover the full 0.2 s of the impulse.
  for (int i = 0; i < 12; ++i) {
    engine.Frame(kStep);
    EXPECT_EQ(eye->LocalPosition(), restPosition);
  }
}

TEST(AimWithoutService, ReportsOnceAndStaysStill) {
  engine::LogCapture log;
  engine::Engine engine;
  engine::SceneObject* eye = engine.CreateObject("Eye");
  auto* aim = eye->AddComponent<engine::PanTiltAim>();
  auto* source = eye->AddComponent<engine::ImpulseSource>();
  aim->horizontalAxis.input = 1;
  source->GenerateImpulse({0, 0, 1});
  engine.Frame(kStep);
  // Two reports are expected in total, for two components that need the service: the aim and the
  // source.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "no camera system"), 2);
  EXPECT_EQ(eye->Rotation(), engine::kIdentityRotation);
}

}  // namespace
