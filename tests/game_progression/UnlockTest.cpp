// Kill progression in the Garden: the unlock button fills tier by tier, a tap on the ready
// button unlocks and equips the next gun, and once all seven are unlocked it refills the
// reserves; special weapons block it for their duration.

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/l10n/LocalizedText.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/arsenal/Ammo.h"
#include "game/arsenal/WeaponManager.h"
#include "tests/game_progression/RunWorld.h"

namespace {

using run_test::kPlaceholder;
using run_test::kUnlock;
using run_test::RunWorld;

// Object names under the WeaponHolder. The last one, RPK_, is the gun in hand after the sixth use.
const std::string kGuns[] = {"Revolver_", "M1911_", "P90_", "MachineGun2_", "Deagle_", "Uzi_", "RPK_"};

// Reads the unlock button's state for the tests. Components are looked up anew on each call, so
// nothing is cached, but the view holds the world by reference and must not outlive it.
struct UnlockView {
  RunWorld& world;
  game::ProgressionManager& progression() const { return world.Progression(); }
  game::WeaponManager& guns() const { return *world.Get<game::WeaponManager>("Player"); }
  engine::Button& button() const { return *world.Get<engine::Button>(kUnlock); }
  // Ready takes three signs together: the button enabled, its animator enabled and the placeholder
  // hidden. A half-finished switch between filling and ready therefore counts as not ready.
  bool Ready() const {
    return button().Enabled() && world.Get<engine::Animator>(kUnlock)->Enabled() &&
           !world.Shown(kPlaceholder);
  }
  // Kills are reported one by one, as in play, so the progression gets to check the tier after
  // each of them.
  void Kills(int n) const {
    for (int i = 0; i < n; ++i) progression().IncrementKillCount();
  }
  float Fill() const { return world.Get<engine::Image>(kUnlock)->fillAmount; }
};

TEST(Unlocks, TheTierWalkUnlocksEveryGunInTurnThenRefillsTheReserves) {
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden());
  UnlockView view{world};
  EXPECT_FALSE(view.button().Enabled()) << "the button starts filling";
  EXPECT_EQ(view.Fill(), 0.0f);

  // Six uses are enough for seven guns because one is unlocked from the start.
  const int tiers[] = {5, 10, 15, 20, 25, 30};
  int total = 0;
  for (int use = 1; use <= 6; ++use) {
    SCOPED_TRACE("use " + std::to_string(use));
    const int tier = tiers[use - 1];
    // Stops one kill short to pin the exact threshold: for the tier of 5, four kills leave the
    // button filling and the fifth readies it.
    view.Kills(tier - 1);
    total += tier - 1;
    EXPECT_FALSE(view.Ready()) << "one kill short of the tier";
    view.Kills(1);
    ++total;
    EXPECT_TRUE(view.Ready());
    EXPECT_EQ(view.Fill(), 1.0f);
    // The scale has to have moved away from 1 before the tap, otherwise the later check that
    // disabling resets it would prove nothing.
    world.Frames(30);  // the ready animation swells the button
    EXPECT_NE(world.Find(kUnlock)->LocalScale().x, 1.0f);

    world.ClearSounds();
    world.Tap(kUnlock + "/Label");  // a release over the label inside the button counts
    EXPECT_EQ(world.Plays("Ui_ButtonUp"), 1u);
    // The count runs one ahead of the index: after the first use two guns are unlocked and the one
    // in hand has index 1.
    EXPECT_EQ(view.guns().UnlockedCount(), use + 1);
    EXPECT_EQ(view.guns().weaponInHandsIdx, use) << "the new gun goes straight into the hands";
    EXPECT_FALSE(view.button().Enabled());
    EXPECT_TRUE(world.Shown(kPlaceholder));
    EXPECT_EQ(view.Fill(), 0.0f);
    EXPECT_EQ(world.Find(kUnlock)->LocalScale().x, 1.0f) << "disabling resets the scale";
    EXPECT_EQ(view.progression().killCount, 0);
    world.Run(1);  // the equip animation
  }
  EXPECT_TRUE(view.progression().isDoneUnlockingWeapons);
  EXPECT_TRUE(world.Find("Player/Main Camera/WeaponHolder/RPK_")->ActiveSelf());
  for (const char* label : {"Canvas/UnlockButton/Label", "Canvas/UnlockPlaceholder/Label"})
    EXPECT_EQ(world.Get<engine::LocalizedText>(label)->ShownText(), "Replenish ammo") << label;

  // From now on every 30 kills make the button ready, and a use refills every reserve.
  for (const std::string& gun : kGuns)
    world.Get<game::Ammo>("Player/Main Camera/WeaponHolder/" + gun)->ammoInGear = 1;
  view.Kills(29);
  total += 29;
  EXPECT_FALSE(view.Ready());
  view.Kills(1);
  ++total;
  ASSERT_TRUE(view.Ready());
  world.Tap(kUnlock);
  // Each reserve was set to 1 before the kills, so a full one here comes from the refill.
  for (const std::string& gun : kGuns) {
    auto* ammo = world.Get<game::Ammo>("Player/Main Camera/WeaponHolder/" + gun);
    EXPECT_EQ(ammo->ammoInGear, ammo->maxAmmoInGear) << gun;
  }
  EXPECT_EQ(view.guns().UnlockedCount(), 7);
  // Uses reset killCount but not the total: 5 + 10 + 15 + 20 + 25 + 30 is 105, and the 30 kills of
  // the refill make 135.
  EXPECT_EQ(view.progression().totalKillCount, total);
}

TEST(Unlocks, TheFillRevealsTheLabelInStepAndKillsBeyondTheTierAreDiscardedByTheUse) {
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden());
  UnlockView view{world};
  const float width = view.progression().unlockTextWidth;
  ASSERT_GT(width, 0);
  view.Kills(3);
  // Three kills of the first tier's five fill 0.6 of the button, and the mask's right padding
  // hides the other 0.4 of the label's width.
  EXPECT_FLOAT_EQ(view.Fill(), 0.6f);
  EXPECT_FLOAT_EQ(world.Get<engine::RectMask>(kUnlock)->padding.right, 0.4f * width);
  EXPECT_EQ(world.Get<engine::RectMask>(kUnlock)->padding.left, 0.0f);

  // Seven kills in all against a tier of five: the fill stops at 1, and the use sets killCount to
  // 0 instead of carrying the two spare kills over. Only the total still knows of them.
  view.Kills(4);
  EXPECT_EQ(view.Fill(), 1.0f) << "seven kills of five fill no further";
  EXPECT_TRUE(view.Ready());
  world.Tap(kUnlock);
  EXPECT_EQ(view.progression().killCount, 0);
  EXPECT_EQ(view.progression().currentTier, 1);
  EXPECT_FLOAT_EQ(world.Get<engine::RectMask>(kUnlock)->padding.right, width) << "the label is hidden again";
  EXPECT_EQ(view.progression().totalKillCount, 7);
}

TEST(Unlocks, ASpecialWeaponBlocksTheButtonForItsDuration) {
  const struct {
    const char* name;
    int killsBefore;  // of the first tier of five
    int killsDuring;
    bool readyAfter;
  } cases[] = {
      {"ready when blocked: ready again once the block ends", 5, 0, true},
      {"the tier reached during the block: ready at its end", 3, 2, true},
      {"the tier not reached: filling again", 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunWorld world;
    ASSERT_TRUE(world.LoadGarden());
    UnlockView view{world};
    view.Kills(c.killsBefore);
    // Remembered because the cases differ: five kills have already hidden the placeholder, while
    // three or one leave it showing. The block must not change either state.
    const bool placeholderBefore = world.Shown(kPlaceholder);
    view.guns().EquipSpecialWeapon(5);  // blocks the button for the weapon's time
    EXPECT_TRUE(view.progression().btnBlocked);
    EXPECT_FALSE(view.button().Enabled());
    EXPECT_EQ(world.Find(kUnlock)->LocalScale().x, 1.0f);
    EXPECT_EQ(world.Shown(kPlaceholder), placeholderBefore) << "the placeholder keeps its visibility";
    // Kills still count while the button is blocked; only the enabling waits. In the second case 3
    // + 2 reaches the tier of five during the block, in the third 1 + 1 does not.
    view.Kills(c.killsDuring);
    EXPECT_FALSE(view.button().Enabled()) << "a kill during the block does not enable it";
    const int unlocked = view.guns().UnlockedCount();
    world.Tap(kUnlock);
    EXPECT_EQ(view.guns().UnlockedCount(), unlocked) << "a blocked button takes no press";
    // The two runs bracket the five seconds of the block: still on after 4.9, gone once 0.2 more
    // has passed.
    world.Run(4.9f);
    EXPECT_TRUE(view.progression().btnBlocked);
    world.Run(0.2f);
    EXPECT_FALSE(view.progression().btnBlocked);
    EXPECT_EQ(view.Ready(), c.readyAfter);
    EXPECT_EQ(view.progression().totalKillCount, c.killsBefore + c.killsDuring);
  }
}

TEST(Unlocks, TiersThatDoNotMatchTheGunsAreReportedAndTheRunGoesOn) {
  RunWorld world;
  // The capture has to exist before the Garden loads, since the mismatch is logged during loading
  // and is looked for right after it.
  engine::LogCapture log;
  ASSERT_TRUE(world.LoadGarden({"GameManager:ProgressionManager.killTiers=[2, 3]"}));
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error,
                   "killTiers.Length (2) does not match proper weaponManager.weaponsInGame.Length (7)"));
  UnlockView view{world};
  // Two kills reach the first tier of the shortened list, which shows that the mismatch is
  // reported without stopping the progression.
  view.Kills(2);
  ASSERT_TRUE(view.Ready());
  world.Tap(kUnlock);
  EXPECT_EQ(view.guns().UnlockedCount(), 2);
  EXPECT_TRUE(view.progression().isDoneUnlockingWeapons)
      << "with two tiers the first use already ends the unlocking";
  view.Kills(2);
  world.Tap(kUnlock);
  EXPECT_EQ(view.guns().UnlockedCount(), 2) << "the button now refills instead";
}

}  // namespace
