/*
 * Writes a chosen difficulty to the preferences, from code by enum value or from a scene control
 * by index. Both paths end in Store; only the index path checks its input first, since a control
 * may hold a number that names no difficulty.
 */
#include "game/settings/DifficultyText.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/prefs/PrefsStore.h"
#include "game/settings/PrefKeys.h"

namespace game {

BACKLINE_COMPONENT(DifficultyText) {
  // Scene files bind to this string, which leads to the index method, so renaming it breaks their
  // bindings.
  type.Operation("ChangeDifficulty", &DifficultyText::ChangeDifficultyIdx);
}

namespace {

// Without a preference store nothing is written, though the callers have already logged the
// change.
void Store(engine::Engine& engine, int value) {
  if (auto* prefs = engine.Service<engine::PrefsStore>()) {
    prefs->SetInt(SettingKey(SettingsType::Difficulty), value);
    prefs->Save();
  }
}

}  // namespace

void DifficultyText::ChangeDifficulty(engine::Engine& engine, SelectedDifficulty requestedDifficulty) {
  const int value = static_cast<int>(requestedDifficulty);
  engine::Log::Main().Plain("changed difficulty to " + std::to_string(value) + " (indirect)");
  Store(engine, value);
}

// An index counts as valid when its enum value has a name: 2 passes, while 3 gives an empty name
// and returns before Store.
void DifficultyText::ChangeDifficulty(engine::Engine& engine, int requestedDifficultyIdx) {
  // A control bound to this gives what it holds; a difficulty that does not exist is not
  // stored, so the store keeps the one it had.
  if (engine::EnumName(static_cast<SelectedDifficulty>(requestedDifficultyIdx)).empty()) {
    engine::Log::Main().Error("changed difficulty to " + std::to_string(requestedDifficultyIdx) +
                              ": no such difficulty (0 Normal, 1 Hard, 2 Impossible); the stored one stays");
    return;
  }
  engine::Log::Main().Plain("changed difficulty to " + std::to_string(requestedDifficultyIdx));
  Store(engine, requestedDifficultyIdx);
}

void DifficultyText::ChangeDifficultyIdx(int requestedDifficultyIdx) {
  ChangeDifficulty(GetEngine(), requestedDifficultyIdx);
}

}  // namespace game
