#include "game/arena/SpawnManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/arena/AIController.h"
#include "game/arena/HealthManager.h"

namespace game {

BACKLINE_COMPONENT(SpawnManager) {
  type.Field("spawnPoints", &SpawnManager::spawnPoints);
  type.Field("backStageZombie1List", &SpawnManager::backStageZombie1List);
  type.Field("backStageZombie2List", &SpawnManager::backStageZombie2List);
  type.Field("backStageZombie3List", &SpawnManager::backStageZombie3List);
  type.Field("backStagePowerUpList", &SpawnManager::backStagePowerUpList);
  type.ReadOnly("totalZombies", &SpawnManager::totalZombies);
  type.Field("onStageZombie1List", &SpawnManager::onStageZombie1List);
  type.Field("onStageZombie2List", &SpawnManager::onStageZombie2List);
  type.Field("onStageZombie3List", &SpawnManager::onStageZombie3List);
  type.Field("onStagePowerUpList", &SpawnManager::onStagePowerUpList);
  type.ReadOnly("zombieTypeSpawnProbs", &SpawnManager::zombieTypeSpawnProbs);
  type.ReadOnly("zombiesOnStage", &SpawnManager::zombiesOnStage);
  type.ReadOnly("zombieNumberSpawnProbs", &SpawnManager::zombieNumberSpawnProbs);
  type.ReadOnly("spawnNumberFocus", &SpawnManager::spawnNumberFocus);
  type.Field("typeDecay", &SpawnManager::typeDecay).AtLeast(0);
  type.Field("spawnRate", &SpawnManager::spawnRate).AtLeast(0);
  type.ReadOnly("callNumber", &SpawnManager::callNumber);
  type.Field("zombiesWaitTime", &SpawnManager::zombiesWaitTime).AtLeast(0);
  type.Field("powerUpMinWaitTime", &SpawnManager::powerUpMinWaitTime).AtLeast(0);
  type.Field("powerUpMaxWaitTime", &SpawnManager::powerUpMaxWaitTime).AtLeast(0);
  type.Field("powerUpSpawnPoint", &SpawnManager::powerUpSpawnPoint);
  type.ReadOnly("typeOfZombie", &SpawnManager::typeOfZombie);
  type.ReadOnly("zombieRelease", &SpawnManager::zombieRelease);
  type.ReadOnly("powerUpRelease", &SpawnManager::powerUpRelease);
  type.ReadOnly("onStageZombiesCount", &SpawnManager::onStageZombiesCount);
  type.ReadOnly("randUnifCR", &SpawnManager::randUnifCR);
  type.ReadOnly("lowerBoundCR", &SpawnManager::lowerBoundCR);
  type.ReadOnly("upperBoundCR", &SpawnManager::upperBoundCR);
  type.ReadOnly("decayTP", &SpawnManager::decayTP);
  type.ReadOnly("decayNP", &SpawnManager::decayNP);
  type.ReadOnly("zombieHealths", &SpawnManager::zombieHealths);
  type.Operation("ReleaseZombie", &SpawnManager::ReleaseZombie);
  type.Operation("KillAll", &SpawnManager::KillAll);
}

namespace {

const char* const kBackStageNames[] = {"backStageZombie1List", "backStageZombie2List",
                                       "backStageZombie3List"};

}  // namespace

void SpawnManager::OnCreate() {
  backStageZombies = {&backStageZombie1List, &backStageZombie2List, &backStageZombie3List};
  onStageZombies = {&onStageZombie1List, &onStageZombie2List, &onStageZombie3List};
  zombieTypeSpawnProbs.assign(backStageZombies.size(), 0.0f);
  zombieTypeSpawnProbs[0] = 1;
  zombieNumberSpawnProbs = {1, 0, 0};
  CheckPools();
  CountTotalZombies();
  zombieHealths.clear();
  InitializeZombieHealths();
  // A zombie only ever moves between its two lists: with room for every zombie in each,
  // releases and returns never allocate during the run.
  const size_t room = static_cast<size_t>(totalZombies);
  for (int type = 0; type < kZombieTypeCount; ++type) {
    backStageZombies[static_cast<size_t>(type)]->reserve(room);
    onStageZombies[static_cast<size_t>(type)]->reserve(room);
  }
  const size_t boxes = backStagePowerUpList.size() + onStagePowerUpList.size();
  backStagePowerUpList.reserve(boxes);
  onStagePowerUpList.reserve(boxes);
}

// Checks every pool entry once, at creation. An entry the director cannot use is left out of
// its pool with one error naming it: an empty reference, an object without the zombie
// components (the game manager, the player, a button), a zombie in another type's pool (its
// death would return it to a list it never left), and an object listed twice, in one pool or
// in two (the later entry goes). A power-up entry may not hold the director itself.
void SpawnManager::CheckPools() {
  engine::Log& log = engine::Log::Main();
  const std::string where = Object().Path() + ": SpawnManager.";
  if (spawnPoints.empty())
    log.Error(where + "spawnPoints: needs at least one spawn point; dead zombies return where they fell");
  std::vector<std::pair<const engine::SceneObject*, std::string>> seen;  // object, first entry
  auto listedBefore = [&](const engine::SceneObject* object, const std::string& at) -> const std::string* {
    for (const auto& [o, first] : seen)
      if (o == object) return &first;
    seen.emplace_back(object, at);
    return nullptr;
  };
  auto check = [&](ObjectList& pool, const std::string& name, auto&& problemOf) {
    for (size_t i = 0; i < pool.size(); ++i) {
      engine::SceneObject* entry = pool[i].Get();
      const std::string at = where + name + "[" + std::to_string(i) + "]";
      std::string problem;
      if (entry == nullptr) {
        problem = "is empty";
      } else if (const std::string* first = listedBefore(entry, at); first != nullptr) {
        problem = entry->Path() + " is listed already, at " + *first;
      } else {
        problem = problemOf(*entry);
        if (!problem.empty()) problem = entry->Path() + " " + problem;
      }
      if (problem.empty()) continue;
      log.Error(at + ": " + problem + "; left out of the pool");
      pool[i] = engine::Handle<engine::SceneObject>();
    }
    std::erase_if(pool, [](const engine::Handle<engine::SceneObject>& h) { return h.Get() == nullptr; });
  };
  for (int type = 0; type < kZombieTypeCount; ++type) {
    check(*backStageZombies[static_cast<size_t>(type)], kBackStageNames[type],
          [&](engine::SceneObject& zombie) -> std::string {
            const auto* ai = zombie.FindComponent<AIController>();
            if (ai == nullptr || zombie.FindComponent<HealthManager>() == nullptr)
              return "is no zombie (it needs an AIController and a HealthManager)";
            if (static_cast<int>(ai->zombieType) != type)
              return "is a " + std::string(NameOf(ai->zombieType)) + " zombie in the " +
                     std::string(NameOf(static_cast<ZombieType>(type))) + " pool";
            return "";
          });
  }
  check(backStagePowerUpList, "backStagePowerUpList", [&](engine::SceneObject& box) -> std::string {
    for (const engine::SceneObject* o = &Object(); o != nullptr; o = o->Parent())
      if (o == &box) return "holds this SpawnManager (releasing it would switch the director)";
    return "";
  });
}

void SpawnManager::CountTotalZombies() {
  for (const ObjectList* pool : backStageZombies) totalZombies += static_cast<int>(pool->size());
}

void SpawnManager::InitializeZombieHealths() {
  for (const ObjectList* pool : backStageZombies)
    for (const auto& zombie : *pool)
      if (engine::SceneObject* object = zombie.Get())
        zombieHealths.emplace_back(object->FindComponent<HealthManager>());
}

void SpawnManager::OnSceneStart() {
  ReleaseZombie();
  StartRoutine("ReReleaseZombie", ReReleaseZombie());
  StartRoutine("ReReleasePowerUp", ReReleasePowerUp());
}

engine::Routine SpawnManager::ReReleaseZombie() {
  const float period = zombiesWaitTime;
  while (true) {
    co_await engine::WaitSeconds(period);
    ++callNumber;
    UpdateTypeProbs();
    UpdateNumberProbs();
    UpdateZombiesOnStage();
    ReleaseZombie();
  }
}

engine::Routine SpawnManager::ReReleasePowerUp() {
  const float period = GetEngine().GetRandom().Range(powerUpMinWaitTime, powerUpMaxWaitTime);
  while (true) {
    co_await engine::WaitSeconds(period);
    ReleasePowerUp();
  }
}

void SpawnManager::UpdateZombiesOnStage() {
  const float target = 3.0f + std::pow(static_cast<float>(callNumber), spawnRate) * 0.05f;
  zombiesOnStage = static_cast<int>(std::clamp(target, 0.0f, static_cast<float>(totalZombies)));
}

void SpawnManager::UpdateTypeProbs() {
  if (callNumber >= 180 || callNumber <= 0) return;
  const size_t count = zombieTypeSpawnProbs.size();
  if (count < 2) return;
  decayTP = typeDecay / static_cast<float>(callNumber);
  zombieTypeSpawnProbs[0] -= decayTP;
  const float share = decayTP * (1.0f / static_cast<float>(count - 1));
  for (size_t i = 1; i < count; ++i) zombieTypeSpawnProbs[i] += share;
}

void SpawnManager::UpdateNumberProbs() {
  const int length = static_cast<int>(zombieNumberSpawnProbs.size());
  decayNP = 0.02f;
  if (callNumber % 48 == 0 && spawnNumberFocus < length) {
    ++spawnNumberFocus;
    decayNP = 0.015f;
  }
  if (spawnNumberFocus >= length - 1) return;
  if (!(zombieNumberSpawnProbs[static_cast<size_t>(spawnNumberFocus)] - decayNP > 0)) return;
  for (int i = 0; i < length; ++i) {
    float& entry = zombieNumberSpawnProbs[static_cast<size_t>(i)];
    if (i == spawnNumberFocus) {
      entry -= decayNP;
    } else if (i == length - 1) {
      entry += decayNP;
    } else if (i > spawnNumberFocus) {
      entry += 0.8f * decayNP;
      decayNP *= 0.2f;
    }
  }
}

int SpawnManager::ChooseRand(const std::vector<float>& probabilities) {
  randUnifCR = GetEngine().GetRandom().Range(0.0f, 1.0f);
  lowerBoundCR = 0;
  upperBoundCR = 0;
  const int count = static_cast<int>(probabilities.size());
  for (int i = 0; i < count; ++i) {
    lowerBoundCR = upperBoundCR;
    upperBoundCR += probabilities[static_cast<size_t>(i)];
    if (upperBoundCR >= randUnifCR) return i;
  }
  return count - 1;
}

void SpawnManager::Release(int type, ObjectList& pool) {
  const int index = GetEngine().GetRandom().Range(0, static_cast<int>(pool.size()));
  engine::Handle<engine::SceneObject> zombie = pool[static_cast<size_t>(index)];
  zombieRelease = zombie;
  pool.erase(pool.begin() + index);
  onStageZombies[static_cast<size_t>(type)]->push_back(zombie);
  if (engine::SceneObject* object = zombie.Get()) object->SetActive(true);
}

void SpawnManager::ReleaseZombie() {
  onStageZombiesCount = 0;
  for (const ObjectList* stage : onStageZombies) onStageZombiesCount += static_cast<int>(stage->size());
  const int n = zombiesOnStage - onStageZombiesCount;
  for (int k = 0; k < n; ++k) {
    typeOfZombie = ChooseRand(zombieTypeSpawnProbs);
    ObjectList& drawn = *backStageZombies[static_cast<size_t>(typeOfZombie)];
    if (!drawn.empty()) {
      Release(typeOfZombie, drawn);
      continue;
    }
    // The drawn type has run out: one zombie of the first type that has any, and the pass ends.
    for (int type = 0; type < kZombieTypeCount; ++type) {
      ObjectList& pool = *backStageZombies[static_cast<size_t>(type)];
      if (pool.empty()) continue;
      Release(type, pool);
      return;
    }
  }
}

void SpawnManager::ReleasePowerUp() {
  if (backStagePowerUpList.empty()) return;
  powerUpRelease = backStagePowerUpList.back();
  if (engine::SceneObject* box = powerUpRelease.Get()) box->SetActive(true);
  auto first = std::find(backStagePowerUpList.begin(), backStagePowerUpList.end(), powerUpRelease);
  if (first != backStagePowerUpList.end()) backStagePowerUpList.erase(first);
  onStagePowerUpList.push_back(powerUpRelease);
}

void SpawnManager::KillAll() {
  for (const auto& handle : zombieHealths) {
    HealthManager* health = handle.Get();
    if (health == nullptr) continue;
    if (health->currentAliveState == AliveState::Alive && health->Object().ActiveSelf())
      health->DealDamage(100);
  }
}

}  // namespace game
