#pragma once
// The lock of the map selected on the main menu's carousel. The first map is always open;
// another is locked until its key (map name + "_Unlocked") holds 1. While a locked map is
// selected the lock covers the play button (whose control is disabled), the bar shows the
// stored "Points" total against the map's threshold with the notice beside it, and the
// game-services buttons are hidden. The unlock button shows whenever the stored total
// reaches the selected map's threshold. The menu opens showing the unlocked state.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class SceneObject;
class Slider;
class Text;
class PrefsStore;
}  // namespace engine

namespace game {

class PlayButton;

class UnlockMapManager : public engine::Component {
 public:
  engine::Handle<PlayButton> play;
  std::string currentMapKey;
  engine::Handle<engine::SceneObject> playButtonLock;
  engine::Handle<engine::SceneObject> progressBar;
  engine::Handle<engine::SceneObject> disclaimerPanel;
  std::vector<engine::Handle<engine::SceneObject>> placeholderZombies;  // one per map
  engine::Handle<engine::Slider> pointsBar;
  engine::Handle<engine::Text> pointsTxt;
  engine::Handle<engine::Text> basePointsTxt;
  engine::Handle<engine::SceneObject> unlockMapButton;
  std::vector<int> pointsToUnlock;  // one threshold per map
  std::string pointPrefKey;
  int currentPoints = 0;
  engine::Handle<engine::SceneObject> playServicesCtn;

  void OnSceneStart() override;

  // Recomputes the lock of the selected map (writing 0 under a locked map's key the first
  // time it is selected) and shows it.
  void UpdateMapLock();
  // Stores the selected map as unlocked.
  void UnlockMapPref();

 private:
  void EnableLock(bool locked);
  void CheckUnlockable();
  void UpdateProgressionInfo();
  int SelectedIndex() const;
  int Threshold() const;

  engine::PrefsStore* prefs = nullptr;
};

}  // namespace game
