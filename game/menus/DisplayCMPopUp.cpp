/*
 * Shows a pop-up at random moments. A routine started with the scene rolls at a fixed interval; a
 * winning roll shows the content, triggers its animation and schedules DisableAnimator, which
 * hides it again. isDisplaying spans that whole time and keeps rolls from overlapping. The close
 * button hides the content only.
 */
#include "game/menus/DisplayCMPopUp.h"

#include "engine/anim/Animator.h"
#include "engine/anim/StateBehaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/menus/PointerUpFunc.h"

namespace game {

BACKLINE_COMPONENT(DisplayCMPopUp) {
  type.ReadOnly("appearHash", &DisplayCMPopUp::appearHash);
  type.ReadOnly("popUpCtn", &DisplayCMPopUp::popUpCtn);
  type.ReadOnly("chanceInterval", &DisplayCMPopUp::chanceInterval);
  type.ReadOnly("isDisplaying", &DisplayCMPopUp::isDisplaying);
  type.ReadOnly("randUnif", &DisplayCMPopUp::randUnif);
  type.ReadOnly("probabilityDisplay", &DisplayCMPopUp::probabilityDisplay);
  type.Operation("DisableAnimator", &DisplayCMPopUp::DisableAnimator);
}

BACKLINE_COMPONENT(ClosePopUpBtn) {
  type.Field("popUpCtn", &ClosePopUpBtn::popUpCtn);
}

void DisplayCMPopUp::OnCreate() {
  anim = Object().FindComponentDownward<engine::Animator>(true);
  appearHash = engine::Animator::ParameterId("Appear");
  popUpCtn = Object().Child(0);
  isDisplaying = false;
  chanceInterval = 2.0f;
  probabilityDisplay = 0.5f;
  if (popUpCtn.Get() == nullptr)
    engine::Log::Main().Error(Object().Path() +
                              ": DisplayCMPopUp needs its content as its first child; it shows nothing");
  if (anim == nullptr)
    engine::Log::Main().Warning(Object().Path() +
                                ": DisplayCMPopUp finds no Animator on its object or below; it shows without "
                                "its \"Appear\" animation");
}

void DisplayCMPopUp::OnSceneStart() {
  // Hidden before the routine starts, so content left active in the scene does not show ahead of a
  // winning roll.
  ShowContent(false);
  StartRoutine("ChanceToDisplay", ChanceToDisplay());
}

// The extra wait up front puts the first roll at two intervals, 4 seconds after the start, and the
// later ones 2 seconds apart.
engine::Routine DisplayCMPopUp::ChanceToDisplay() {
  co_await engine::WaitSeconds(chanceInterval);
  while (true) {
    co_await engine::WaitSeconds(chanceInterval);
    ShouldDisplay();
  }
}

void DisplayCMPopUp::ShouldDisplay() {
  engine::Log::Main().Plain("coroutine");
  if (isDisplaying) return;
  randUnif = GetEngine().GetRandom().Range(0.0f, 1.0f);
  // With a probability of 0.5, a draw of 0.3 shows the pop-up and a draw of 0.5 does not.
  if (randUnif >= probabilityDisplay) return;
  isDisplaying = true;
  // The animator is enabled and the content shown before the trigger is set, because
  // DisableAnimator left both off after the last showing.
  if (anim != nullptr) anim->SetEnabled(true);
  ShowContent(true);
  if (anim != nullptr) anim->SetTrigger(appearHash);
  CallLater("DisableAnimator", kShowSeconds);
}

void DisplayCMPopUp::DisableAnimator() {
  if (anim != nullptr) anim->SetEnabled(false);
  isDisplaying = false;
  ShowContent(false);
}

void DisplayCMPopUp::ShowContent(bool shown) {
  if (engine::SceneObject* content = popUpCtn.Get()) content->SetActive(shown);
}

// isDisplaying stays set after an early close, so the next roll that counts comes only once
// DisableAnimator has run.
void ClosePopUpBtn::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  if (engine::SceneObject* content = popUpCtn.Get()) content->SetActive(false);
}

// The pop-up's "Appear": its object grows from 60 % to a little past its size and settles.
// Leaving the state puts it back to its own size.
class PopUpAppearBehaviour : public engine::StateBehaviour {
 public:
  static constexpr float kStart = 0.6f;

  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override {
    // Held at 1 once the state has played through, so the object rests at full size however long
    // the state lasts.
    const float t = state.normalisedTime >= 1.0 ? 1.0f : static_cast<float>(state.normalisedTime);
    // An ease out with overshoot: 0 at the start, 1 at the end, about 1.1 on the way.
    constexpr float c = 1.70158f;
    // At t = 0, u is -1 and eased is 0, giving a scale of 0.6. At t = 0.5, eased is about 1.09 and
    // the scale about 1.035. At t = 1 both are 1.
    const float u = t - 1.0f;
    const float eased = 1.0f + (c + 1.0f) * u * u * u + c * u * u;
    const float s = kStart + (1.0f - kStart) * eased;
    animator.Object().SetLocalScale({s, s, 1});
  }
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) override {
    animator.Object().SetLocalScale({1, 1, 1});
  }
};

BACKLINE_STATE_BEHAVIOUR(PopUpAppearBehaviour);

}  // namespace game
