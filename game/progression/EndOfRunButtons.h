#pragma once
// The small handlers of the end-of-run screens and of the in-run settings, each on its own
// control. Release handlers act only under the release rule (which plays the click); press
// handlers act at once and play nothing.
//
//   DeclineKeepPlaying   release  the offer gives way to the statistics
//   DeclineDoubleUp      release  the double-up offer closes
//   DoubleUpButton       press    the double-up offer opens (its pulse runs while paused)
//   PlayAgainButton      release  the time scale is 1 again and the arena loads anew
//   GoMainMenuButton     release  the main menu loads (by the name the scene gives)
//   InGameSettingBtn     press    the game pauses and the settings panel opens; also when the
//                                 application loses the focus during a run
//   InGameCloseSettings  release  the panel closes and the game goes on

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Animator;
class SceneObject;
}  // namespace engine

namespace game {

class DeathManager;

// The base of the handlers on the end-of-run screens: the game manager named in the scene,
// and its DeathManager, found when the handler is created.
class DeathScreenButton : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> gameManager;
  ~DeathScreenButton() override = 0;
  void OnCreate() override;

 protected:
  DeathManager* deathManager = nullptr;
};

class DeclineKeepPlaying : public DeathScreenButton {
 public:
  void OnRelease(const engine::PointerEvent& event) override;
};

class DeclineDoubleUp : public DeathScreenButton {
 public:
  void OnRelease(const engine::PointerEvent& event) override;
};

class DoubleUpButton : public DeathScreenButton {
 public:
  // Also switches its animator to unscaled time, so it pulses while the game is paused.
  void OnCreate() override;
  void OnPress(const engine::PointerEvent& event) override;

 private:
  engine::Animator* anim = nullptr;
};

class PlayAgainButton : public DeathScreenButton {
 public:
  void OnRelease(const engine::PointerEvent& event) override;
};

// Its DeathManager is found as the other handlers' is, and not used further.
class GoMainMenuButton : public DeathScreenButton {
 public:
  std::string mainMenuSceneTitle;  // the main menu scene's name
  void OnRelease(const engine::PointerEvent& event) override;
};

class InGameSettingBtn : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> settingsContainer;  // the in-run settings panel
  void OnPress(const engine::PointerEvent& event) override;
  // Sent to the background (or another window raised over ours) during a run: the panel
  // opens and the run pauses, as a press would; coming back leaves it open.
  void OnApplicationFocus(bool hasFocus) override;
  // Pauses the game and shows the panel.
  void OpenSettings();
};

class InGameCloseSettings : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> settingsContainer;
  void OnRelease(const engine::PointerEvent& event) override;
  // Hides the panel and sets the time scale to 1.
  void CloseSettings();
  // Sets the time scale to 1 alone (for another control to call).
  void UnPauseGame();
};

}  // namespace game
