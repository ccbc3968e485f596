// The input scripts of content/scripts that shoot a power-up box in the Garden, played as the
// README runs them: the reward drawn, the label, the bonus on the counter, the box back in its
// pool, and what the reward left behind (the multiplier, the special weapon in hand, the
// reserves of the unlocked guns).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/TouchInput.h"
#include "engine/l10n/Localization.h"
#include "engine/ui/Graphics.h"
#include "game/arena/PowerUpHitReg.h"
#include "game/arena/SpawnManager.h"
#include "game/arsenal/Ammo.h"
#include "game/arsenal/WeaponManager.h"
#include "game/progression/WealthManager.h"
#include "tests/game_powerups/World.h"

namespace {

using engine::SceneObject;
using game::PowerUpType;
using powerup_test::kGuns;
using powerup_test::kHolder;
using powerup_test::World;

const std::string kPopUp = "Canvas/PowerUpPopUp";
const std::string kCounter = "Canvas/PointsCounter/Text";

// The README's values: no zombies in the way and the box's period fixed at 20 s.
const std::vector<std::string> kBoxSet = {"GameManager:SpawnManager.zombiesWaitTime=1000",
                                          "GameManager:SpawnManager.powerUpMinWaitTime=20",
                                          "GameManager:SpawnManager.powerUpMaxWaitTime=20"};
// Tiers of one kill, the first walkers at 8 s, the box at 19 s, and empty reserves for the
// M1911, the P90 and the first locked gun.
const std::vector<std::string> kAmmoSet = {
    "GameManager:ProgressionManager.killTiers=[1, 1, 15, 20, 25, 30, 35]",
    "GameManager:SpawnManager.zombiesWaitTime=8",
    "GameManager:SpawnManager.powerUpMinWaitTime=19",
    "GameManager:SpawnManager.powerUpMaxWaitTime=19",
    kHolder + "M1911_:Ammo.ammoInGear=0",
    kHolder + "P90_:Ammo.ammoInGear=0",
    kHolder + "MachineGun2_:Ammo.ammoInGear=0"};

struct Case {
  const char* name;
  const char* script;
  std::uint64_t seed;
  std::vector<std::string> set;
  float seconds;
  PowerUpType reward;
  const char* label;
  const char* counter;
  int pointsMult;
  const char* inHand;  // at the end
  int unlocked;
  std::vector<std::pair<const char*, int>> reserves;  // ammoInGear at the end
};

TEST(ScriptedBox, TheScriptsShootABoxAndTheRewardShowsAsTheReadmeSays) {
  const Case cases[] = {
      {"power_up_box, seed 1: the minigun",
       "power_up_box.json",
       1,
       kBoxSet,
       32,
       PowerUpType::SpecialWeapon,
       "Special Weapon!",
       "00000100",
       1,
       "Minigun",
       1,
       {}},
      {"power_up_box, seed 2: the rocket launcher",
       "power_up_box.json",
       2,
       kBoxSet,
       32,
       PowerUpType::SpecialWeapon,
       "Special Weapon!",
       "00000100",
       1,
       "RPG",
       1,
       {}},
      {"power_up_box, seed 3: double points",
       "power_up_box.json",
       3,
       kBoxSet,
       32,
       PowerUpType::DoubleKill,
       "Double Points!",
       "00000100",
       2,
       "Revolver_",
       1,
       {}},
      {"power_up_ammo, seed 1: ammunition for three guns",
       "power_up_ammo.json",
       1,
       kAmmoSet,
       34,
       PowerUpType::Ammo,
       "Ammo!",
       "00000120",
       1,
       "Revolver_",
       3,
       {{"Revolver_", 30}, {"M1911_", 30}, {"P90_", 100}, {"MachineGun2_", 0}, {"Deagle_", 136}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world(c.seed);
    ASSERT_TRUE(world.Load("TheGardenSceneV2", c.set));
    std::string error;
    ASSERT_TRUE(engine::LoadInputScript(std::string(BACKLINE_CONTENT_DIR) + "/scripts/" + c.script,
                                        world.host.Touch(), error))
        << error;
    game::SpawnManager& director = *world.Get<game::SpawnManager>("GameManager");
    game::WealthManager& ledger = *world.Get<game::WealthManager>("GameManager");
    game::WeaponManager& manager = *world.Manager();
    SceneObject& popUp = *world.Find(kPopUp);

    // Up to the hit: the box in flight and every gun's reserve on the frame before.
    SceneObject* flying = nullptr;
    std::vector<int> before(std::size(kGuns));
    const bool hit = world.RunUntil(
        [&] {
          if (popUp.ActiveSelf()) return true;
          if (!director.onStagePowerUpList.empty()) flying = director.onStagePowerUpList.back().Get();
          for (size_t i = 0; i < std::size(kGuns); ++i) before[i] = world.AmmoOf(kGuns[i])->ammoInGear;
          return false;
        },
        c.seconds);
    ASSERT_TRUE(hit) << "no box was shot";
    ASSERT_NE(flying, nullptr);
    auto* reg = flying->FindComponent<game::PowerUpHitReg>();
    EXPECT_EQ(reg->powerUp, c.reward);
    EXPECT_EQ(world.Get<engine::Text>(kPopUp)->GetText(), c.label);
    EXPECT_EQ(manager.UnlockedCount(), c.unlocked);
    if (c.reward == PowerUpType::Ammo) {
      // Half a reserve (rounded down, up to full) for every unlocked gun, nothing for the rest.
      for (size_t i = 0; i < std::size(kGuns); ++i) {
        SCOPED_TRACE(kGuns[i]);
        game::Ammo* ammo = world.AmmoOf(kGuns[i]);
        const int expected = static_cast<int>(i) < c.unlocked
                                 ? std::min(before[i] + ammo->maxAmmoInGear / 2, ammo->maxAmmoInGear)
                                 : before[i];
        EXPECT_EQ(ammo->ammoInGear, expected);
      }
    }

    // The end of the run, as the dump shows it.
    world.Run(c.seconds - static_cast<float>(world.Time()));
    EXPECT_FALSE(flying->ActiveSelf());
    EXPECT_EQ(std::count_if(director.backStagePowerUpList.begin(), director.backStagePowerUpList.end(),
                            [&](const auto& h) { return h.Get() == flying; }),
              1)
        << "back in the pool once";
    EXPECT_TRUE(director.onStagePowerUpList.empty());
    EXPECT_EQ(flying->Position(), director.powerUpSpawnPoint);
    EXPECT_EQ(reg->powerUp, c.reward);
    EXPECT_FALSE(popUp.ActiveSelf()) << "hidden after its two seconds";
    EXPECT_EQ(world.Get<engine::Text>(kPopUp)->GetText(), c.label);
    EXPECT_EQ(world.Get<engine::Text>(kCounter)->GetText(), c.counter);
    EXPECT_EQ(ledger.pointsMult, c.pointsMult);
    ASSERT_NE(manager.weaponInHands.Get(), nullptr);
    EXPECT_EQ(manager.weaponInHands.Get()->Name(), c.inHand);
    for (const auto& [gun, gear] : c.reserves) EXPECT_EQ(world.AmmoOf(gun)->ammoInGear, gear) << gun;
  }
}

TEST(ScriptedBox, TheLabelSpeaksThePlayersLanguage) {
  const struct {
    const char* locale;
    const char* label;
  } cases[] = {{"en", "Double Points!"}, {"fr", "Points doublés !"}, {"de", "Doppelte Punkte!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    World world(3);
    ASSERT_TRUE(world.Load("TheGardenSceneV2", kBoxSet));
    ASSERT_TRUE(world.engine().Service<engine::Localization>()->SetSelectedLocale(c.locale));
    std::string error;
    ASSERT_TRUE(engine::LoadInputScript(std::string(BACKLINE_CONTENT_DIR) + "/scripts/power_up_box.json",
                                        world.host.Touch(), error))
        << error;
    SceneObject& popUp = *world.Find(kPopUp);
    ASSERT_TRUE(world.RunUntil([&] { return popUp.ActiveSelf(); }, 32)) << "no box was shot";
    EXPECT_EQ(world.Get<engine::Text>(kPopUp)->GetText(), c.label);
  }
}

}  // namespace
