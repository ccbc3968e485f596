#pragma once
// The game clock. Scaled time stands still while the time scale is 0; frames go on.

#include <cstdint>

namespace engine {

struct Time {
  static constexpr float kPhysicsStep = 0.02f;

  double time = 0;               // scaled game clock, seconds
  double unscaledTime = 0;       // seconds of frames since start, whatever the scale
  float deltaTime = 0;           // scaled step of this frame (the physics step inside physics steps)
  float unscaledDeltaTime = 0;   // unscaled step of this frame
  float timeScale = 1;
  std::int64_t frameCount = 0;   // frames begun so far; the first frame is 1
  bool inPhysicsStep = false;
  int targetFrameRate = -1;      // the application's wish; the window honours it
};

}  // namespace engine
