/*
 * Keeps a dropdown and the stored difficulty in step. OnSceneStart first moves the dropdown to the
 * stored entry and only then starts listening, so this initial move does not come back as a
 * player's choice. Later changes go through DifficultySelected to the store.
 */
#include "game/settings/DifficultyDropdown.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Controls.h"
#include "game/settings/PrefKeys.h"

namespace game {

BACKLINE_COMPONENT(DifficultyDropdown) {
  type.ReadOnly("difficultyKey", &DifficultyDropdown::difficultyKey);
}

void DifficultyDropdown::OnCreate() {
  dropdown = Object().FindComponent<engine::Dropdown>();
  difficultyKey = std::string(SettingKey(SettingsType::Difficulty));
  if (dropdown == nullptr)
    engine::Log::Main().Error(Object().Path() + ": DifficultyDropdown needs a Dropdown on its object");
}

void DifficultyDropdown::OnSceneStart() {
  if (dropdown == nullptr) return;
  auto* prefs = GetEngine().Service<engine::PrefsStore>();
  if (prefs != nullptr && prefs->HasKey(difficultyKey)) {
    // The count is at least 1, so an empty dropdown still gives a usable range. With three entries
    // a stored 5 is clamped to 2.
    const int count = std::max(1, static_cast<int>(dropdown->options.size()));
    dropdown->SetValue(ClampStoredIndex(difficultyKey, prefs->GetInt(difficultyKey), count));
  } else {
    dropdown->SetValue(0);
    if (prefs != nullptr) {
      prefs->SetInt(difficultyKey, 0);
      prefs->Save();
    }
  }
  // The callback captures the engine, not this component, because DifficultySelected is static and
  // needs nothing else.
  engine::Engine* engine = &GetEngine();
  listener_ =
      dropdown->onValueChangedListeners.Add([engine](int index) { DifficultySelected(*engine, index); });
}

void DifficultyDropdown::OnDestroy() {
  // A zero id means OnSceneStart never got as far as adding the listener.
  if (dropdown != nullptr && listener_ != 0) dropdown->onValueChangedListeners.Remove(listener_);
  listener_ = 0;
}

void DifficultyDropdown::DifficultySelected(engine::Engine& engine, int index) {
  if (auto* prefs = engine.Service<engine::PrefsStore>()) {
    prefs->SetInt(SettingKey(SettingsType::Difficulty), index);
    prefs->Save();
  }
}

}  // namespace game
