// The power-up boxes: the draw of the reward and what each gives, the unmultiplied bonus,
// the flight and its return on time, the pool kept whole when a shot box's scheduled return
// still comes, the shared label, the special weapon's delay, the duration warnings, and the
// box reached by the gun's ray and the rocket's blast.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/Log.h"
#include "engine/effects/Material.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Graphics.h"
#include "game/arena/PowerUpEffect.h"
#include "game/arsenal/Ammo.h"
#include "game/arsenal/WeaponManager.h"
#include "tests/game_powerups/PowerUpRange.h"

namespace {

using engine::SceneObject;
using game::PowerUpType;
using powerup_test::BoxPath;
using powerup_test::CountIn;
using powerup_test::Director;
using powerup_test::HitOf;
using powerup_test::kGuns;
using powerup_test::kHolder;
using powerup_test::Ledger;
using powerup_test::LoadRange;
using powerup_test::PopUp;
using powerup_test::PopUpText;
using powerup_test::RangeOptions;
using powerup_test::World;

// Releases the next box and shoots it; the reward drawn.
PowerUpType ReleaseAndHit(World& world, int box = 1) {
  // No frame runs in this helper, so effects on a timer are still pending when it returns. The hit
  // sends the box back to the pool, which lets even a one-box pool release again straight away.
  Director(world).ReleasePowerUp();
  // The reference outlives the hit, because the box is deactivated and reused; powerUp is read
  // only after RegisterHit has drawn it.
  game::PowerUpHitReg& hit = HitOf(world, box);
  EXPECT_TRUE(hit.Object().ActiveSelf()) << "released";
  hit.RegisterHit(50);
  return hit.powerUp;
}

// Shoots released boxes until one gives `wanted` (a few tries at most: every reward has a
// chance of at least a third).
bool HitUntil(World& world, PowerUpType wanted) {
  // Tries that miss still pay out their own reward and bonus. At a chance of 1/3, fifty misses in
  // a row have a probability of (2/3)^50, under two in a billion. Ammo can only be drawn with at
  // least three guns unlocked.
  for (int i = 0; i < 50; ++i)
    if (ReleaseAndHit(world) == wanted) return true;
  return false;
}

TEST(PowerUpRewards, FewerThanThreeGunsNeverGiveAmmoAndThreeGiveEveryReward) {
  struct Case {
    int unlocked;
    bool ammo;
  };
  for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{7, true}}) {
    SCOPED_TRACE("guns unlocked: " + std::to_string(c.unlocked));
    World world;
    ASSERT_TRUE(LoadRange(world));
    world.UnlockUpTo(c.unlocked);
    std::array<int, 3> counts{};
    constexpr int kHits = 1000;
    for (int i = 0; i < kHits; ++i) ++counts[static_cast<size_t>(ReleaseAndHit(world))];
    const int kinds = c.ammo ? 3 : 2;
    const double share = static_cast<double>(kHits) / kinds;
    if (!c.ammo) {
      EXPECT_EQ(counts[0], 0) << "no Ammo";
    }
    // Slot 0 is Ammo and is skipped when withheld. With three rewards the share is 333.3 and the
    // tolerance 50, so 284 to 383 hits pass; with two it is 500 and 75, so 425 to 575 pass.
    for (size_t kind = c.ammo ? 0 : 1; kind < 3; ++kind) {
      EXPECT_NEAR(counts[kind], share, 0.15 * share) << "reward " << kind << " comes about 1/" << kinds;
    }
    EXPECT_EQ(HitOf(world).numPowerUps, 3);
  }
}

TEST(PowerUpRewards, AmmoRefillsHalfTheReserveOfEveryUnlockedGunAndNothingOfLockedOnes) {
  // The M1911's reserve of 25 halves to 12 (rounded down); a reserve near full stops at full.
  struct Case {
    const char* name;
    int gearBefore;
  };
  for (const Case c : {Case{"empty reserves", 0}, Case{"reserves nearly full", 1000}}) {
    SCOPED_TRACE(c.name);
    World world;
    ASSERT_TRUE(LoadRange(world, {.set = {"Player/Main Camera/WeaponHolder/M1911_:Ammo.maxAmmoInGear=25"}}));
    world.UnlockUpTo(4);
    std::array<int, 7> before{};
    for (size_t i = 0; i < std::size(kGuns); ++i) {
      game::Ammo* ammo = world.AmmoOf(kGuns[i]);
      // The cap at one below full leaves room for a single round: 1000 becomes 24 for the M1911,
      // and its refill of 12 is then cut off at 25. From 0 the same gun ends at 12.
      ammo->ammoInGear = std::min(c.gearBefore, ammo->maxAmmoInGear - 1);
      before[i] = ammo->ammoInGear;
    }
    // HitUntil stops at the first Ammo, so exactly one refill is measured. No frame runs
    // meanwhile, so a special weapon drawn on the way has not yet replaced the gun in hand.
    ASSERT_TRUE(HitUntil(world, PowerUpType::Ammo));
    EXPECT_EQ(PopUpText(world), "Ammo!");
    for (size_t i = 0; i < std::size(kGuns); ++i) {
      SCOPED_TRACE(kGuns[i]);
      game::Ammo* ammo = world.AmmoOf(kGuns[i]);
      const int expected =
          i < 4 ? std::min(before[i] + ammo->maxAmmoInGear / 2, ammo->maxAmmoInGear) : before[i];
      EXPECT_EQ(ammo->ammoInGear, expected);
    }
    // The gun in hand (the fourth) shows its new reserve at once.
    game::Ammo* inHand = world.AmmoOf(kGuns[3]);
    std::string shown;
    game::Ammo::CounterText(inHand->ammoInGear, shown);
    EXPECT_EQ(inHand->ammoInGearTxt.Get()->text, shown);
  }
}

// Starting from 30 points, a bonus of 75 must give 105; doubled, it would give 180. The reward is
// left to chance, so the checks on label and multiplier apply just when it is DoubleKill.
TEST(PowerUpRewards, TheBonusIsPaidAtFaceValueAlsoDuringDoublePoints) {
  for (const bool doublePoints : {false, true}) {
    SCOPED_TRACE(doublePoints ? "during double points" : "at the normal rate");
    World world;
    ASSERT_TRUE(LoadRange(world, {.set = {"PowerUps/PowerUp (1):PowerUpHitReg.bonusPoints=75"}}));
    game::WealthManager& ledger = Ledger(world);
    ledger.SetPlayerPoints(30);
    if (doublePoints) ledger.TemporaryDoublePoints(60);
    ASSERT_EQ(ledger.pointsMult, doublePoints ? 2 : 1);
    // A box that brings double points itself pays its bonus unmultiplied too.
    const PowerUpType reward = ReleaseAndHit(world);
    EXPECT_EQ(ledger.PlayerPoints(), 30 + 75) << "reward " << static_cast<int>(reward);
    if (reward == PowerUpType::DoubleKill) {
      EXPECT_EQ(PopUpText(world), "Double Points!");
      EXPECT_EQ(ledger.pointsMult, 2);
    }
    // The cue templates are looked up by amount, so a doubled bonus would stand under 150 instead.
    EXPECT_EQ(ledger.CueTemplates().count(75), 1u) << "the cue shows the bonus";
    EXPECT_EQ(world.Find("Canvas/PointsCueAnchor")->ChildCount(), 1u);
  }
}

TEST(PowerUpRewards, DoublePointsLastTheBoxsDuration) {
  World world;
  ASSERT_TRUE(LoadRange(world, {.set = {"PowerUps/PowerUp (1):PowerUpHitReg.doublePointsDuration=3"}}));
  ASSERT_TRUE(HitUntil(world, PowerUpType::DoubleKill));
  EXPECT_EQ(Ledger(world).pointsMult, 2);
  // The two runs bracket the 3 s duration: still doubled at 2.9 s, back to 1 at 3.1 s.
  world.Run(2.9f);
  EXPECT_EQ(Ledger(world).pointsMult, 2);
  world.Run(0.2f);
  EXPECT_EQ(Ledger(world).pointsMult, 1);
}

TEST(PowerUpRewards, TheSpecialWeaponComesATenthOfASecondAfterTheHit) {
  World world;
  ASSERT_TRUE(LoadRange(world, {.set = {"PowerUps/PowerUp (1):PowerUpHitReg.specialWeaponDuration=5"}}));
  world.Run(0.5f);
  game::WeaponManager* manager = world.Manager();
  SceneObject* revolver = world.Find(kHolder + "Revolver_");
  ASSERT_EQ(manager->weaponInHands.Get(), revolver);
  ASSERT_TRUE(HitUntil(world, PowerUpType::SpecialWeapon));
  EXPECT_EQ(PopUpText(world), "Special Weapon!");
  const double hit = world.Time();
  EXPECT_EQ(manager->weaponInHands.Get(), revolver) << "not at once";
  ASSERT_TRUE(world.RunUntil([&] { return manager->weaponInHands.Get() != revolver; }, 1));
  // The lower bound allows for rounding in the clock. The upper one adds one and a half frames at
  // 60 per second, 0.125 s in all, since the delayed call can only land on a frame.
  EXPECT_GE(world.Time() - hit, 0.1 - 1e-6);
  EXPECT_LT(world.Time() - hit, 0.1 + 1.5 / 60.0);
  EXPECT_FALSE(HitOf(world).Object().ActiveSelf()) << "the box went back at the hit; the call ran anyway";
  // Held for the box's duration.
  world.Run(4.8f);
  EXPECT_NE(manager->weaponInHands.Get(), revolver);
  // The hold counts from the swap: 4.8 s falls short of the 5 s, and 0.4 s more passes it at 5.2
  // s.
  world.Run(0.4f);
  EXPECT_EQ(manager->weaponInHands.Get(), revolver);
}

TEST(PowerUpFlight, ABoxDriftsAndSwaysThenReturnsOnTimeToTheSpawnPoint) {
  World world;
  ASSERT_TRUE(LoadRange(world, {.set = {"PowerUps/PowerUp (1):PowerUpHitReg.resetStateTime=5",
                                        "PowerUps/PowerUp (1):PowerUpMove.forwardSpeed=2",
                                        "PowerUps/PowerUp (1):PowerUpMove.waveHeight=1.5",
                                        "PowerUps/PowerUp (1):PowerUpMove.waveSpeed=3"}}));
  SceneObject& box = *world.Find(BoxPath(1));
  EXPECT_FALSE(box.ActiveSelf()) << "waits in the pool from scene start";
  world.Run(1);
  const engine::Vec3 start = box.Position();
  Director(world).ReleasePowerUp();
  const double released = world.Time();
  // Tracked on each frame of the flight, because the sway can no longer be read once the box is
  // back at its spawn point.
  float minX = start.x, maxX = start.x;
  ASSERT_TRUE(world.RunUntil(
      [&] {
        minX = std::min(minX, box.Position().x);
        maxX = std::max(maxX, box.Position().x);
        return !box.ActiveSelf();
      },
      6));
  EXPECT_NEAR(world.Time() - released, 5.0, 1.5 / 60.0) << "resetStateTime after the release";
  EXPECT_GE(minX, start.x - 0.01f) << "sways towards +x only";
  // A sideways speed of waveHeight x sin(waveSpeed x t) adds up to an offset between 0 and 2 x 1.5
  // / 3 = 1, first reached after about 1.05 s, well inside the 5 s flight.
  EXPECT_NEAR(maxX, start.x + 2 * 1.5f / 3, 0.05f) << "as far as 2 x waveHeight / waveSpeed";
  // The position has to be reset on return: 5 s at speed 2 would have left the box at z -2.
  EXPECT_EQ(box.Position(), engine::Vec3(0, 1.65f, 8)) << "back at the spawn point";
  EXPECT_EQ(CountIn(Director(world).backStagePowerUpList, &box), 1);
  EXPECT_EQ(CountIn(Director(world).onStagePowerUpList, &box), 0);
}

TEST(PowerUpFlight, AtTheHalfwayMarkTheBoxHasDriftedAtItsSpeed) {
  World world;
  ASSERT_TRUE(LoadRange(world, {.set = {"PowerUps/PowerUp (1):PowerUpMove.forwardSpeed=2"}}));
  world.Frames(1);
  SceneObject& box = *world.Find(BoxPath(1));
  Director(world).ReleasePowerUp();
  world.Run(3);
  // The drift runs along -z, so 8 - 6 = 2 is expected. One frame of it is 2 / 60 = 0.033, which
  // lets the run be a frame off.
  EXPECT_NEAR(box.Position().z, 8 - 2 * 3, 0.05f);
  EXPECT_NEAR(box.Position().y, 1.65f, 1e-4f);
}

// Every box in exactly one of the two lists, active exactly while on stage.
void ExpectPoolWhole(World& world, int boxes) {
  game::SpawnManager& director = Director(world);
  // The total alone is not enough, as a lost box and a doubled one would cancel out; the counts
  // per box below catch that and name the box.
  EXPECT_EQ(director.backStagePowerUpList.size() + director.onStagePowerUpList.size(),
            static_cast<size_t>(boxes));
  for (int i = 1; i <= boxes; ++i) {
    SceneObject* box = world.Find(BoxPath(i));
    const int back = CountIn(director.backStagePowerUpList, box);
    const int on = CountIn(director.onStagePowerUpList, box);
    EXPECT_EQ(back + on, 1) << BoxPath(i) << ": backstage " << back << ", on stage " << on;
    EXPECT_EQ(box->ActiveSelf(), on == 1) << BoxPath(i);
  }
}

// A hit ends a flight early, but the return scheduled at release still falls due. With flight 5 it
// comes 4 s after the shot, when the box is already backstage and could be listed twice. With
// flight 12, period 8 and a single box it comes 4 s into the next flight and could end that one
// early.
TEST(PowerUpPool, TheReturnScheduledAtReleaseNeitherDuplicatesAShotBoxNorCutsItsNextFlightShort) {
  struct Case {
    const char* name;
    int boxes;
    float flight;  // resetStateTime
    float period;  // the director's power-up period
  };
  const Case cases[] = {
      {"one box, flight shorter than the period", 1, 5, 8},
      {"one box, flight longer than the period", 1, 12, 8},
      {"three boxes, flight shorter than the period", 3, 5, 8},
      {"three boxes, flight longer than the period", 3, 12, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    RangeOptions options{.boxes = c.boxes, .minWait = c.period, .maxWait = c.period, .set = {}};
    for (int i = 1; i <= c.boxes; ++i)
      options.set.push_back(BoxPath(i) + ":PowerUpHitReg.resetStateTime=" + std::to_string(c.flight));
    ASSERT_TRUE(LoadRange(world, options));
    game::SpawnManager& director = Director(world);
    // Each released box is shot a second into its flight; the next release follows a period
    // after the last. Eight rounds of it, checking the pool all the way.
    for (int round = 0; round < 8; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      // The previous box was shot, so the stage is empty when a round starts and back() is the box
      // just released.
      ASSERT_TRUE(world.RunUntil([&] { return !director.onStagePowerUpList.empty(); }, c.period + 1));
      SceneObject* flying = director.onStagePowerUpList.back().Get();
      ExpectPoolWhole(world, c.boxes);
      world.Run(1);
      flying->FindComponent<game::PowerUpHitReg>()->RegisterHit(50);
      ExpectPoolWhole(world, c.boxes);
    }
    // A last box left alone flies its whole time, whatever returns fall due meanwhile.
    ASSERT_TRUE(world.RunUntil([&] { return !director.onStagePowerUpList.empty(); }, c.period + 1));
    SceneObject* last = director.onStagePowerUpList.back().Get();
    const double released = world.Time();
    // With one box, flight 12 and period 8, the return left over from the eighth round falls due 4
    // s into this flight, and the check on 12 s fails if it takes effect. With three boxes another
    // one may be released meanwhile, which the pool check allows.
    ASSERT_TRUE(world.RunUntil([&] { return !last->ActiveSelf(); }, c.flight + 1));
    EXPECT_NEAR(world.Time() - released, c.flight, 1.5 / 60.0);
    ExpectPoolWhole(world, c.boxes);
  }
}

TEST(PowerUpLabel, ASecondRewardReplacesTheTextAndTheLabelHidesOnItsFirstTime) {
  World world;
  ASSERT_TRUE(LoadRange(world));
  world.Run(0.5f);
  EXPECT_FALSE(PopUp(world).ActiveSelf());
  ReleaseAndHit(world);
  const double shown = world.Time();
  EXPECT_TRUE(PopUp(world).ActiveSelf());
  const std::string first = PopUpText(world);
  // Ammo is not drawn with fewer than three guns unlocked, so two texts remain.
  EXPECT_TRUE(first == "Double Points!" || first == "Special Weapon!") << first;
  // Halfway through, a second box: its text replaces the first.
  world.Run(powerup_test::kPopUpTime / 2);
  // The second draw can be the same reward, which would leave the same text; the marker makes the
  // rewrite visible either way.
  world.Get<engine::Text>("Canvas/PowerUpPopUp")->SetText("(stale)");
  ReleaseAndHit(world);
  EXPECT_NE(PopUpText(world), "(stale)");
  EXPECT_TRUE(PopUp(world).ActiveSelf());
  // The second hit must not restart the timer. Restarted, the label would hide 1 + 2 = 3 s after
  // it first showed instead of 2.
  ASSERT_TRUE(world.RunUntil([&] { return !PopUp(world).ActiveSelf(); }, powerup_test::kPopUpTime));
  EXPECT_NEAR(world.Time() - shown, powerup_test::kPopUpTime, 1.5 / 60.0)
      << "popUpTime after it was first shown";
}

TEST(PowerUpLabel, AHitPlaysThePowerUpSoundOnce) {
  World world;
  ASSERT_TRUE(LoadRange(world));
  world.Frames(1);
  // Drops the sounds of scene start, so that the count covers the hit alone.
  world.ClearSounds();
  ReleaseAndHit(world);
  world.Frames(1);
  EXPECT_EQ(world.Sounds(engine::AudioEventKind::OneShot, "Ui_PowerUp"), 1u);
}

TEST(PowerUpChecks, DurationsLongerThanTheShortestWaitWarnOncePerBox) {
  struct Case {
    float special, doublePoints;
    int specialWarnings, doubleWarnings;
  };
  // The director's shortest wait is 20 s.
  for (const Case c :
       {Case{10, 15, 0, 0}, Case{20, 20, 0, 0}, Case{25, 15, 2, 0}, Case{10, 21, 0, 2}, Case{30, 30, 2, 2}}) {
    SCOPED_TRACE("special " + std::to_string(c.special) + ", double " + std::to_string(c.doublePoints));
    World world;
    // Capturing starts before the load, so that warnings raised while the scene starts are
    // counted.
    engine::LogCapture log;
    // The two waits differ to show which one is compared: 25 s is below the longest wait of 30 but
    // above the shortest of 20, and warns. Exactly 20 does not. With two boxes, each expected
    // count is 0 or 2.
    RangeOptions options{.boxes = 2, .minWait = 20, .maxWait = 30, .set = {}};
    for (int i = 1; i <= 2; ++i) {
      options.set.push_back(BoxPath(i) + ":PowerUpHitReg.specialWeaponDuration=" + std::to_string(c.special));
      options.set.push_back(BoxPath(i) +
                            ":PowerUpHitReg.doublePointsDuration=" + std::to_string(c.doublePoints));
    }
    ASSERT_TRUE(LoadRange(world, options));
    world.Frames(1);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning,
                        "Variable spawnManager.powerUpWaitTime smaller than specialWeaponDuration"),
              c.specialWarnings);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning,
                        "Variable spawnManager.powerUpWaitTime smaller than doubleKillDuration"),
              c.doubleWarnings);
    EXPECT_FLOAT_EQ(HitOf(world).specialWeaponDuration, c.special) << "the durations stay as set";
  }
}

TEST(PowerUpChecks, ABoxWithoutItsReferencesNamesTheFieldAndDoesNotCrash) {
  World world;
  engine::LogCapture log;
  // Ground exists but has neither component, so the object is found and the lookup fails on the
  // component.
  ASSERT_TRUE(LoadRange(world, {.set = {"PowerUps/PowerUp (1):PowerUpHitReg.player=\"Ground\"",
                                        "PowerUps/PowerUp (1):PowerUpHitReg.powerUpPopUp=\"Ground\""}}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "PowerUps/PowerUp (1): PowerUpHitReg.player: Ground has no WeaponManager"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "PowerUps/PowerUp (1): PowerUpHitReg.powerUpPopUp: Ground has no Text"));
  // At the default bonus of 100, twenty hits must pay 2000 points even without the references. The
  // run at the end lets the delayed weapon calls fall due, which no hit does by itself.
  for (int i = 0; i < 20; ++i) ReleaseAndHit(world);
  EXPECT_EQ(Ledger(world).PlayerPoints(), 20 * 100);
  world.Run(1);
}

TEST(PowerUpLook, TheTopGlowsInAFlickerOfItsOwnAndTheMarkFollows) {
  World world;
  ASSERT_TRUE(LoadRange(world, {.boxes = 2, .minWait = 20, .maxWait = 20, .set = {}}));
  world.Frames(1);
  // No frame runs between the releases and the first checks, so materials and colours must already
  // be in place by then.
  Director(world).ReleasePowerUp();
  Director(world).ReleasePowerUp();
  auto* effect = world.Get<game::PowerUpEffect>(BoxPath(2));
  auto* other = world.Get<game::PowerUpEffect>(BoxPath(1));
  ASSERT_TRUE(effect->headMaterial);
  EXPECT_TRUE(effect->headMaterial->IsKeywordEnabled("_EMISSION"));
  EXPECT_TRUE(effect->boxMaterial->IsKeywordEnabled("_EMISSION"));
  EXPECT_NE(effect->headMaterial, other->headMaterial) << "a material of its own";
  const engine::Color first = effect->headMaterial->GetColor("_EmissionColor");
  EXPECT_EQ(first, effect->newColor);
  EXPECT_EQ(world.Get<engine::Text>(BoxPath(2) + "/Mark")->color, first);
  // 0.1 s lies within the 0.2 s hold; another 0.15 s makes 0.25 s, past the first change.
  world.Run(0.1f);
  EXPECT_EQ(effect->headMaterial->GetColor("_EmissionColor"), first) << "holds for 0.2 s";
  world.Run(0.15f);
  EXPECT_NE(effect->headMaterial->GetColor("_EmissionColor"), first);
  EXPECT_FLOAT_EQ(effect->newColor.a, 1);
}

TEST(PowerUpReach, TheGunsRayAndTheRocketsBlastBothShootABox) {
  for (const bool rocket : {false, true}) {
    SCOPED_TRACE(rocket ? "rocket" : "revolver");
    World world;
    // Box and aim are lined up: the box stands still at its spawn point and the crosshair sits at
    // its anchor. With the RPG as the only special weapon, the equip below is certain to give it.
    ASSERT_TRUE(
        LoadRange(world, {.set = {"PowerUps/PowerUp (1):PowerUpMove.forwardSpeed=0",
                                  "PowerUps/PowerUp (1):PowerUpMove.waveHeight=0",
                                  "Canvas/Crosshair:UiRect.anchoredPosition=[0, 0]",
                                  "Player:WeaponManager.specialWeaponsInGame=[\"" + kHolder + "RPG\"]"}}));
    world.Run(1);
    if (rocket) {
      world.Manager()->EquipSpecialWeapon(60);
      ASSERT_TRUE(world.WaitUntilReady());
    }
    Director(world).ReleasePowerUp();
    world.Frames(1);
    world.Tap("Canvas/FireButton", 1);
    // The points are the sign of the hit. Exactly 100 means the box paid once; a blast counted
    // twice in one frame would jump to 200. The 2 s leave the rocket time to arrive.
    ASSERT_TRUE(world.RunUntil([&] { return Ledger(world).PlayerPoints() == 100; }, 2));
    ExpectPoolWhole(world, 1);
    EXPECT_FALSE(world.Find(BoxPath(1))->ActiveSelf());
  }
}

}  // namespace
