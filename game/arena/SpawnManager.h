#pragma once
// The spawn director, on the game manager object (tagged "GameController"). Every zombie
// and power-up box of the arena is placed in the scene in advance and kept in pools: per
// zombie type a backstage pool of inactive zombies and an on-stage list of active ones,
// and one such pair for the boxes. A periodic schedule raises the stage target along a
// power curve of the tick count, drifts the type mix from Default towards Runner and
// Crawler, and tops the stage up; a second schedule floats a power-up box in.

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "game/shared/Enums.h"
#include "game/shared/IZombieDirector.h"

namespace engine {
class SceneObject;
}

namespace game {

class HealthManager;

class SpawnManager : public engine::Component, public IZombieDirector {
 public:
  using ObjectList = std::vector<engine::Handle<engine::SceneObject>>;

  std::vector<engine::Vec3> spawnPoints;  // where a dead zombie reappears; at least one
  ObjectList backStageZombie1List;        // Default
  ObjectList backStageZombie2List;        // Runner
  ObjectList backStageZombie3List;        // Crawler
  ObjectList backStagePowerUpList;
  // The three backstage lists by ZombieType value.
  std::array<ObjectList*, kZombieTypeCount> backStageZombies{&backStageZombie1List, &backStageZombie2List,
                                                             &backStageZombie3List};
  int totalZombies = 0;
  ObjectList onStageZombie1List;
  ObjectList onStageZombie2List;
  ObjectList onStageZombie3List;
  ObjectList onStagePowerUpList;
  std::array<ObjectList*, kZombieTypeCount> onStageZombies{&onStageZombie1List, &onStageZombie2List,
                                                           &onStageZombie3List};
  std::vector<float> zombieTypeSpawnProbs{1, 0, 0};  // chance that the next zombie is of each type
  int zombiesOnStage = 0;                            // the stage target
  std::vector<float> zombieNumberSpawnProbs{1, 0, 0};
  int spawnNumberFocus = 0;
  float typeDecay = 0.04f;
  float spawnRate = 1;  // exponent of the stage target curve; the difficulty loader sets it
  int callNumber = 0;   // schedule ticks so far
  float zombiesWaitTime = 5;
  float powerUpMinWaitTime = 20;
  float powerUpMaxWaitTime = 40;
  engine::Vec3 powerUpSpawnPoint{0, 0, 0};
  int typeOfZombie = 0;
  engine::Handle<engine::SceneObject> zombieRelease;
  engine::Handle<engine::SceneObject> powerUpRelease;
  int onStageZombiesCount = 0;
  float randUnifCR = 0;
  float lowerBoundCR = 0;
  float upperBoundCR = 0;
  float decayTP = 0;
  float decayNP = 0;
  std::vector<engine::Handle<HealthManager>> zombieHealths;  // pool order, Default first

  // One release pass: fills the stage up to the target.
  void ReleaseZombie();
  // Kills every living zombie on stage (the rewarded continue).
  void KillAll() override;

  void OnCreate() override;
  void OnSceneStart() override;

  // The steps of one schedule tick, public for the tests of the schedule's arithmetic.
  void UpdateTypeProbs();
  void UpdateNumberProbs();
  void UpdateZombiesOnStage();
  int ChooseRand(const std::vector<float>& probabilities);
  void ReleasePowerUp();

 private:
  void CountTotalZombies();
  void InitializeZombieHealths();
  void CheckPools();
  void Release(int type, ObjectList& pool);
  engine::Routine ReReleaseZombie();
  engine::Routine ReReleasePowerUp();
};

}  // namespace game
