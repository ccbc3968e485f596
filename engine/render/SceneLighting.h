#pragma once
// The light and the air of a scene, set on any one object: the sun's colour and the
// direction it shines along (the object's forward axis), the ambient light from the sky and
// from the ground, the fog that hides the distance, and the colour behind everything.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class SceneLighting : public Component {
 public:
  Color sunColor{1.0f, 0.95f, 0.85f, 1};
  Color skyColor{0.6f, 0.63f, 0.68f, 1};
  Color groundColor{0.32f, 0.3f, 0.28f, 1};
  Color fogColor{0.55f, 0.6f, 0.66f, 1};
  float fogStart = 25;  // world units from the camera where the fog begins
  float fogEnd = 90;    // and where it hides everything
  Color backgroundColor{0.55f, 0.6f, 0.66f, 1};
};

}  // namespace engine
