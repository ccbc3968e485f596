/*
 * Mirrors the ad service's current video on a panel. While active the screen is the service's
 * presenter: OnVideoShown opens the panel, OnFrame polls the playing video, and OnVideoEnded hides
 * the panel again. Refresh turns the video's time into a countdown and a button state, touching
 * the widgets only when one of them changes. Closing runs the other way: the button's release
 * calls CloseVideo, which just asks the service.
 */
#include "game/services/TestVideoScreen.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/l10n/LocalizedString.h"
#include "engine/l10n/LocalizedText.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/menus/PointerUpFunc.h"

namespace game {

BACKLINE_COMPONENT(TestVideoScreen) {
  type.Field("panel", &TestVideoScreen::panel);
  type.Field("countdownText", &TestVideoScreen::countdownText);
  type.Field("placementText", &TestVideoScreen::placementText);
  type.Field("closeButton", &TestVideoScreen::closeButton);
  type.Field("closeLabel", &TestVideoScreen::closeLabel);
  type.Field("skipReference", &TestVideoScreen::skipReference);
  type.Field("closeReference", &TestVideoScreen::closeReference);
  type.Operation("CloseVideo", &TestVideoScreen::CloseVideo);
}

BACKLINE_COMPONENT(TestVideoCloseButton) {
  type.Field("screen", &TestVideoCloseButton::screen);
}

void TestVideoScreen::OnCreate() {
  ads = GetEngine().Service<engine::AdService>();
  if (engine::SceneObject* p = panel.Get()) p->SetActive(false);
}

void TestVideoScreen::OnActivate() {
  if (ads == nullptr) return;
  ads->AttachPresenter(*this);
  // A video already playing (shown before this screen came up) shows at once.
  if (const engine::AdVideo* video = ads->NowPlaying()) OnVideoShown(*video);
}

void TestVideoScreen::OnDeactivate() {
  if (ads != nullptr) ads->DetachPresenter(*this);
  // The screen has just detached, so it hides the panel itself instead of leaving that to
  // OnVideoEnded. The video is not closed here.
  showing = false;
  if (engine::SceneObject* p = panel.Get()) p->SetActive(false);
}

void TestVideoScreen::OnVideoShown(const engine::AdVideo& video) {
  showing = true;
  // Resetting both remembered values makes Refresh write the countdown and the button afresh, even
  // when the last video ended on the same ones.
  shownSeconds = -1;
  shownState = -1;
  if (engine::Text* t = placementText.Get()) t->SetText(video.placement);
  if (engine::SceneObject* p = panel.Get()) p->SetActive(true);
  Refresh(video);
}

void TestVideoScreen::OnVideoEnded(const std::string&, engine::AdResult) {
  showing = false;
  if (engine::SceneObject* p = panel.Get()) p->SetActive(false);
}

void TestVideoScreen::OnFrame() {
  if (!showing || ads == nullptr) return;
  if (const engine::AdVideo* video = ads->NowPlaying()) Refresh(*video);
}

void TestVideoScreen::Refresh(const engine::AdVideo& video) {
  // Rounds up, so 4.2 s left reads 5. The small subtraction absorbs float noise: 3.00005 becomes
  // 2.99995 and reads 3, not 4.
  const int seconds = static_cast<int>(std::ceil(video.Remaining() - 1e-4f));
  if (seconds != shownSeconds) {
    shownSeconds = seconds;
    if (engine::Text* t = countdownText.Get()) t->SetText(std::to_string(seconds));
  }
  // Played out is tested first, so a video that is also skippable gets the close label.
  const int state = video.PlayedOut() ? 2 : video.Skippable() ? 1 : 0;
  if (state == shownState) return;
  shownState = state;
  if (engine::Button* b = closeButton.Get()) b->SetInteractable(state > 0);
  if (engine::LocalizedText* label = closeLabel.Get())
    label->SetReference(state == 2 ? closeReference : skipReference);
}

void TestVideoScreen::CloseVideo() {
  // The panel stays up until the service reports the end through OnVideoEnded.
  if (ads != nullptr) ads->Close();
}

void TestVideoCloseButton::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  if (TestVideoScreen* s = screen.Get()) s->CloseVideo();
}

}  // namespace game
