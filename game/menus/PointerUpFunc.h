#pragma once
// The release rule every release handler asks first: a release counts only when the
// finger is lifted over the button that took the press (or over something inside it, its
// label or icon), and a release that counts plays the release click. A press that slides
// off the button and ends elsewhere does nothing. A disabled button takes no press, so its
// release handlers are never even asked.
//
//   void PlayAgainButton::OnRelease(const engine::PointerEvent& event) {
//     if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
//     ...
//   }

#include "engine/core/Handle.h"

namespace engine {
struct PointerEvent;
class SceneObject;
}  // namespace engine

namespace game {

class PlayerAudio;

class PointerUpFunc {
 public:
  // True when the release counts; then the release click has been played.
  static bool PointerUpOnButton(const engine::PointerEvent& eventData, const engine::SceneObject& btn);

  // The interface-sound component the click plays through: found on the object tagged
  // "GameController" the first time the rule is used, and again whenever it is gone (its
  // scene was unloaded) or was never found.
  static engine::Handle<PlayerAudio> playerAudio;
};

}  // namespace game
