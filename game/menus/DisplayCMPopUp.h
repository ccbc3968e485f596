#pragma once
// A pop-up that comes and goes by itself over the main menu (it presents the skins scene).
//
//   DisplayCMPopUp   on the pop-up's root; its first child is the content. The content is
//                    hidden when the scene starts; then every 2 s of scaled time (the first try
//                    after 4 s) it logs "coroutine" and, unless it is showing, draws in [0, 1]
//                    with the engine's generator: below 0.5 it shows the content, switches the
//                    animator on, fires its "Appear" trigger and hides it all again 5 s later.
//                    The routine ends for good if the object is deactivated.
//   ClosePopUpBtn    on the pop-up's close button: on a release that counts (the release rule,
//                    with its click) hides `popUpCtn`. The pop-up stays "displaying" until its
//                    own hide, so it gets no new chance sooner than it would have.
//
// The "Appear" animation is the controller `pop_up_appear`, whose PopUpAppearBehaviour grows
// the animator's object from 60 % to its size with a little overshoot.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {
class Animator;
}

namespace game {

class DisplayCMPopUp : public engine::Component {
 public:
  static constexpr float kShowSeconds = 5.0f;

  engine::Animator* anim = nullptr;
  int appearHash = 0;
  engine::Handle<engine::SceneObject> popUpCtn;
  float chanceInterval = 2.0f;
  bool isDisplaying = false;
  float randUnif = 0.0f;
  float probabilityDisplay = 0.5f;

  void OnCreate() override;
  void OnSceneStart() override;
  // The hide, 5 s after a showing (a delayed call by this name).
  void DisableAnimator();

 private:
  engine::Routine ChanceToDisplay();
  void ShouldDisplay();
  void ShowContent(bool shown);
};

class ClosePopUpBtn : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> popUpCtn;

  void OnRelease(const engine::PointerEvent& event) override;
};

}  // namespace game
