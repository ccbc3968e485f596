/*
 * Connects the skins scene's buttons to the showcase, a pop-up or a scene load. The save and reset
 * buttons look up their DisplayManager once, at scene start, and keep a null pointer after a
 * logged error, so later input on them leaves the showcase alone. The buttons driven by a release
 * share the PointerUpOnButton test before they act, while saving reacts to the press itself.
 */
#include "game/skins/SkinsSceneButtons.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Pointer.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/menus/PointerUpFunc.h"
#include "game/skins/DisplayManager.h"

namespace game {

BACKLINE_COMPONENT(SaveSkinButton) {
  type.Field("gameManager", &SaveSkinButton::gameManager);
  type.Field("savedPopUp", &SaveSkinButton::savedPopUp);
}

BACKLINE_COMPONENT(ResetSkinsButton) {
  type.Field("gameManager", &ResetSkinsButton::gameManager);
}

BACKLINE_COMPONENT(ContinueButton) {
  type.Field("unlockPopUp", &ContinueButton::unlockPopUp);
}

BACKLINE_COMPONENT(SkinsMenuButton) {
  type.Field("skinsMenuSceneTitle", &SkinsMenuButton::skinsMenuSceneTitle).NotEmpty();
}

BACKLINE_COMPONENT(MainMenuSkinsButton) {
  type.Field("mainMenuSceneTitle", &MainMenuSkinsButton::mainMenuSceneTitle).NotEmpty();
}

namespace {

// The calling component is passed in for the error line alone, where its path and type name tell
// which button is set up wrongly. An empty handle and an object without a DisplayManager end in
// the same null and the same message.
DisplayManager* FindShowcase(const engine::Handle<engine::SceneObject>& gameManager,
                             const engine::Component& who) {
  DisplayManager* showcase = nullptr;
  if (engine::SceneObject* manager = gameManager.Get()) showcase = manager->FindComponent<DisplayManager>();
  if (showcase == nullptr)
    engine::Log::Main().Error(who.Object().Path() + ": " + std::string(who.TypeName()) +
                              " finds no DisplayManager on its gameManager");
  return showcase;
}

}  // namespace

void SaveSkinButton::OnSceneStart() {
  showcase = FindShowcase(gameManager, *this);
}

void SaveSkinButton::OnPress(const engine::PointerEvent& event) {
  // A press its disabled button did not take (a locked skin on display) saves nothing.
  if (event.pressTarget.Get() != &Object()) return;
  // Leaving here also keeps the saved notice hidden when there is no showcase to save from.
  if (showcase == nullptr) return;
  showcase->SaveEquippedSkin();
  // Shown after the save. Nothing here hides the notice again; that is left to SaveTextBehaviour.
  if (engine::SceneObject* notice = savedPopUp.Get()) notice->SetActive(true);
}

void ResetSkinsButton::OnSceneStart() {
  showcase = FindShowcase(gameManager, *this);
}

void ResetSkinsButton::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  if (showcase != nullptr) showcase->ResetDisplay();
}

void ContinueButton::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  if (engine::SceneObject* popUp = unlockPopUp.Get()) popUp->SetActive(false);
}

void SkinsMenuButton::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  GetEngine().LoadScene(skinsMenuSceneTitle);
}

void MainMenuSkinsButton::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  GetEngine().LoadScene(mainMenuSceneTitle);
}

}  // namespace game
