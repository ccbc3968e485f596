#pragma once
// The motion of a floating points cue ("+ 20" under the counter): it rises along the tilt it
// was given (the cue's rotation about z, drawn when it was made), and fades out over the
// second of its life (the ledger destroys it after that second).

#include "engine/core/Component.h"

namespace engine {
class Graphic;
class UiRect;
}  // namespace engine

namespace game {

class FloatingCue : public engine::Component {
 public:
  float riseSpeed = 160;  // interface units a second
  float lifetime = 1;     // seconds of game time; the fade spans its second half
  float age = 0;

  void OnCreate() override;
  void OnFrame() override;

 private:
  engine::UiRect* rect = nullptr;
  engine::Graphic* graphic = nullptr;
  float startAlpha = 1;
  float dirX = 0, dirY = 1;
};

}  // namespace game
