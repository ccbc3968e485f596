/*
 * Pointer handlers for the end-of-run screens and the in-run settings panel. The end-of-run
 * handlers look up a DeathManager once, at creation, and reach its panels through it; the two
 * settings handlers work on a panel handle of their own. Opening the settings sets the engine's
 * time scale to 0, while closing them, playing again or an accepted return to the menu sets it to
 * 1. That scale is one shared value and not a count, so a single close undoes several opens.
 */
#include "game/progression/EndOfRunButtons.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/menus/PointerUpFunc.h"
#include "game/progression/DeathManager.h"

namespace game {

BACKLINE_COMPONENT(DeathScreenButton) {
  type.Field("gameManager", &DeathScreenButton::gameManager);
}
BACKLINE_COMPONENT(DeclineKeepPlaying) {
  type.Base<DeathScreenButton>();
}
BACKLINE_COMPONENT(DeclineDoubleUp) {
  type.Base<DeathScreenButton>();
}
BACKLINE_COMPONENT(DoubleUpButton) {
  type.Base<DeathScreenButton>();
}
BACKLINE_COMPONENT(PlayAgainButton) {
  type.Base<DeathScreenButton>();
}
BACKLINE_COMPONENT(GoMainMenuButton) {
  type.Field("mainMenuSceneTitle", &GoMainMenuButton::mainMenuSceneTitle);
  type.Base<DeathScreenButton>();
}
BACKLINE_COMPONENT(InGameSettingBtn) {
  type.Field("settingsContainer", &InGameSettingBtn::settingsContainer);
  type.Operation("OpenSettings", &InGameSettingBtn::OpenSettings);
}
BACKLINE_COMPONENT(InGameCloseSettings) {
  type.Field("settingsContainer", &InGameCloseSettings::settingsContainer);
  type.Operation("CloseSettings", &InGameCloseSettings::CloseSettings);
  type.Operation("UnPauseGame", &InGameCloseSettings::UnPauseGame);
}

namespace {

void Show(engine::SceneObject* object, bool shown) {
  if (object != nullptr) object->SetActive(shown);
}

// Replaces the loaded scenes by the named one; an unknown name is logged by the engine and
// the current scene stays as it is. True when the load was accepted.
bool LoadByName(engine::Engine& engine, const std::string& name) {
  return engine.LoadScene(name);
}

}  // namespace

// A pure virtual destructor still needs a body, because the destructor of each derived handler
// calls it; without this line the program would not link.
DeathScreenButton::~DeathScreenButton() = default;

void DeathScreenButton::OnCreate() {
  // An unset handle, or an object without the component, leaves the pointer null, so the handlers
  // test it before use.
  engine::SceneObject* o = gameManager.Get();
  deathManager = o != nullptr ? o->FindComponent<DeathManager>() : nullptr;
}

void DeclineKeepPlaying::OnRelease(const engine::PointerEvent& event) {
  // The release rule is tested first, so it runs, click included, even when no DeathManager was
  // found.
  if (!PointerUpFunc::PointerUpOnButton(event, Object()) || deathManager == nullptr) return;
  Show(deathManager->keepPlayingPanel.Get(), false);
  Show(deathManager->gameOverStatsPanel.Get(), true);
}

void DeclineDoubleUp::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object()) || deathManager == nullptr) return;
  Show(deathManager->doubleUpPanel.Get(), false);
}

void DoubleUpButton::OnCreate() {
  // This override hides the base lookup and has to call it; otherwise deathManager would stay null
  // and a press would do nothing.
  DeathScreenButton::OnCreate();
  anim = Object().FindComponent<engine::Animator>();
  if (anim != nullptr) anim->updateMode = engine::AnimatorUpdateMode::Unscaled;
}
void DoubleUpButton::OnPress(const engine::PointerEvent&) {
  if (deathManager != nullptr) Show(deathManager->doubleUpPanel.Get(), true);
}

void PlayAgainButton::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  engine::Engine& engine = GetEngine();
  if (engine.ActiveScene() == nullptr) return;
  const std::string name = engine.ActiveScene()->Name();
  // A refused load returns before the time scale changes, so the run stays paused. After an
  // accepted one the handler still uses deathManager and the engine, so this object and the
  // manager must outlive the LoadScene call.
  if (!LoadByName(engine, name)) return;
  if (deathManager != nullptr)
    deathManager->UnPauseGame();
  else
    engine.SetTimeScale(1);
}

void GoMainMenuButton::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  // The time scale goes back to 1 only for a load that goes ahead: with an unknown scene
  // the run stays paused where it is.
  if (LoadByName(GetEngine(), mainMenuSceneTitle)) GetEngine().SetTimeScale(1);
}

void InGameSettingBtn::OnPress(const engine::PointerEvent&) {
  OpenSettings();
}
void InGameSettingBtn::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) OpenSettings();
}
void InGameSettingBtn::OpenSettings() {
  GetEngine().SetTimeScale(0);
  Show(settingsContainer.Get(), true);
}

void InGameCloseSettings::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  CloseSettings();
}
void InGameCloseSettings::CloseSettings() {
  UnPauseGame();
  Show(settingsContainer.Get(), false);
}
void InGameCloseSettings::UnPauseGame() {
  GetEngine().SetTimeScale(1);
}

}  // namespace game
