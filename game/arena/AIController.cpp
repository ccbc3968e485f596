#include "game/arena/AIController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavAgent.h"
#include "game/arena/HealthManager.h"
#include "game/arena/SpawnManager.h"

namespace game {

namespace {
// A zombie walking out gains about its speed each second; one standing in a packed crowd
// gains nothing, and its remaining path stays the same for minutes.
constexpr float kWalkOutProgress = 0.5f;
constexpr double kWalkOutStall = 5.0;
}  // namespace

BACKLINE_COMPONENT(AIController) {
  type.Field("target", &AIController::target);
  type.Field("minHorizontal", &AIController::minHorizontal);
  type.Field("maxHorizontal", &AIController::maxHorizontal);
  type.Field("maxForward", &AIController::maxForward);
  type.Field("minVerticalZ", &AIController::minVerticalZ);
  type.Field("maxVerticalZ", &AIController::maxVerticalZ);
  type.Field("changePathDist", &AIController::changePathDist).AtLeast(0);
  type.ReadOnly("isOutOfSpawn", &AIController::isOutOfSpawn);
  type.ReadOnly("velocityHash", &AIController::velocityHash);
  type.ReadOnly("isDeadHash", &AIController::isDeadHash);
  type.Field("gameManager", &AIController::gameManager);
  type.Field("zombieType", &AIController::zombieType);
  type.ReadOnly("spawnIdx", &AIController::spawnIdx);
  type.Field("attackRange", &AIController::attackRange).AtLeast(0);
  type.ReadOnly("isAttacking", &AIController::isAttacking);
  type.ReadOnly("attackHash", &AIController::attackHash);
  type.Field("activeSeekRange", &AIController::activeSeekRange).AtLeast(0);
  type.Field("seekWaitTime", &AIController::seekWaitTime).AtLeast(0);
  type.ReadOnly("isSeeking", &AIController::isSeeking);
  type.Field("speedBoost", &AIController::speedBoost).AtLeast(0);
  type.Field("maxSpeedIncreasePercentage", &AIController::maxSpeedIncreasePercentage).AtLeast(0);
  type.ReadOnly("baseSpeed", &AIController::baseSpeed);
  type.ReadOnly("newSpeed", &AIController::newSpeed);
  type.ReadOnly("goToX", &AIController::goToX);
  type.ReadOnly("goToZ", &AIController::goToZ);
  type.ReadOnly("targetHeightAdjust", &AIController::targetHeightAdjust);
  type.Operation("Respawn", &AIController::Respawn);
  type.Operation("SetTowardsPlayerDestination", &AIController::SetTowardsPlayerDestination);
}

void AIController::OnCreate() {
  engine::SceneObject& zombie = Object();
  anim = zombie.FindComponentDownward<engine::Animator>(true);
  agent = zombie.FindComponentDownward<engine::NavAgent>(true);
  healthManager = zombie.FindComponent<HealthManager>();
  velocityHash = engine::Animator::ParameterId("Velocity");
  isDeadHash = engine::Animator::ParameterId("isDead");
  attackHash = engine::Animator::ParameterId("Attack");
  if (engine::SceneObject* manager = gameManager.Get()) spawnManager = manager->FindComponent<SpawnManager>();
  if (agent != nullptr) {
    baseSpeed = agent->speed;
    agentTurnsModel = agent->updateRotation;
  }
  targetHeightAdjust = {0, -2.4f, 0};
  model = zombie.Child(0);

  const char* missing = anim == nullptr            ? "an Animator below it"
                        : agent == nullptr         ? "a NavAgent below it"
                        : healthManager == nullptr ? "a HealthManager on the same object"
                        : spawnManager == nullptr  ? "a gameManager that carries a SpawnManager"
                        : target.Get() == nullptr  ? "a target (the player object)"
                        : model == nullptr         ? "a model child"
                                                   : nullptr;
  if (missing != nullptr) engine::Log::Main().Error(zombie.Path() + ": AIController needs " + missing);
}

// Waits in its backstage pool until the spawn director releases it.
void AIController::OnSceneStart() {
  Object().SetActive(false);
}

void AIController::OnActivate() {
  SetOutOfSpawnDestination();
  walkOutBest = std::numeric_limits<float>::infinity();
  walkOutGainedAt = GetEngine().GameTime();
  if (agent != nullptr) agent->autoBraking = false;
  isAttacking = false;
}

bool AIController::IsAlive() const {
  return healthManager != nullptr && healthManager->currentAliveState == AliveState::Alive;
}

engine::Vec3 AIController::AimPoint() const {
  const engine::SceneObject* player = target.Get();
  return (player != nullptr ? player->Position() : engine::Vec3(0.0f)) + targetHeightAdjust;
}

bool AIController::RetargetingRunning() const {
  return GetEngine().IsRoutineRunning(retargeting);
}

void AIController::SetOutOfSpawnDestination() {
  engine::Random& random = GetEngine().GetRandom();
  goToX = random.Range(minHorizontal, maxHorizontal);
  goToZ = random.Range(minVerticalZ, maxVerticalZ);
  // An activation reaches this component before the agent below it is active; the agent
  // keeps the destination and plans it once it stands on the mesh.
  const engine::SceneObject* player = target.Get();
  const float y = player != nullptr ? player->Position().y : 0.0f;
  if (agent != nullptr) agent->SetDestination({goToX, y, goToZ});
}

void AIController::SetTowardsPlayerDestination() {
  if (agent != nullptr) agent->SetDestination(AimPoint());
}

bool AIController::DestinationReached() const {
  if (agent->PathPending()) return false;
  return agent->RemainingDistance() <= changePathDist;
}

// In a crowd packed round the player the crowd can cover the out-of-spawn point: the zombie
// stands a few metres short of it with a complete path, pressed by its neighbours, and would
// never turn to seek. Its path has stalled; it counts as out. One that keeps gaining ground
// ends its walk at the point as before.
bool AIController::WalkOutEnded() {
  if (DestinationReached()) return true;
  const double now = GetEngine().GameTime();
  if (!agent->PathPending()) {
    const float remaining = agent->RemainingDistance();
    if (remaining < walkOutBest - kWalkOutProgress) {
      walkOutBest = remaining;
      walkOutGainedAt = now;
    }
  }
  return now - walkOutGainedAt >= kWalkOutStall;
}

bool AIController::InAttackRange() const {
  return model != nullptr && glm::distance(model->Position(), AimPoint()) <= attackRange;
}

void AIController::Attack() {
  anim->SetTrigger(attackHash);
}

void AIController::OnPhysicsStep() {
  if (agent == nullptr || !IsAlive() || !agent->Enabled()) return;
  if (!(isOutOfSpawn ? DestinationReached() : WalkOutEnded())) return;
  SetTowardsPlayerDestination();
  isOutOfSpawn = true;
  if (!RetargetingRunning()) retargeting = StartRoutine("RecalculateAgentPath", RecalculateAgentPath());
  agent->autoBraking = true;
}

void AIController::OnFrame() {
  if (agent == nullptr || anim == nullptr || !IsAlive()) return;
  if (agent->HasPath()) {
    const engine::Vec3 velocity = agent->Velocity();
    const float speed = agent->speed;
    anim->SetFloat(velocityHash, speed > 0 ? glm::dot(velocity, velocity) / (speed * speed) : 0.0f);
  }
  if (InAttackRange() && !isAttacking) {
    agent->updatePosition = false;
    Attack();
  }
  // While the model stands for its swing the agent goes on in the crowd without it, and its
  // velocity (towards a destination that moved, or aside round a neighbour) says nothing of
  // where the model should face: the zombie turns its model itself, towards the player.
  const bool standing = !agent->updatePosition;
  agent->updateRotation = agentTurnsModel && !standing;
  if (standing) FaceAimPoint();
}

// Once stopped, nothing else turns the model: a zombie that came up beside the player, whose
// player was pushed back, or that the crowd turned aside would keep facing the way it came
// and swing at the air for ever. It turns as its agent would turn it while walking, at
// angularSpeed, and not at all when the scene switched the agent's turning off or the agent
// is disabled.
void AIController::FaceAimPoint() {
  if (model == nullptr || !agentTurnsModel || !agent->Enabled()) return;
  const engine::Vec3 to = AimPoint() - model->Position();
  if (to.x * to.x + to.z * to.z < 1e-6f) return;
  const engine::Quat now = model->Rotation();
  const engine::Vec3 forward = now * engine::kForward;
  float turn = std::atan2(to.x, to.z) - std::atan2(forward.x, forward.z);
  if (turn > engine::kPi) turn -= 2 * engine::kPi;
  if (turn < -engine::kPi) turn += 2 * engine::kPi;
  const float most = std::max(0.0f, agent->angularSpeed) * engine::kDegToRad * GetEngine().DeltaTime();
  turn = std::clamp(turn, -most, most);
  if (std::fabs(turn) > 1e-6f) model->SetRotation(glm::angleAxis(turn, engine::kUp) * now);
}

engine::Routine AIController::RecalculateAgentPath() {
  const float period = seekWaitTime;
  while (true) {
    co_await engine::WaitSeconds(period);
    if (IsAlive() && !isAttacking && isOutOfSpawn && agent->Enabled()) SetTowardsPlayerDestination();
  }
}

void AIController::Respawn() {
  WarpSpawnPoint();
  ResetAI();
  IncrementSpeed();
}

void AIController::WarpSpawnPoint() {
  if (spawnManager == nullptr || spawnManager->spawnPoints.empty()) return;
  const auto& points = spawnManager->spawnPoints;
  spawnIdx = GetEngine().GetRandom().Range(0, static_cast<int>(points.size()));
  Object().SetPosition(points[static_cast<size_t>(spawnIdx)]);
  if (model != nullptr) model->SetPosition(Object().Position());
}

void AIController::ResetAI() {
  if (anim != nullptr) {
    anim->ResetTrigger(attackHash);
    anim->SetBool(isDeadHash, false);
  }
  if (agent != nullptr) {
    agent->SetEnabled(true);
    agent->updatePosition = true;
    agent->updateRotation = agentTurnsModel;
  }
  isSeeking = false;
  isOutOfSpawn = false;
  if (healthManager != nullptr) {
    healthManager->currentAliveState = AliveState::Alive;
    healthManager->currentHP = 100;
  }
  if (spawnManager != nullptr) {
    const auto type = static_cast<size_t>(zombieType);
    const engine::Handle<engine::SceneObject> self(&Object());
    SpawnManager::ObjectList& backStage = *spawnManager->backStageZombies[type];
    SpawnManager::ObjectList& onStage = *spawnManager->onStageZombies[type];
    // A zombie is in exactly one of its two lists, also when it was killed without a release.
    if (std::find(backStage.begin(), backStage.end(), self) == backStage.end()) backStage.push_back(self);
    if (auto it = std::find(onStage.begin(), onStage.end(), self); it != onStage.end()) onStage.erase(it);
  }
  Object().SetActive(false);
}

void AIController::IncrementSpeed() {
  if (agent == nullptr) return;
  const float cap = std::max(baseSpeed, baseSpeed * (maxSpeedIncreasePercentage + 1));
  newSpeed = std::clamp(agent->speed + speedBoost, baseSpeed, cap);
  agent->speed = newSpeed;
}

}  // namespace game
