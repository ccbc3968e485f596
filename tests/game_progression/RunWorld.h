#pragma once
// The Garden arena as the game ships it, for the end of a run: ArenaWorld (the engine host
// with a recording sound backend and a recording, signed-in social platform) with the
// zombie schedule held back unless a test wants it, and the run's components and texts by
// name.

#include <string>
#include <vector>

#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/ui/Graphics.h"
#include "game/arsenal/WeaponManager.h"
#include "game/progression/DeathManager.h"
#include "game/progression/ProgressionManager.h"
#include "game/progression/StatTracker.h"
#include "game/progression/WealthManager.h"
#include "tests/game_arena/ArenaWorld.h"

namespace run_test {

class RunWorld : public arena_test::ArenaWorld {
 public:
  explicit RunWorld(std::uint64_t seed = 1) : ArenaWorld(seed) {}

  // Loads the Garden. With `zombies` false the first tick of the schedule is put off for
  // a day, so nothing but the test touches the run.
  bool LoadGarden(std::vector<std::string> set = {}, bool zombies = false);

  game::WealthManager& Wealth() const { return *Get<game::WealthManager>("GameManager"); }
  game::ProgressionManager& Progression() const { return *Get<game::ProgressionManager>("GameManager"); }
  game::DeathManager& Death() const { return *Get<game::DeathManager>("GameManager"); }
  game::StatTracker& Stats() const { return *Get<game::StatTracker>("GameManager"); }

  std::string TextOf(const std::string& path) const;
  bool Shown(const std::string& path) const;  // active in the hierarchy
  // One-shots of a clip since the last ClearSounds.
  size_t Plays(const std::string& clip) const;
  void ClearSounds() { audioBackend.ClearEvents(); }
};

// Where the Garden's pieces are.
inline const std::string kCounter = "Canvas/PointsCounter/Text";
inline const std::string kUnlock = "Canvas/UnlockButton";
inline const std::string kPlaceholder = "Canvas/UnlockPlaceholder";
inline const std::string kSettingsButton = "Canvas/SettingsButton";
inline const std::string kPanels = "Screens/GameOverPanel";
inline const std::string kKeepPlaying = kPanels + "/KeepPlayingPanel";
inline const std::string kStats = kPanels + "/GameOverStatsPanel";
inline const std::string kDoubleUp = kPanels + "/DoubleUpPanel";
inline const std::string kDoubleUpOffer = kDoubleUp + "/Panel";
inline const std::string kSettings = "Canvas/SettingsPanel";
inline const std::string kClose = kSettings + "/Panel/CloseButton";

}  // namespace run_test
