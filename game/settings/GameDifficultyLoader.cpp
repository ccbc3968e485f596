/*
 * Picks the spawn exponent for the stored difficulty and hands it to the spawn director. OnCreate
 * gathers the three rates into a table, and OnSceneStart uses the difficulty as the index into it,
 * so the table must exist first.
 */
#include "game/settings/GameDifficultyLoader.h"

#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsStore.h"
#include "game/settings/PrefKeys.h"

namespace game {

BACKLINE_COMPONENT(GameDifficultyLoader) {
  type.Field("spawnManager", &GameDifficultyLoader::spawnManager);
  type.Field("normalSpawnRate", &GameDifficultyLoader::normalSpawnRate).AtLeast(0);
  type.Field("hardSpawnRate", &GameDifficultyLoader::hardSpawnRate).AtLeast(0);
  type.Field("impossibleSpawnRate", &GameDifficultyLoader::impossibleSpawnRate).AtLeast(0);
  type.ReadOnly("spawnRates", &GameDifficultyLoader::spawnRates);
}

void GameDifficultyLoader::OnCreate() {
  // The order must match the SelectedDifficulty values. The rates are copied, so changing the
  // single fields later does not alter the table.
  spawnRates = {normalSpawnRate, hardSpawnRate, impossibleSpawnRate};
  if (spawnManager.Get() == nullptr)
    engine::Log::Main().Error(
        Object().Path() + ": GameDifficultyLoader.spawnManager is empty; the difficulty sets no spawn rate");
}

void GameDifficultyLoader::OnSceneStart() {
  const std::string_view key = SettingKey(SettingsType::Difficulty);
  auto* prefs = GetEngine().Service<engine::PrefsStore>();
  int difficulty = static_cast<int>(SelectedDifficulty::Normal);
  if (prefs != nullptr && prefs->HasKey(key)) {
    // The table's size, 3, is the limit, so a stored 5 becomes 2 and the lookup below stays in
    // range.
    difficulty = ClampStoredIndex(key, prefs->GetInt(key), static_cast<int>(spawnRates.size()));
  } else if (prefs != nullptr) {
    prefs->SetInt(key, difficulty);
    prefs->Save();
  }
  if (SpawnManager* director = spawnManager.Get())
    director->spawnRate = spawnRates[static_cast<size_t>(difficulty)];
}

}  // namespace game
