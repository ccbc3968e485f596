/*
 * Keeps one page of a panel switched on at a time and moves that choice by button releases. The
 * buttons below the panel look up their Tutorial once, at creation, and call it after the release
 * rule has passed; the opening button only switches the panel on, which brings the page index, the
 * pages and the back button to their starting state through `OnActivate`.
 */
#include "game/menus/Tutorial.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/menus/PointerUpFunc.h"

namespace game {

BACKLINE_COMPONENT(Tutorial) {
  type.Field("pages", &Tutorial::pages);
  type.Field("backBtn", &Tutorial::backBtn);
  type.ReadOnly("currentPageIdx", &Tutorial::currentPageIdx);
  type.Operation("CloseTutorial", &Tutorial::CloseTutorial);
}

BACKLINE_COMPONENT(CycleTutorial) {
  type.Field("isCycleRight", &CycleTutorial::isCycleRight);
}

BACKLINE_COMPONENT(CloseTutorialBtn) {}

BACKLINE_COMPONENT(TutorialOpenBtn) {
  type.Field("tutorialGO", &TutorialOpenBtn::tutorialGO);
}

void Tutorial::OnActivate() {
  currentPageIdx = 0;
  EnablePage(0);
  ShowBackButton(false);
}

void Tutorial::CycleRight(bool cycleRight) {
  if (cycleRight) {
    currentPageIdx += 1;
    // On page 2 of 3 the index becomes 3 and the panel closes. The lines after still run, and
    // `EnablePage(3)` matches no page, so all are left off until `OnActivate` shows page 0 again.
    if (currentPageIdx >= static_cast<int>(pages.size())) CloseTutorial();
    ShowBackButton(true);
    EnablePage(currentPageIdx);
    return;
  }
  const int was = currentPageIdx;
  // Stepping back stops at page 0: from page 1 the index becomes 0 and the back button goes; from
  // page 0 it stays 0.
  currentPageIdx = was - 1 < 0 ? 0 : was - 1;
  if (was - 1 <= 0) ShowBackButton(false);
  EnablePage(currentPageIdx);
}

void Tutorial::CloseTutorial() {
  Object().SetActive(false);
}

void Tutorial::EnablePage(int pageIdx) {
  for (size_t i = 0; i < pages.size(); ++i)
    if (engine::SceneObject* page = pages[i].Get()) page->SetActive(static_cast<int>(i) == pageIdx);
}

void Tutorial::ShowBackButton(bool shown) {
  if (engine::SceneObject* back = backBtn.Get()) back->SetActive(shown);
}

namespace {

// Logs a missing Tutorial and returns null, so callers must check the pointer before each use.
Tutorial* FindTutorial(const engine::Component& button) {
  Tutorial* tutorial = button.Object().FindComponentUpward<Tutorial>();
  if (tutorial == nullptr)
    engine::Log::Main().Error(button.Object().Path() + ": " + std::string(button.TypeName()) +
                              " finds no Tutorial on its object or above it; it does nothing");
  return tutorial;
}

}  // namespace

void CycleTutorial::OnCreate() {
  tutorialManager = FindTutorial(*this);
}

void CycleTutorial::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  if (tutorialManager != nullptr) tutorialManager->CycleRight(isCycleRight);
}

void CloseTutorialBtn::OnCreate() {
  tutorialManager = FindTutorial(*this);
}

void CloseTutorialBtn::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  if (tutorialManager != nullptr) tutorialManager->CloseTutorial();
}

void TutorialOpenBtn::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  if (engine::SceneObject* tutorial = tutorialGO.Get()) tutorial->SetActive(true);
}

}  // namespace game
