/*
 * Hides its own object after a set time or at a press, whichever comes first, and restarts the
 * time at each activation.
 */
#include "game/services/SelfClosingNotice.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace game {

BACKLINE_COMPONENT(SelfClosingNotice) {
  type.Field("seconds", &SelfClosingNotice::seconds).AtLeast(0);
  type.ReadOnly("shownAt", &SelfClosingNotice::shownAt);
  type.Operation("Close", &SelfClosingNotice::Close);
}

void SelfClosingNotice::OnActivate() {
  shownAt = GetEngine().GetTime().unscaledTime;
}

void SelfClosingNotice::OnFrame() {
  // Unscaled time keeps running while the game is paused. Shown at 12 with seconds 3, it closes on
  // the first frame from about 14.9999; the small margin absorbs float rounding.
  if (GetEngine().GetTime().unscaledTime + 1e-4f >= shownAt + seconds) Close();
}

void SelfClosingNotice::OnPress(const engine::PointerEvent&) {
  Close();
}

void SelfClosingNotice::Close() {
  Object().SetActive(false);
}

}  // namespace game
