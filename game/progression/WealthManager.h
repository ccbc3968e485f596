#pragma once
// The run's points: the fixed-width counter, the floating "+ N" cue of each gain, the
// double-points multiplier, the stored points total ("Points") and the leaderboard and
// point-achievement reports. One lives on the game manager object of each arena scene.

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Handle.h"
#include "game/shared/GPGSIds.h"

namespace engine {
class PrefsStore;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class WealthManager : public engine::Component {
 public:
  static constexpr int pointCharacterSlots = 8;  // width of the counter

  engine::Handle<engine::Text> playerPointsTxt;
  std::string zeroBuffer;  // the padding built by the last GetPointsString
  int numZeros = 0;
  int _playerPoints = 0;                  // read and written through PlayerPoints
  int pointsMult = 1;                     // applied by the bounty caller: 2 while double points are active
  engine::TemplateRef visualCueTemplate;  // the floating cue; carries a Text
  engine::Handle<engine::SceneObject> instantiatePosition;  // where cues appear, and their parent

  // The run's points. Writing refreshes the counter at once; callers add by writing
  // PlayerPoints() + amount.
  int PlayerPoints() const { return _playerPoints; }
  void SetPlayerPoints(int points);
  // A sum or product of points taken back into an int: beyond its range it stops at the end.
  static int SaturatedPoints(std::int64_t points);

  // The counter text: the points padded with zeros to 8 characters; longer numbers in full.
  std::string GetPointsString();
  void UpdateCashUI();

  // Adds numPoints (also zero or negative) to the stored total "Points" and saves the store.
  void TallyPoints(int numPoints);
  // The reward of the double-up video: the run's points go into the stored total once more
  // (the death already added them once), the run's points double, and the doubled points
  // are reported to the leaderboard and the point achievements.
  void DoublePointsReward();
  // Double points for `duration` seconds of game time. Each call schedules its own reset and
  // none is withdrawn, so a second pick-up does not extend the first.
  void TemporaryDoublePoints(float duration);
  void DisableDoublePoints();
  // Shows one floating cue of "+ pointsAmount" at instantiatePosition for a second.
  void ActivateVisualCue(int pointsAmount);
  // Reports the run's points to the leaderboard (a log line instead while signed out).
  void SetLeaderboardScore();
  // Reports the run-point tiers and the stored-total progress (nothing while signed out).
  void ManagePointAchievements();

  // The per-amount cue templates made so far (one scene object per distinct amount).
  const std::map<int, engine::Handle<engine::SceneObject>>& CueTemplates() const { return cueTemplates; }

  void OnCreate() override;
  void OnSceneStart() override;

 private:
  engine::SceneObject* MakeNewCueTemplate(int pointsAmount);

  std::map<int, engine::Handle<engine::SceneObject>> cueTemplates;
  engine::PrefsStore* prefs = nullptr;
  GPGSIds ids;
};

}  // namespace game
