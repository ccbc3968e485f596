// The ready animation of a button that asks to be tapped (the unlock button once its tier is
// reached, the double-up button of the statistics): its state swells the button a little and
// back, over and over; leaving the state puts it back to its own size.

#include <cmath>
#include <numbers>

#include "engine/anim/Animator.h"
#include "engine/anim/StateBehaviour.h"
#include "engine/core/SceneObject.h"

namespace game {

class ButtonPulseBehaviour : public engine::StateBehaviour {
 public:
  static constexpr float kSwell = 0.08f;  // the largest growth, a fraction of the button's size

  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override {
    const double phase = state.normalisedTime - std::floor(state.normalisedTime);
    const float s = 1.0f + kSwell * 0.5f * static_cast<float>(1.0 - std::cos(2.0 * std::numbers::pi * phase));
    animator.Object().SetLocalScale({s, s, 1});
  }
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) override {
    animator.Object().SetLocalScale({1, 1, 1});
  }
};

BACKLINE_STATE_BEHAVIOUR(ButtonPulseBehaviour);

}  // namespace game
