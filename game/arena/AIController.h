#pragma once
// Drives a pooled zombie over the navigation mesh. Released by the spawn director, it walks
// to a random point of its out-of-spawn rectangle, then seeks the aim point 2.4 units below
// the player object, correcting its destination every seekWaitTime; in reach it stops and
// swings, turning its model towards the aim point while it stands. Two seconds after its death
// Respawn puts it at a random spawn point, resets it, returns it to its backstage pool and makes
// it a little faster for its next appearance.
//
// Layout: this object carries AIController, HealthManager and Bounty; its first child (the
// model child) carries the NavAgent, the Animator and AnimationEventAttack; the hit zones
// and the melee trigger lie below the model child. The agent moves the model child only.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "game/shared/Enums.h"

namespace engine {
class Animator;
class NavAgent;
class SceneObject;
}  // namespace engine

namespace game {

class HealthManager;
class SpawnManager;

class AIController : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> target;  // the player object
  float minHorizontal = -3;                    // x range of the out-of-spawn point
  float maxHorizontal = 3;
  float maxForward = 0;    // read by no behaviour
  float minVerticalZ = 8;  // z range of the out-of-spawn point
  float maxVerticalZ = 10;
  float changePathDist = 1;  // remaining path distance at which a destination counts as reached
  bool isOutOfSpawn = false;
  int velocityHash = 0;
  int isDeadHash = 0;
  engine::Handle<engine::SceneObject> gameManager;
  ZombieType zombieType = ZombieType::Default;
  int spawnIdx = 0;
  float attackRange = 1.6f;
  bool isAttacking = false;  // the harmful window of a swing is open
  int attackHash = 0;
  float activeSeekRange = 0;  // read by no behaviour
  float seekWaitTime = 1;
  bool isSeeking = false;  // cleared at every reset; read by no behaviour
  float speedBoost = 0.25f;
  float maxSpeedIncreasePercentage = 0.5f;
  float baseSpeed = 0;
  float newSpeed = 0;
  float goToX = 0;
  float goToZ = 0;
  engine::Vec3 targetHeightAdjust{0, -2.4f, 0};

  // Two seconds after the death: back to a random spawn point and into the backstage pool.
  void Respawn();
  // Destination = the aim point (the player object's position + targetHeightAdjust).
  void SetTowardsPlayerDestination();

  bool IsAlive() const;
  engine::Vec3 AimPoint() const;
  bool RetargetingRunning() const;

  void OnCreate() override;
  void OnSceneStart() override;
  void OnActivate() override;
  void OnPhysicsStep() override;
  void OnFrame() override;

  engine::Animator* Anim() const { return anim; }
  engine::NavAgent* Agent() const { return agent; }
  HealthManager* Health() const { return healthManager; }
  engine::SceneObject* Model() const { return model; }

 private:
  void SetOutOfSpawnDestination();
  bool DestinationReached() const;
  // The walk out of spawn ends at the out-of-spawn point; failing that, once the path there
  // has gained less than kWalkOutProgress for kWalkOutStall seconds (the crowd stands on it).
  bool WalkOutEnded();
  bool InAttackRange() const;
  void Attack();
  // Turns the model (about the vertical only) towards the aim point, at most the agent's
  // angularSpeed over this frame's scaled step.
  void FaceAimPoint();
  void WarpSpawnPoint();
  void ResetAI();
  void IncrementSpeed();
  engine::Routine RecalculateAgentPath();

  engine::Animator* anim = nullptr;
  engine::NavAgent* agent = nullptr;
  HealthManager* healthManager = nullptr;
  SpawnManager* spawnManager = nullptr;
  engine::SceneObject* model = nullptr;
  engine::RoutineHandle retargeting;
  bool agentTurnsModel = true;  // the agent's updateRotation as the scene gave it
  float walkOutBest = 0;        // the shortest remaining path to the out-of-spawn point so far
  double walkOutGainedAt = 0;   // scaled time at which it last shrank by kWalkOutProgress
};

}  // namespace game
