/*
 * Keeps the shot count and the start time of a run and derives accuracy and survival time from
 * them on request. The kills are read from the ProgressionManager on the same object, looked up at
 * creation; without one the accuracy is 0.
 */
#include "game/progression/StatTracker.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/progression/ProgressionManager.h"

namespace game {

BACKLINE_COMPONENT(StatTracker) {
  type.ReadOnly("totalShotsFired", &StatTracker::totalShotsFired);
  type.ReadOnly("startTime", &StatTracker::startTime);
  type.Operation("IncrementShotsFired", &StatTracker::IncrementShotsFired);
}

void StatTracker::OnCreate() {
  progression = Object().FindComponent<ProgressionManager>();
}

void StatTracker::OnSceneStart() {
  startTime = static_cast<float>(GetEngine().GameTime());
}

void StatTracker::IncrementShotsFired() {
  ++totalShotsFired;
}

float StatTracker::GetAccuracy() const {
  const int kills = progression != nullptr ? progression->totalKillCount : 0;
  // Without a gun shot (every kill by rockets) there is no ratio to show.
  if (kills < 1 || totalShotsFired < 1) return 0;
  // One kill in three shots gives 33.3333; scaled by 100, rounded to 3333 and divided again it
  // becomes 33.33.
  const float ratio = static_cast<float>(kills) * 100.0f / static_cast<float>(totalShotsFired);
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<float>(std::nearbyint(static_cast<double>(ratio) * 100.0) / 100.0);
}

std::string StatTracker::GetTimeSurvived() const {
  const double elapsed = GetEngine().GameTime() - static_cast<double>(startTime);
  const long long total = elapsed > 0 ? static_cast<long long>(elapsed) : 0;
  char text[16];
  // 3725 seconds print as 01:02:05; the hours wrap at 24, so 90000 seconds print as 01:00:00.
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", (total / 3600) % 24, (total / 60) % 60,
                total % 60);
  return text;
}

std::string StatTracker::ShortestText(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating zero, so the string's end has to come from result.ptr.
  return std::string(text, result.ptr);
}

}  // namespace game
