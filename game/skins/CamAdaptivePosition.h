#pragma once
// Centres the skins scene's showcase for the screen's shape: when the scene starts, the main
// camera moves sideways (its world x) to a + b x the canvas height (canvas units), a straight
// line fitted over the screens the scene was laid out on, or to 0.4 for a canvas exactly 1440
// high, where the line is 0.11556 off. With the canvas following the screen's width
// (1920 wide), 16:9 gives 1080 (x -0.08924), 4:3 gives 1440 (0.4) and a square 1920 (1.32196).

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Canvas;
class UiRect;
}  // namespace engine

namespace game {

class CamAdaptivePosition : public engine::Component {
 public:
  static constexpr float a = 0.00168f;
  static constexpr float b = -1.90364f;

  engine::Handle<engine::Canvas> mainCanvas;
  float newCenter = 0;  // the last camera x worked out

  void OnCreate() override;
  void OnSceneStart() override;

  // Puts the main camera at the x for a canvas `x` units high (public for the tests).
  void CenterShowCase(float x);

 private:
  engine::UiRect* canvasRect = nullptr;
};

}  // namespace game
