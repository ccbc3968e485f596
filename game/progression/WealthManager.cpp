/*
 * Holds the run's points, shows them zero-padded, and adds them to the total in the preference
 * store. Changes made through SetPlayerPoints refresh the label at once, while TallyPoints touches
 * only the stored total. Scores and achievements go to the social platform only when its user is
 * authenticated; the score is the run's points, and one achievement follows the stored total.
 * Point cues are made from a template, with one hidden object per amount kept as the source of the
 * text.
 */
#include "game/progression/WealthManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/services/games/SocialPlatform.h"
#include "engine/ui/Graphics.h"
#include "game/shared/Enums.h"

namespace game {

BACKLINE_COMPONENT(WealthManager) {
  type.Field("playerPointsTxt", &WealthManager::playerPointsTxt);
  type.ReadOnly("zeroBuffer", &WealthManager::zeroBuffer);
  type.ReadOnly("numZeros", &WealthManager::numZeros);
  type.ReadOnly("_playerPoints", &WealthManager::_playerPoints);
  type.Field("pointsMult", &WealthManager::pointsMult).AtLeast(0);
  type.Field("visualCueTemplate", &WealthManager::visualCueTemplate);
  type.Field("instantiatePosition", &WealthManager::instantiatePosition);
  type.Operation("UpdateCashUI", &WealthManager::UpdateCashUI);
  type.Operation("TallyPoints", &WealthManager::TallyPoints);
  type.Operation("DoublePointsReward", &WealthManager::DoublePointsReward);
  type.Operation("TemporaryDoublePoints", &WealthManager::TemporaryDoublePoints);
  type.Operation("DisableDoublePoints", &WealthManager::DisableDoublePoints);
  type.Operation("ActivateVisualCue", &WealthManager::ActivateVisualCue);
  type.Operation("SetLeaderboardScore", &WealthManager::SetLeaderboardScore);
  type.Operation("ManagePointAchievements", &WealthManager::ManagePointAchievements);
}

namespace {

// Returns null both without a social service and without an authenticated user, so callers need a
// single test.
engine::SocialPlatform* AuthenticatedPlatform(engine::Engine& engine) {
  auto* social = engine.Service<engine::Social>();
  if (social == nullptr) return nullptr;
  engine::SocialPlatform& platform = social->Active();
  return platform.LocalUserAuthenticated() ? &platform : nullptr;
}

std::string_view PointsKey() {
  return NameOf(InGamePrefs::Points);
}

// Points are 32-bit: a sum past the ends stops at the end instead of wrapping round to a
// negative total.
std::int32_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  // The sum is formed in 64 bits, where two 32-bit values cannot overflow, and only then clamped:
  // 2147483600 plus 100 gives 2147483647.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void WealthManager::OnCreate() {
  // Starts with an empty cache, so no handle from earlier use is looked up.
  cueTemplates.clear();
  prefs = GetEngine().Service<engine::PrefsStore>();
  ids = GPGSIds::Resolve(GetEngine());
}

void WealthManager::OnSceneStart() {
  UpdateCashUI();
}

void WealthManager::SetPlayerPoints(int points) {
  _playerPoints = points;
  UpdateCashUI();
}

std::string WealthManager::GetPointsString() {
  std::string digits = std::to_string(PlayerPoints());
  // With 6 slots, 120 points give 3 zeros and "000120"; a number longer than the slots gets none
  // and is shown whole, not cut. The count and the zeros are kept in members, which the
  // registration exposes as read-only.
  numZeros = std::clamp(pointCharacterSlots - static_cast<int>(digits.size()), 0, pointCharacterSlots);
  zeroBuffer.assign(static_cast<size_t>(numZeros), '0');
  return zeroBuffer + digits;
}

void WealthManager::UpdateCashUI() {
  std::string text = GetPointsString();
  if (engine::Text* label = playerPointsTxt.Get()) label->SetText(std::move(text));
}

void WealthManager::TallyPoints(int numPoints) {
  // Without a store nothing is saved, and the error names the amount that was lost.
  if (prefs == nullptr) {
    engine::Log::Main().Error(Object().Path() + ": WealthManager has no preference store; " +
                              std::to_string(numPoints) + " points were not added to the stored total");
    return;
  }
  const std::string_view key = PointsKey();
  // A missing key counts as no earlier total, so the first tally stores numPoints as it is.
  const std::int32_t total = prefs->HasKey(key) ? SaturatingAdd(prefs->GetInt(key), numPoints) : numPoints;
  // Compares the clamped total with the exact 64-bit sum; they differ only when the clamp took
  // effect. This has to run before SetInt, since it reads the old stored value again.
  if (prefs->HasKey(key) && total != static_cast<std::int64_t>(prefs->GetInt(key)) + numPoints)
    engine::Log::Main().Warning(Object().Path() + ": WealthManager: the stored \"" + std::string(key) +
                                "\" " + std::to_string(prefs->GetInt(key)) + " plus " +
                                std::to_string(numPoints) + " is beyond the 32-bit range; it stops at " +
                                std::to_string(total));
  prefs->SetInt(key, total);
  // Saving at once keeps the new total from depending on a later save elsewhere.
  prefs->Save();
}

// Narrows a 64-bit amount to int by stopping at the ends of the range, for sums or products
// computed wide.
int WealthManager::SaturatedPoints(std::int64_t points) {
  return static_cast<int>(
      std::clamp<std::int64_t>(points, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void WealthManager::DoublePointsReward() {
  // The tally comes before the doubling, so the stored total grows by the undoubled amount: with
  // 500 points it gains 500 and the run then shows 1000. The reports come last because they read
  // both new values.
  TallyPoints(PlayerPoints());
  SetPlayerPoints(SaturatingAdd(PlayerPoints(), PlayerPoints()));
  SetLeaderboardScore();
  ManagePointAchievements();
}

void WealthManager::TemporaryDoublePoints(float duration) {
  pointsMult = 2;
  // The end of the bonus is called by name, so this text must match the registered operation;
  // otherwise the multiplier would stay at 2.
  CallLater("DisableDoublePoints", duration);
}

void WealthManager::DisableDoublePoints() {
  pointsMult = 1;
}

// Builds the hidden text source for one amount and stores it in cueTemplates under that amount.
// Returns null, and stores nothing, when the template or the anchor is missing or the
// instantiation fails.
engine::SceneObject* WealthManager::MakeNewCueTemplate(int pointsAmount) {
  engine::SceneObject* anchor = instantiatePosition.Get();
  if (!visualCueTemplate || anchor == nullptr) return nullptr;
  engine::SceneObject* perAmount =
      GetEngine().Instantiate(visualCueTemplate, anchor->Position(), engine::kIdentityRotation);
  if (perAmount == nullptr) return nullptr;
  if (auto* label = perAmount->FindComponentDownward<engine::Text>(true))
    label->SetText("+ " + std::to_string(pointsAmount));
  // It only serves as the source of this amount's cues: kept out of sight until the scene ends.
  perAmount->SetActive(false);
  cueTemplates[pointsAmount] = perAmount;
  return perAmount;
}

void WealthManager::ActivateVisualCue(int pointsAmount) {
  engine::SceneObject* anchor = instantiatePosition.Get();
  if (!visualCueTemplate || anchor == nullptr) return;
  auto found = cueTemplates.find(pointsAmount);
  // A handle whose object is gone gives null just like a missing entry, and in both cases the
  // source is made anew and the entry replaced.
  engine::SceneObject* perAmount = found != cueTemplates.end() ? found->second.Get() : nullptr;
  if (perAmount == nullptr) perAmount = MakeNewCueTemplate(pointsAmount);
  if (perAmount == nullptr) return;

  engine::Engine& engine = GetEngine();
  // Each cue gets its own tilt of up to 30 degrees to either side, which a FloatingCue on it turns
  // into its direction of travel, so cues in quick succession spread out.
  const float angle = engine.GetRandom().Range(-30.0f, 30.0f);
  engine::SceneObject* cue =
      engine.Instantiate(visualCueTemplate, anchor->Position(), engine::EulerDegrees(0, 0, angle));
  if (cue == nullptr) return;
  // The engine clones templates, not live objects: the clone takes the per-amount text.
  auto* source = perAmount->FindComponentDownward<engine::Text>(true);
  auto* label = cue->FindComponentDownward<engine::Text>(true);
  if (source != nullptr && label != nullptr) label->SetText(source->GetText());
  cue->SetParent(anchor, true);
  // The delay of one second equals FloatingCue's default lifetime, so the fade ends as the cue
  // goes; change the two together.
  engine.Destroy(cue, 1.0f);
}

void WealthManager::SetLeaderboardScore() {
  engine::SocialPlatform* platform = AuthenticatedPlatform(GetEngine());
  if (platform == nullptr) {
    engine::Log::Main().Plain("cant send score cause not authenticated to GPS");
    return;
  }
  // Sends the points of this run, not the stored total, widened to 64 bits for the call. The empty
  // callback ignores the result, so the log line below tells only that the score was sent.
  platform->ReportScore(static_cast<std::int64_t>(PlayerPoints()), ids.leaderboard_points_world_records,
                        [](bool) {});
  engine::Log::Main().Plain("sending " + std::to_string(PlayerPoints()) + " score to GPS");
}

void WealthManager::ManagePointAchievements() {
  engine::SocialPlatform* platform = AuthenticatedPlatform(GetEngine());
  if (platform == nullptr) return;
  // Must stay in ascending order, because the loop stops at the first threshold not met: 1500
  // points report the 100 and 1000 entries as complete and stop at 5000.
  const std::pair<int, const std::string*> tiers[] = {
      {100, &ids.achievement_gettin_the_hang_of_it},
      {1000, &ids.achievement_novice_survivor},
      {5000, &ids.achievement_experienced_slayer},
      {10000, &ids.achievement_one_man_army},
  };
  for (const auto& [atLeast, id] : tiers) {
    if (PlayerPoints() < atLeast) break;
    platform->ReportProgress(*id, 100.0, [](bool) {});
  }
  const std::string_view key = PointsKey();
  // This achievement follows the total over all runs, so the run's points need to be tallied
  // before this method is called.
  if (prefs != nullptr && prefs->HasKey(key)) {
    const float progress = std::clamp(static_cast<float>(prefs->GetInt(key)) / 100000.0f, 0.0f, 100.0f);
    platform->ReportProgress(ids.achievement_richie_rich, static_cast<double>(progress), [](bool) {});
  }
}

}  // namespace game
