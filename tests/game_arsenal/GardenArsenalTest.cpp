// The arsenal in the Garden arena as the game ships it: the seven guns in WeaponName order
// below the player's camera, the special weapons and the arena interface; input scripts that
// kill a zombie through the fire button and cycle the guns through their buttons.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/arsenal/GunIcons.h"
#include "game/arsenal/RPGWeapon.h"
#include "game/arsenal/Rocket.h"
#include "game/player/MoveCrosshair.h"
#include "game/progression/ProgressionManager.h"
#include "game/progression/StatTracker.h"
#include "game/progression/WealthManager.h"
#include "game/shared/Enums.h"
#include "tests/game_arsenal/ArsenalWorld.h"

namespace {

using arsenal_test::ArsenalWorld;
using arsenal_test::kHolder;

const std::string kGarden = "TheGardenSceneV2";

// Hands an input script to the world's touch input; the frames run afterwards play it. The load
// error goes into the test output here, and the result lets the caller stop with ASSERT_TRUE.
bool PlayScript(ArsenalWorld& world, const std::string& file) {
  std::string error;
  const bool loaded =
      engine::LoadInputScript(BACKLINE_TEST_DATA_DIR "/arsenal/" + file, world.host.Touch(), error);
  EXPECT_TRUE(loaded) << error;
  return loaded;
}

TEST(GardenArsenal, IsLaidOutAsThePartsNeedIt) {
  // Created before the world so that errors logged during the load are caught.
  engine::LogCapture log;
  ArsenalWorld world;
  ASSERT_TRUE(world.Load(kGarden));
  EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0) << "the scene loads without errors";
  game::WeaponManager* manager = world.Manager();
  ASSERT_EQ(manager->weaponsInGame.size(), 7u);
  EXPECT_EQ(manager->weaponsInGame.size(),
            world.Get<game::ProgressionManager>("GameManager")->killTiers.size())
      << "one kill tier per gun";

  bool semi = false, full = false;
  // These hold the figures of the gun before; starting at 0 lets the first gun pass with any
  // positive value.
  float killsPerSecond = 0, damageCarried = 0;
  for (int i = 0; i < 7; ++i) {
    engine::SceneObject* gun = manager->weaponsInGame[static_cast<size_t>(i)].Get();
    ASSERT_NE(gun, nullptr);
    SCOPED_TRACE(gun->Path());
    // The list index doubles as the enum value, so reordering or inserting guns in the scene has
    // to go with a change to the enum.
    EXPECT_EQ(gun->Name(), game::NameOf(static_cast<game::WeaponName>(i))) << "in WeaponName order";
    EXPECT_EQ(gun->Parent()->Path(), "Player/Main Camera/WeaponHolder");
    auto* weapon = gun->FindComponent<game::Weapon>();
    auto* ammo = gun->FindComponent<game::Ammo>();
    auto* audio = gun->FindComponent<game::GunAudio>();
    auto* anim = gun->FindComponent<engine::Animator>();
    ASSERT_TRUE(weapon && ammo && audio && anim);
    EXPECT_EQ(audio->reloadClips.size(), 4u);
    EXPECT_TRUE(audio->equipClip && audio->emptyGunClip && !audio->fireClips.empty());
    ASSERT_TRUE(anim->HasController());
    for (const char* trigger : {"Attack", "Reload", "Equip"})
      EXPECT_GE(anim->Controller()->FindParameter(trigger), 0) << trigger;
    EXPECT_FALSE(weapon->MuzzleFlashes().empty());
    semi = semi || weapon->weaponFireType == game::WeaponFireType::SemiAuto;
    full = full || weapon->weaponFireType == game::WeaponFireType::FullAuto;
    // Each new gun is a step up: it kills faster, and carries more damage in its rounds.
    const float shotsPerKill = std::ceil(100.0f / static_cast<float>(weapon->baseDamage));
    // Shots per second over whole shots per kill, against 100 hit points. The rounding up matters:
    // 30 damage needs 4 shots, not 3.33, so 600 rounds a minute make 10 / 4 = 2.5 kills a second.
    const float kills = weapon->fireRateMinute / 60.0f / shotsPerKill;
    // Counts the capacities and not the rounds now loaded: 6 + 36 rounds at 50 damage would carry
    // 2100.
    const float carried = static_cast<float>((ammo->maxAmmoInMag + ammo->maxAmmoInGear) * weapon->baseDamage);
    EXPECT_GT(kills, killsPerSecond);
    EXPECT_GT(carried, damageCarried);
    killsPerSecond = kills;
    damageCarried = carried;
  }
  EXPECT_TRUE(semi && full);

  ASSERT_EQ(manager->specialWeaponsInGame.size(), 2u);
  auto* launcher = manager->specialWeaponsInGame[0].Get()->FindComponent<game::RPGWeapon>();
  ASSERT_NE(launcher, nullptr);
  EXPECT_TRUE(launcher->ammoTemplate);
  EXPECT_NE(manager->specialWeaponsInGame[1].Get()->FindComponent<game::Weapon>(), nullptr);

  engine::SceneObject* fire = world.Find("Canvas/FireButton");
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->Tag(), "FireButton");
  EXPECT_NE(fire->FindComponent<game::FireButton>(), nullptr);
  for (const char* button : {"Canvas/ReloadButton", "Canvas/CycleLeftButton", "Canvas/CycleRightButton"})
    EXPECT_NE(world.Get<engine::Button>(button), nullptr) << button;
  EXPECT_NE(world.Get<game::MoveCrosshair>("Canvas/Crosshair"), nullptr);
  EXPECT_NE(world.Get<game::GunIcons>("Canvas/GunIcon"), nullptr);
  EXPECT_NE(world.Get<game::StatTracker>("GameManager"), nullptr);
}

TEST(GardenArsenal, HoldingTheFireButtonOnTheZombiesKillsOneAndPaysItsBounty) {
  ArsenalWorld world;
  ASSERT_TRUE(world.Load(kGarden));
  ASSERT_TRUE(PlayScript(world, "fire_at_zombie.json"));
  auto* progression = world.Get<game::ProgressionManager>("GameManager");
  ASSERT_TRUE(world.RunUntil([&] { return progression->totalKillCount > 0; }, 22)) << "no zombie was killed";
  game::Ammo* revolver = world.AmmoOf("Revolver_");
  // The hold goes on after the kill (the aim assist may make it an early one) until the
  // magazine runs dry and a reload draws on the reserve.
  EXPECT_TRUE(world.RunUntil([&] { return revolver->ammoInGear < revolver->maxAmmoInGear; }, 22));
  world.Run(0.1f);
  const int shots = world.Get<game::StatTracker>("GameManager")->totalShotsFired;
  EXPECT_GT(shots, 0);
  // A reload moves rounds from the reserve to the magazine and loses none, so the total falls by
  // one per shot. From a full 6 + 36, six shots and a reload leave 6 + 30, which is 42 - 6. The
  // sum holds while the revolver is the one gun fired, as the shot count is not kept per gun.
  EXPECT_EQ(revolver->maxAmmoInMag + revolver->maxAmmoInGear - shots,
            revolver->ammoInMag + revolver->ammoInGear)
      << "every shot spent a round";
  EXPECT_LT(revolver->ammoInGear, revolver->maxAmmoInGear) << "a reload drew on the reserve";
  // The product allows for more than one kill, as the hold goes on after the first.
  EXPECT_EQ(world.Get<game::WealthManager>("GameManager")->PlayerPoints(), 10 * progression->totalKillCount)
      << "each kill paid its bounty";
}

TEST(GardenArsenal, TheCycleButtonsPutTheRightGunInHand) {
  ArsenalWorld world;
  ASSERT_TRUE(world.Load(kGarden));
  world.UnlockUpTo(3);  // as the unlock button does, three times
  // UnlockUpTo leaves the third gun in hand; the expected order starts from the first.
  world.Manager()->ChangeWeaponInHands(0);
  ASSERT_TRUE(world.WaitUntilReady());
  ASSERT_TRUE(PlayScript(world, "cycle_guns.json"));
  // With guns 0 to 2 unlocked, the hand goes to 1, to 2, round to 0, then the other way to 2 and
  // 1. The wrap comes after the third gun although the scene lists seven, so cycling stays among
  // the unlocked ones.
  const char* expected[] = {"M1911_", "P90_", "Revolver_", "P90_", "M1911_"};
  // The offset puts the checks at 1.5 seconds, 2.5 seconds and so on, so a gun change has time to
  // settle before it is read.
  world.Run(0.5f);  // half-way between two taps
  for (int tap = 0; tap < 5; ++tap) {
    world.Run(1);
    SCOPED_TRACE("after tap " + std::to_string(tap + 1));
    EXPECT_EQ(world.Manager()->weaponInHands->Name(), expected[tap]);
    EXPECT_TRUE(world.Find(kHolder + expected[tap])->ActiveSelf());
    EXPECT_EQ(world.Get<engine::Image>("Canvas/GunIcon")->sprite, std::string("icons/") + expected[tap]);
  }
}

TEST(GardenArsenal, TheReloadScriptEmptiesReloadsAndTopsUp) {
  ArsenalWorld world;
  ASSERT_TRUE(world.Load(kGarden));
  ASSERT_TRUE(PlayScript(world, "reload.json"));
  game::Ammo* revolver = world.AmmoOf("Revolver_");
  // The checkpoints are tied to the script's timing and to the length of the reload animation. At
  // 4.2 seconds the magazine is dry and its reload is running; at 7.0 seconds it has taken 6 of
  // the 36 rounds in reserve; at 11.0 seconds the single round fired since has been replaced,
  // which leaves 29.
  world.Run(4.2f);
  EXPECT_EQ(revolver->ammoInMag, 0);
  EXPECT_TRUE(revolver->isReloading);
  world.Run(2.8f);
  EXPECT_EQ(revolver->ammoInMag, 6);
  EXPECT_EQ(revolver->ammoInGear, 30);
  world.Run(4);
  EXPECT_EQ(revolver->ammoInMag, 6);
  EXPECT_EQ(revolver->ammoInGear, 29) << "one round fired, one topped up";
}

}  // namespace
