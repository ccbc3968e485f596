#pragma once
// The local ad service's test video as a player meets it: a full-screen panel saying that a
// test ad plays here, the placement's name, a countdown of the video's seconds left (unscaled
// time, so it runs while the game is paused) and a close control. The control takes presses
// once the video may be skipped; before the end it reads "Skip" and ends the video Skipped,
// at the end it reads "Close" and ends it Finished. The screen is the ad service's presenter
// while it is active (engine::AdPresenter): with no scripted outcome a played-out video
// waits for its close; headless, the runner's --ad-result ends videos by itself and the
// panel simply comes and goes with them.
//
// On the root of the template test_video (its own canvas, above the end-of-run screens).

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/l10n/LocalizedString.h"
#include "engine/services/ads/AdService.h"

namespace engine {
class Button;
class LocalizedText;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class TestVideoScreen : public engine::Component, public engine::AdPresenter {
 public:
  engine::Handle<engine::SceneObject> panel;         // shown while a video plays
  engine::Handle<engine::Text> countdownText;        // the whole seconds left
  engine::Handle<engine::Text> placementText;        // the placement's name
  engine::Handle<engine::Button> closeButton;        // the close control
  engine::Handle<engine::LocalizedText> closeLabel;  // its label: skip or close
  engine::LocalizedString skipReference{"Game", "test_ad_skip"};
  engine::LocalizedString closeReference{"Game", "test_ad_close"};

  // The player closes the video (the close control's release).
  void CloseVideo();

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnFrame() override;

  void OnVideoShown(const engine::AdVideo& video) override;
  void OnVideoEnded(const std::string& placementId, engine::AdResult result) override;

 private:
  void Refresh(const engine::AdVideo& video);

  engine::AdService* ads = nullptr;
  bool showing = false;
  int shownSeconds = -1;
  int shownState = -1;  // 0: not closable yet, 1: skippable, 2: played out
};

// The close control of the test video: a release that counts (the release rule) closes it.
class TestVideoCloseButton : public engine::Component {
 public:
  engine::Handle<TestVideoScreen> screen;
  void OnRelease(const engine::PointerEvent& event) override;
};

}  // namespace game
