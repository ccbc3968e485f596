#pragma once
// A notice that closes itself: each time its object is shown it stays `seconds` of unscaled
// time (so also while the game is paused), then hides its object again. A tap on it closes
// it at once. The no-video notice of the rewarded offers (failedReach) is one.

#include "engine/core/Component.h"
#include "engine/ui/Controls.h"

namespace game {

class SelfClosingNotice : public engine::Component, public engine::PointerHandler {
 public:
  float seconds = 2.5f;  // how long the notice stays
  double shownAt = 0;    // unscaled time of the last showing

  void Close();

  void OnActivate() override;
  void OnFrame() override;
  void OnPress(const engine::PointerEvent& event) override;
};

}  // namespace game
