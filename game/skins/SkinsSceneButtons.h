#pragma once
// The skins scene's small buttons, and the two that move between it and the main menu.
//
//   SaveSkinButton       on the press (no click): the displayed skin equipped
//                        (DisplayManager.SaveEquippedSkin) and the saved notice shown. Only a
//                        press its button took counts: while the displayed skin is locked the
//                        button is disabled, and a press on it saves nothing.
//   ResetSkinsButton     on a release that counts: the showcase back to no turn and scale 1
//   ContinueButton       on a release that counts: the pop-up it names hidden
//   SkinsMenuButton      on a release that counts: loads skinsMenuSceneTitle (main menu ->
//                        skins scene)
//   MainMenuSkinsButton  on a release that counts: loads mainMenuSceneTitle (skins scene ->
//                        main menu)
//
// A release counts under the release rule (PointerUpFunc): lifted over the button, with the
// release click. A scene name the game does not know is logged by the engine and the scene
// stays.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class DisplayManager;

class SaveSkinButton : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> gameManager;
  engine::Handle<engine::SceneObject> savedPopUp;

  void OnSceneStart() override;
  void OnPress(const engine::PointerEvent& event) override;

 private:
  DisplayManager* showcase = nullptr;
};

class ResetSkinsButton : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> gameManager;

  void OnSceneStart() override;
  void OnRelease(const engine::PointerEvent& event) override;

 private:
  DisplayManager* showcase = nullptr;
};

class ContinueButton : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> unlockPopUp;

  void OnRelease(const engine::PointerEvent& event) override;
};

class SkinsMenuButton : public engine::Component {
 public:
  std::string skinsMenuSceneTitle;

  void OnRelease(const engine::PointerEvent& event) override;
};

class MainMenuSkinsButton : public engine::Component {
 public:
  std::string mainMenuSceneTitle = "MainMenuScene";

  void OnRelease(const engine::PointerEvent& event) override;
};

}  // namespace game
