#include "game/arena/PowerUpHitReg.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/l10n/Localization.h"
#include "engine/ui/Graphics.h"
#include "game/arena/SpawnManager.h"
#include "game/arsenal/Ammo.h"
#include "game/arsenal/WeaponManager.h"
#include "game/menus/PlayerAudio.h"
#include "game/progression/ProgressionManager.h"
#include "game/progression/WealthManager.h"

namespace game {

BACKLINE_COMPONENT(PowerUpHitReg) {
  type.Base<HitReg>();
  type.Field("resetStateTime", &PowerUpHitReg::resetStateTime);
  type.Field("specialWeaponDuration", &PowerUpHitReg::specialWeaponDuration);
  type.Field("doublePointsDuration", &PowerUpHitReg::doublePointsDuration);
  type.Field("player", &PowerUpHitReg::player);
  type.Field("gameManager", &PowerUpHitReg::gameManager);
  type.ReadOnly("powerUp", &PowerUpHitReg::powerUp);
  type.ReadOnly("numPowerUps", &PowerUpHitReg::numPowerUps);
  type.Field("bonusPoints", &PowerUpHitReg::bonusPoints);
  type.Field("powerUpPopUp", &PowerUpHitReg::powerUpPopUp);
  type.ReadOnly("flightReturnDue", &PowerUpHitReg::flightReturnDue);
  type.Operation("ResetPowerUpState", &PowerUpHitReg::FlightTimeOver);
  type.Operation("EquipSpecialWeapon", &PowerUpHitReg::EquipSpecialWeapon);
}

namespace {

constexpr int kPowerUpTypeCount = 3;  // Ammo, SpecialWeapon, DoubleKill
constexpr int kAutoWeaponsUnlocked = 3;

struct RewardLabel {
  const char* text;  // the label's own text, shown when the tables have none
  const char* key;   // its entry in the "Game" table
};

RewardLabel LabelOf(PowerUpType reward) {
  switch (reward) {
    case PowerUpType::DoubleKill:
      return {"Double Points!", "powerup_double_points"};
    case PowerUpType::SpecialWeapon:
      return {"Special Weapon!", "powerup_special_weapon"};
    case PowerUpType::Ammo:
      break;
  }
  return {"Ammo!", "powerup_ammo"};
}

// The label in the player's language: the "Game" table's entry, else the label's own text.
std::string LocalizedLabel(engine::Engine& engine, PowerUpType reward) {
  const RewardLabel label = LabelOf(reward);
  auto* localization = engine.Service<engine::Localization>();
  const engine::LocalizedString reference{"Game", label.key};
  if (localization != nullptr && localization->IsReady() && localization->Has(reference))
    return localization->Get(reference);
  return label.text;
}

}  // namespace

void PowerUpHitReg::OnCreate() {
  engine::Log& log = engine::Log::Main();
  const std::string where = Object().Path() + ": PowerUpHitReg.";
  // 1. The arsenal.
  engine::SceneObject* playerObject = player.Get();
  if (playerObject == nullptr)
    log.Error(where + "player: names no object; a box gives no ammunition or special weapon");
  else if ((weaponManager = playerObject->FindComponent<WeaponManager>()) == nullptr)
    log.Error(where + "player: " + playerObject->Path() + " has no WeaponManager");
  InitializeWeaponAmmoArray();
  // 2. The rewards.
  numPowerUps = kPowerUpTypeCount;
  // 3. The game manager's parts and the label.
  if (engine::SceneObject* manager = gameManager.Get()) {
    spawnManager = manager->FindComponent<SpawnManager>();
    progression = manager->FindComponent<ProgressionManager>();
    wealthManager = manager->FindComponent<WealthManager>();
    m_playerAudio = manager->FindComponent<PlayerAudio>();
    if (spawnManager == nullptr)
      log.Error(where + "gameManager: " + manager->Path() + " has no SpawnManager");
    if (wealthManager == nullptr)
      log.Error(where + "gameManager: " + manager->Path() + " has no WealthManager");
  } else {
    log.Error(where + "gameManager: names no object; a shot box pays nothing and stays out of the pool");
  }
  if (engine::SceneObject* label = powerUpPopUp.Get()) {
    popUpText = label->FindComponentDownward<engine::Text>(true);
    if (popUpText == nullptr) log.Error(where + "powerUpPopUp: " + label->Path() + " has no Text");
  }
  // 4. The durations against the director's shortest wait.
  QualityCheck();
}

void PowerUpHitReg::InitializeWeaponAmmoArray() {
  weaponAmmos.clear();
  if (weaponManager == nullptr) return;
  weaponAmmos.reserve(weaponManager->weaponsInGame.size());
  for (const auto& gun : weaponManager->weaponsInGame) {
    engine::SceneObject* object = gun.Get();
    weaponAmmos.push_back(object != nullptr ? object->FindComponentDownward<Ammo>(true) : nullptr);
  }
}

void PowerUpHitReg::QualityCheck() {
  if (spawnManager == nullptr) return;
  if (specialWeaponDuration > spawnManager->powerUpMinWaitTime)
    engine::Log::Main().Warning("Variable spawnManager.powerUpWaitTime smaller than specialWeaponDuration");
  if (doublePointsDuration > spawnManager->powerUpMinWaitTime)
    engine::Log::Main().Warning("Variable spawnManager.powerUpWaitTime smaller than doubleKillDuration");
}

void PowerUpHitReg::OnActivate() {
  flightReturnDue = GetEngine().GameTime() + static_cast<double>(resetStateTime);
  CallLater("ResetPowerUpState", resetStateTime);
}

bool PowerUpHitReg::NoUnlockedAutoWeapons() const {
  return weaponManager == nullptr || weaponManager->UnlockedCount() < kAutoWeaponsUnlocked;
}

void PowerUpHitReg::RegisterHit(int /*weaponBodyDamage*/) {
  // A box already back in its pool takes no second hit (a blast lists its colliders once,
  // before the first hit deactivates anything).
  if (!Object().ActiveInHierarchy()) return;
  // 1. The reward.
  const int lowest = NoUnlockedAutoWeapons() ? 1 : 0;
  powerUp = static_cast<PowerUpType>(GetEngine().GetRandom().Range(lowest, numPowerUps));
  // 2. Its effect.
  switch (powerUp) {
    case PowerUpType::DoubleKill:
      if (wealthManager != nullptr) wealthManager->TemporaryDoublePoints(doublePointsDuration);
      break;
    case PowerUpType::SpecialWeapon:
      // Runs although the box is back in its pool by then.
      CallLater("EquipSpecialWeapon", kSpecialWeaponDelay);
      break;
    case PowerUpType::Ammo:
      GiveAmmo();
      break;
  }
  if (popUpText != nullptr) popUpText->SetText(LocalizedLabel(GetEngine(), powerUp));
  // 3. Back to the pool.
  ResetPowerUpState();
  // 4. The bonus, at face value also during double points.
  if (wealthManager != nullptr) {
    wealthManager->SetPlayerPoints(bonusPoints + wealthManager->PlayerPoints());
    wealthManager->ActivateVisualCue(bonusPoints);
  }
  // 5. and 6. The label and the sound.
  if (engine::SceneObject* label = powerUpPopUp.Get()) label->SetActive(true);
  if (m_playerAudio != nullptr) m_playerAudio->PlayPowerUpClip();
}

// Half a reserve for every unlocked gun (they unlock in list order, so they are the first
// ones). The counters of a regular gun in hand show the new reserve at once, and an empty one
// reloads, as the unlock button's refill does.
void PowerUpHitReg::GiveAmmo() {
  if (weaponManager == nullptr) return;
  const int unlocked = std::min(weaponManager->UnlockedCount(), static_cast<int>(weaponAmmos.size()));
  for (int i = 0; i < unlocked; ++i)
    if (Ammo* ammo = weaponAmmos[static_cast<size_t>(i)]) ammo->ReplenishAmmo(ammo->maxAmmoInGear / 2);
  const int inHand = weaponManager->weaponInHandsIdx;
  if (inHand < 0 || inHand >= unlocked) return;
  engine::SceneObject* regular = weaponManager->weaponsInGame[static_cast<size_t>(inHand)].Get();
  if (regular == nullptr || weaponManager->weaponInHands.Get() != regular)
    return;  // a special weapon is in hand
  if (Ammo* ammo = weaponAmmos[static_cast<size_t>(inHand)]) {
    ammo->UpdateAmmoUI();
    if (ammo->ammoInMag == 0) ammo->Interact();
  }
}

void PowerUpHitReg::ResetPowerUpState() {
  engine::SceneObject& box = Object();
  box.SetActive(false);
  if (spawnManager == nullptr) return;
  box.SetPosition(spawnManager->powerUpSpawnPoint);
  const engine::Handle<engine::SceneObject> self(&box);
  auto& onStage = spawnManager->onStagePowerUpList;
  if (auto found = std::find(onStage.begin(), onStage.end(), self); found != onStage.end())
    onStage.erase(found);
  auto& backStage = spawnManager->backStagePowerUpList;
  if (std::find(backStage.begin(), backStage.end(), self) == backStage.end()) backStage.push_back(self);
}

void PowerUpHitReg::FlightTimeOver() {
  // Scheduled for an earlier flight (one that a hit ended): the box may be flying again.
  if (GetEngine().GameTime() + 1e-9 < flightReturnDue) return;
  ResetPowerUpState();
}

void PowerUpHitReg::EquipSpecialWeapon() {
  if (weaponManager != nullptr) weaponManager->EquipSpecialWeapon(specialWeaponDuration);
}

}  // namespace game
