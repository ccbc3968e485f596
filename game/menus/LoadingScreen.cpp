/*
 * Chains three routines. The first waits for localization and then starts the other two, which run
 * side by side: one begins the scene load and feeds its progress to the bar, the other cycles the
 * dots of the label. Neither waits for the other.
 */
#include "game/menus/LoadingScreen.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/l10n/Localization.h"

namespace game {

BACKLINE_COMPONENT(LoadingScreen) {
  type.Field("progressBar", &LoadingScreen::progressBar);
  type.Field("loadingTxt", &LoadingScreen::loadingTxt);
  type.ReadOnly("dots", &LoadingScreen::dots);
  type.ReadOnly("dotsIdx", &LoadingScreen::dotsIdx);
}

void LoadingScreen::OnCreate() {
  dots = {"", ".", "..", "..."};
  dotsIdx = 0;
}

void LoadingScreen::OnSceneStart() {
  StartRoutine("WaitForLocalization", WaitForLocalization());
}

engine::Routine LoadingScreen::WaitForLocalization() {
  if (auto* localization = GetEngine().Service<engine::Localization>())
    co_await engine::WaitFor(localization->InitializationOperation());
  else
    engine::Log::Main().Error(Object().Path() +
                              ": LoadingScreen: the engine has no localization service; loading at once");
  StartRoutine("LoadAsyncScene", LoadAsyncScene());
  StartRoutine("LoadingText", LoadingText());
}

engine::Routine LoadingScreen::LoadAsyncScene() {
  load_ = GetEngine().LoadSceneAsync(kSceneToLoad);
  while (!load_->isDone) {
    if (engine::Slider* bar = progressBar.Get()) bar->SetValue(load_->progress);
    // Giving up the frame here keeps the loop from spinning; the operation is polled once per
    // frame.
    co_await engine::EndOfFrame();
  }
}

engine::Routine LoadingScreen::LoadingText() {
  while (true) {
    co_await engine::WaitSeconds(kDotSeconds);
    // Counts before showing: from 0 the first change shows index 1, ".", and after index 3 the
    // count 4 wraps to 0, which gives the bare word.
    dotsIdx += 1;
    if (dotsIdx >= static_cast<int>(dots.size())) dotsIdx = 0;
    if (engine::Text* label = loadingTxt.Get())
      label->SetText("Loading" + dots[static_cast<size_t>(dotsIdx)]);
  }
}

}  // namespace game
