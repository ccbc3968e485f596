/*
 * Derives the selected map's lock from the preferences store and pushes it to the menu's objects.
 * `OnSceneStart` must run first, as it fetches the store and the points total the other methods
 * use. After that `UpdateMapLock` reads or creates the map's key and hands the result to
 * `EnableLock`, which refreshes the unlock button and the points display along with the lock.
 */
#include "game/menus/UnlockMapManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/menus/PlayButton.h"
#include "game/shared/Enums.h"

namespace game {

BACKLINE_COMPONENT(UnlockMapManager) {
  type.Field("play", &UnlockMapManager::play);
  type.ReadOnly("currentMapKey", &UnlockMapManager::currentMapKey);
  type.Field("playButtonLock", &UnlockMapManager::playButtonLock);
  type.Field("progressBar", &UnlockMapManager::progressBar);
  type.Field("disclaimerPanel", &UnlockMapManager::disclaimerPanel);
  type.Field("placeholderZombies", &UnlockMapManager::placeholderZombies);
  type.Field("pointsBar", &UnlockMapManager::pointsBar);
  type.Field("pointsTxt", &UnlockMapManager::pointsTxt);
  type.Field("basePointsTxt", &UnlockMapManager::basePointsTxt);
  type.Field("unlockMapButton", &UnlockMapManager::unlockMapButton);
  type.Field("pointsToUnlock", &UnlockMapManager::pointsToUnlock).Positive();
  type.ReadOnly("pointPrefKey", &UnlockMapManager::pointPrefKey);
  type.ReadOnly("currentPoints", &UnlockMapManager::currentPoints);
  type.Field("playServicesCtn", &UnlockMapManager::playServicesCtn);
  type.Operation("UpdateMapLock", &UnlockMapManager::UpdateMapLock);
  type.Operation("UnlockMapPref", &UnlockMapManager::UnlockMapPref);
}

namespace {

void Show(const engine::Handle<engine::SceneObject>& object, bool shown) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

void UnlockMapManager::OnSceneStart() {
  prefs = GetEngine().Service<engine::PrefsStore>();
  pointPrefKey = std::string(NameOf(InGamePrefs::Points));
  if (prefs != nullptr && prefs->HasKey(pointPrefKey)) {
    currentPoints = prefs->GetInt(pointPrefKey);
  } else {
    // A missing key is written as 0, so later reads find it present.
    currentPoints = 0;
    if (prefs != nullptr) {
      prefs->SetInt(pointPrefKey, 0);
      prefs->Save();
    }
  }
  EnableLock(false);
}

int UnlockMapManager::SelectedIndex() const {
  const PlayButton* button = play.Get();
  return button != nullptr ? static_cast<int>(button->currentSelectedMap) : 0;
}

int UnlockMapManager::Threshold() const {
  const int map = SelectedIndex();
  // A map without a threshold counts as 0, which any non-negative total reaches: the unlock button
  // shows and the bar is full.
  if (map < 0 || map >= static_cast<int>(pointsToUnlock.size())) return 0;
  return pointsToUnlock[static_cast<size_t>(map)];
}

void UnlockMapManager::UpdateMapLock() {
  const AvailableMaps map = static_cast<AvailableMaps>(SelectedIndex());
  currentMapKey = std::string(NameOf(map)) + std::string(NameOf(Vars::_Unlocked));
  bool locked = false;
  if (map != AvailableMaps::TheGardenSceneV2 && prefs != nullptr) {
    if (prefs->HasKey(currentMapKey)) {
      // Just the value 1 opens a map; a stored 0, or any other number, keeps it locked.
      locked = prefs->GetInt(currentMapKey) != 1;
    } else {
      prefs->SetInt(currentMapKey, 0);
      prefs->Save();
      locked = true;
    }
  } else if (map != AvailableMaps::TheGardenSceneV2) {
    // With no store nothing can prove the map unlocked, so all but the first map stay locked.
    locked = true;
  }
  EnableLock(locked);
}

// Changes the store alone; the menu keeps its look until `UpdateMapLock` runs.
void UnlockMapManager::UnlockMapPref() {
  currentMapKey =
      std::string(NameOf(static_cast<AvailableMaps>(SelectedIndex()))) + std::string(NameOf(Vars::_Unlocked));
  if (prefs == nullptr) return;
  prefs->SetInt(currentMapKey, 1);
  prefs->Save();
}

void UnlockMapManager::EnableLock(bool locked) {
  Show(playButtonLock, locked);
  Show(progressBar, locked);
  Show(disclaimerPanel, locked);
  // Touches only the selected map's placeholder; those of other maps keep the state they had.
  const int map = SelectedIndex();
  if (map >= 0 && map < static_cast<int>(placeholderZombies.size()))
    Show(placeholderZombies[static_cast<size_t>(map)], !locked);
  if (PlayButton* button = play.Get())
    if (engine::Button* control = button->Control()) control->SetInteractable(!locked);
  CheckUnlockable();
  UpdateProgressionInfo();
  Show(playServicesCtn, !locked);
}

// Reads the total from the store afresh, whereas the bar and its text use `currentPoints`, taken
// at scene start. The comparison is inclusive: 500 points against a threshold of 500 show the
// button.
void UnlockMapManager::CheckUnlockable() {
  const int stored = prefs != nullptr && prefs->HasKey(NameOf(InGamePrefs::Points))
                         ? prefs->GetInt(NameOf(InGamePrefs::Points))
                         : 0;
  Show(unlockMapButton, stored >= Threshold());
}

void UnlockMapManager::UpdateProgressionInfo() {
  const int threshold = Threshold();
  if (engine::Text* t = pointsTxt.Get()) t->SetText(std::to_string(currentPoints));
  if (engine::Slider* bar = pointsBar.Get()) {
    // 150 points of 600 fill 0.25 of the bar; 900 of 600 give 1.5, which the clamp below holds at
    // 1. A threshold of 0 skips the division and counts as full.
    const float fill =
        threshold > 0 ? static_cast<float>(currentPoints) / static_cast<float>(threshold) : 1.0f;
    bar->SetValue(std::clamp(fill, 0.0f, 1.0f));
  }
  if (engine::Text* t = basePointsTxt.Get()) t->SetText("/  " + std::to_string(threshold) + " points");
}

}  // namespace game
