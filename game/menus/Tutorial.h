#pragma once
// The tutorial: a panel of pages leafed through with a next and a back button and closed with
// a close button or by leafing past the last page; the menu's tutorial button opens it again.
//
//   Tutorial          on the panel: `pages` in reading order, `backBtn`. Each time the panel is
//                     shown it stands on page 0 with the back button hidden.
//   CycleTutorial     on the next (`isCycleRight` true) and back buttons, below the panel
//   CloseTutorialBtn  on the close button, below the panel
//   TutorialOpenBtn   on the menu's button: shows `tutorialGO`
//
// The buttons act on a release that counts under the release rule (PointerUpFunc): lifted over
// the button, with the release click.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class Tutorial : public engine::Component {
 public:
  std::vector<engine::Handle<engine::SceneObject>> pages;
  engine::Handle<engine::SceneObject> backBtn;
  int currentPageIdx = 0;

  void OnActivate() override;

  // Next (true) or back (false). Next past the last page closes the tutorial.
  void CycleRight(bool cycleRight);
  // Hides the tutorial's own object; the pages start again the next time it is shown.
  void CloseTutorial();

 private:
  void EnablePage(int pageIdx);
  void ShowBackButton(bool shown);
};

class CycleTutorial : public engine::Component {
 public:
  bool isCycleRight = true;

  void OnCreate() override;
  void OnRelease(const engine::PointerEvent& event) override;

 private:
  Tutorial* tutorialManager = nullptr;
};

class CloseTutorialBtn : public engine::Component {
 public:
  void OnCreate() override;
  void OnRelease(const engine::PointerEvent& event) override;

 private:
  Tutorial* tutorialManager = nullptr;
};

class TutorialOpenBtn : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> tutorialGO;

  void OnRelease(const engine::PointerEvent& event) override;
};

}  // namespace game
