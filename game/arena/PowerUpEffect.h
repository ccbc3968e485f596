#pragma once
// A power-up box's colours: its glowing top (the renderer on the box's first child or below
// it) and the text on the box take a new random colour every 0.2 s of game time while the
// box flies. The top and the box draw with copies of their materials of their own, so every
// box flickers on its own. The colours come from a generator of the box's own (seeded from
// the run's seed and the box's path), so the flicker never shifts the game's draws.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/effects/Material.h"

namespace engine {
class Text;
}

namespace game {

class PowerUpEffect : public engine::Component {
 public:
  static constexpr float kColorPeriod = 0.2f;

  engine::MaterialPtr headMaterial;  // the top's, its emission colour flickers
  engine::MaterialPtr boxMaterial;   // the box's own
  engine::Text* powerUpText = nullptr;
  engine::Color newColor{1, 1, 1, 1};  // the colour drawn last

  void OnCreate() override;
  void OnSceneStart() override;
  void OnActivate() override;

 private:
  engine::Routine ColorChange();
  bool started_ = false;
  engine::Random random_;
};

}  // namespace game
