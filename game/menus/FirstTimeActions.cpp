/*
 * Runs once per scene start: looks for a key in the preference store and, if it is absent,
 * switches on two objects and writes the key, so later starts on the same store return early.
 */
#include "game/menus/FirstTimeActions.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsStore.h"
#include "game/shared/Enums.h"

namespace game {

BACKLINE_COMPONENT(FirstTimeActions) {
  type.Field("tutorialGO", &FirstTimeActions::tutorialGO);
  type.Field("difficultyGO", &FirstTimeActions::difficultyGO);
}

void FirstTimeActions::OnSceneStart() {
  auto* prefs = GetEngine().Service<engine::PrefsStore>();
  if (prefs == nullptr) {
    engine::Log::Main().Error(Object().Path() + ": FirstTimeActions: the engine has no preference store");
    return;
  }
  const auto key = NameOf(NewPlayer::FirstGame);
  if (prefs->HasKey(key)) return;
  if (engine::SceneObject* tutorial = tutorialGO.Get()) tutorial->SetActive(true);
  if (engine::SceneObject* difficulty = difficultyGO.Get()) difficulty->SetActive(true);
  // Only the key's presence is tested above; the value 1 is not read back here.
  prefs->SetInt(key, 1);
  prefs->Save();
}

}  // namespace game
