#pragma once
// The loading scene's one behaviour. When its scene starts it waits for the localization
// service to be ready, then loads "MainMenuScene" in the background: every frame, at its end,
// `progressBar` shows the load's progress until the main menu replaces the loading scene
// (which ends both routines). Meanwhile `loadingTxt` reads "Loading" followed by one, two,
// three and no dots in turn, one change every 0.75 s of scaled time; until the first change it
// shows whatever the scene gave it.
//
//   {"type": "LoadingScreen", "fields": {"progressBar": "Canvas/Bar", "loadingTxt": "Canvas/Label"}}
//
// A load that cannot happen (no "MainMenuScene" among the scenes) is logged as an error by the
// engine; the loading scene stays, its bar where it was and its label going on. With no
// localization service it logs an error and loads at once.

#include <array>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"

namespace game {

class LoadingScreen : public engine::Component {
 public:
  static constexpr const char* kSceneToLoad = "MainMenuScene";
  static constexpr float kDotSeconds = 0.75f;

  engine::Handle<engine::Slider> progressBar;  // the load's progress, 0 to 1
  engine::Handle<engine::Text> loadingTxt;     // the "Loading" label
  std::array<std::string, 4> dots;             // "", ".", "..", "...", built at creation
  int dotsIdx = 0;                             // the dots shown last

  void OnCreate() override;
  void OnSceneStart() override;

  // The background load once it has begun, else null.
  const std::shared_ptr<engine::SceneLoadOperation>& LoadOperation() const { return load_; }

 private:
  engine::Routine WaitForLocalization();
  engine::Routine LoadAsyncScene();
  engine::Routine LoadingText();

  std::shared_ptr<engine::SceneLoadOperation> load_;
};

}  // namespace game
