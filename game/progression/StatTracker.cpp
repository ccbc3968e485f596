#include "game/progression/StatTracker.h"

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

}  // namespace game
