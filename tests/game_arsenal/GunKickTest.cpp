// The gun kick: the go-to phase that keeps the crosshair travelling, the glide back to the
// return point, kicks stacking, the stopped clock, and what passes from the gun put away to
// the gun taken up (in list order), the kick in progress among it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "game/player/MoveCrosshair.h"
#include "tests/game_arsenal/ArsenalWorld.h"

namespace {

using arsenal_test::ArsenalWorld;
using arsenal_test::kHolder;

engine::Vec2 CrosshairAt(ArsenalWorld& world) {
  return world.Get<engine::UiRect>("Canvas/Crosshair")->anchoredPosition;
}

TEST(GunKick, GoesOutForTheKickTimeThenGlidesBackToTheReturnPoint) {
  ArsenalWorld world;
  ASSERT_TRUE(world.LoadRange());
  ASSERT_TRUE(world.WaitUntilReady());
  game::Weapon* revolver = world.Gun("Revolver_");
  const engine::Vec3 back = world.Get<game::MoveCrosshair>("Canvas/Crosshair")->returnPoint;
  ASSERT_FLOAT_EQ(revolver->gunKickTime, 60.0f / (120.0f * 4.0f));
  world.Tap("Canvas/FireButton", 1);
  const double shot = revolver->lastAttackTime;
  const float kickY = revolver->GunKickY;
  ASSERT_GT(kickY, 0);

  // Out: the crosshair climbs every frame of the go-to phase, past one kick's worth.
  std::vector<float> out{CrosshairAt(world).y};
  while (true) {
    world.Frames(1);
    if (revolver->goToLerpFraction >= 0.99f) break;
    out.push_back(CrosshairAt(world).y);
  }
  EXPECT_NEAR(world.Time() - shot, revolver->gunKickTime, 1.0 / 60.0)
      << "the go-to phase lasts the kick time";
  ASSERT_GE(out.size(), 3u);
  for (size_t i = 1; i < out.size(); ++i)
    EXPECT_GE(out[i], out[i - 1]) << "frame " << i << " of the go-to phase";
  EXPECT_GT(out.back() - back.y, kickY) << "each go-to frame adds a further share of the kick";

  // Back: down towards the return point until the kick time is used up, and left there.
  float previous = out.back();
  while (revolver->lastGunKickRecoverTime > 0) {
    EXPECT_LE(CrosshairAt(world).y, previous + 1e-4f);
    previous = CrosshairAt(world).y;
    world.Frames(1);
  }
  EXPECT_NEAR(world.Time() - shot, revolver->gunKickRecoverTime + revolver->gunKickTime, 1.5 / 60.0);
  EXPECT_NEAR(CrosshairAt(world).x, back.x, 0.05f);
  EXPECT_NEAR(CrosshairAt(world).y, back.y, 0.05f);
  const engine::Vec2 rest = CrosshairAt(world);
  world.Run(1);
  EXPECT_EQ(CrosshairAt(world), rest) << "idle: the crosshair stays where the last kick frame left it";
}

TEST(GunKick, ShotsDuringAKickStackTheirKicks) {
  ArsenalWorld world;
  ASSERT_TRUE(world.LoadRange());
  world.UnlockUpTo(3);
  game::Weapon* p90 = world.Gun("P90_");
  const engine::Vec3 back = world.Get<game::MoveCrosshair>("Canvas/Crosshair")->returnPoint;
  world.Press("Canvas/FireButton");
  world.RunUntil([&] { return p90->lastGunKickRecoverTime > 0; }, 1);
  EXPECT_FLOAT_EQ(p90->currentY, back.y + p90->GunKickY) << "the first shot starts from the return point";
  const int before = world.AmmoOf("P90_")->ammoInMag;
  // The frame before the second shot, and the frame of it.
  while (true) {
    const float y = p90->currentY;
    world.Frames(1);
    if (world.AmmoOf("P90_")->ammoInMag != before) {
      EXPECT_FLOAT_EQ(p90->currentY, y + p90->GunKickY) << "the second kick adds to the offset reached";
      EXPECT_GT(p90->currentY, back.y + p90->GunKickY);
      break;
    }
  }
  EXPECT_NEAR(p90->lastGunKickRecoverTime, p90->gunKickRecoverTime + p90->gunKickTime - 1.0f / 60.0f, 1e-4)
      << "and restarts the kick's timer";
}

TEST(GunKick, AStoppedClockStopsTheKickTimerAndTheFireInterval) {
  ArsenalWorld world;
  ASSERT_TRUE(world.LoadRange());
  ASSERT_TRUE(world.WaitUntilReady());
  game::Weapon* revolver = world.Gun("Revolver_");
  world.Tap("Canvas/FireButton", 1);
  const float left = revolver->lastGunKickRecoverTime;
  ASSERT_GT(left, 0);
  world.engine().SetTimeScale(0);
  world.Run(2);
  EXPECT_EQ(revolver->lastGunKickRecoverTime, left);
  world.Tap("Canvas/FireButton");
  EXPECT_EQ(world.AmmoOf("Revolver_")->ammoInMag, 5) << "no fire interval has passed";
}

// Three guns unlocked; gun `from` fires, then gun `to` is taken up.
struct HandOver {
  ArsenalWorld world;
  game::Weapon* from = nullptr;
  game::Weapon* to = nullptr;
  float residualBefore = 0;  // what the change before this one left behind

  bool Run(int fromIndex, int toIndex) {
    if (!world.LoadRange({.set = {"Player:WeaponManager.weaponsInGame=[\"" + kHolder + "Revolver_\", \"" +
                                  kHolder + "M1911_\", \"" + kHolder + "Deagle_\"]"}}))
      return false;
    world.UnlockUpTo(3);
    world.Manager()->ChangeWeaponInHands(fromIndex);
    world.WaitUntilReady();
    const char* names[] = {"Revolver_", "M1911_", "Deagle_"};
    from = world.Gun(names[fromIndex]);
    to = world.Gun(names[toIndex]);
    residualBefore = world.Manager()->residualLastAttackTime;
    world.Tap("Canvas/FireButton", 1);
    world.Manager()->ChangeWeaponInHands(toIndex);
    return true;
  }
};

TEST(HandOver, AGunLaterInTheListTakesTheLastShotAndTheKickOfTheGunPutAway) {
  HandOver h;
  ASSERT_TRUE(h.Run(0, 2));
  EXPECT_EQ(h.to->lastAttackTime, h.from->lastAttackTime);
  EXPECT_EQ(h.to->lastGunKickRecoverTime, h.from->lastGunKickRecoverTime);
  EXPECT_GT(h.to->lastGunKickRecoverTime, 0) << "the kick goes on on the new gun";
  // ... and the new gun glides its own offsets back, from where the crosshair stands.
  const engine::Vec2 at = CrosshairAt(h.world);
  h.world.Frames(1);
  EXPECT_LT(std::abs(CrosshairAt(h.world).y - at.y), 10.0f) << "no jump";
  h.world.Run(1);
  EXPECT_NEAR(CrosshairAt(h.world).y, h.world.Get<game::MoveCrosshair>("Canvas/Crosshair")->returnPoint.y,
              0.05f);
}

// The revolver in hand, the M1911, the Deagle and the launcher to change to (each regular gun
// has been in hand once, none has fired), and the revolver's kick under way: on its way out,
// or a few frames on its way back. The launcher's own kick goes out for twice as long as the
// revolver's, about twice as far, and comes back more slowly.
struct RevolverKick {
  ArsenalWorld world;
  game::Weapon* revolver = nullptr;
  engine::Vec3 back{};

  bool Start(bool onTheWayBack) {
    if (!world.LoadRange({.set = {"Player:WeaponManager.weaponsInGame=[\"" + kHolder + "Revolver_\", \"" +
                                      kHolder + "M1911_\", \"" + kHolder + "Deagle_\"]",
                                  "Player:WeaponManager.specialWeaponsInGame=[\"" + kHolder + "RPG\"]"}}))
      return false;
    world.UnlockUpTo(3);
    world.Manager()->ChangeWeaponInHands(0);
    if (!world.WaitUntilReady()) return false;
    revolver = world.Gun("Revolver_");
    back = world.Get<game::MoveCrosshair>("Canvas/Crosshair")->returnPoint;
    world.Tap("Canvas/FireButton", 1);
    if (!onTheWayBack) return revolver->goToLerpFraction < 0.99f;
    if (!world.RunUntil([&] { return revolver->goToLerpFraction >= 0.99f; }, 1)) return false;
    world.Frames(3);
    return true;
  }
  float Away() { return std::hypot(CrosshairAt(world).x - back.x, CrosshairAt(world).y - back.y); }

  // Frame by frame until the kick in hand is over: the crosshair's positions and the longest
  // step between two of them.
  std::vector<engine::Vec2> Follow(game::Weapon* inHand, float& longestStep) {
    std::vector<engine::Vec2> path;
    float last = Away();
    longestStep = 0;
    while (inHand->lastGunKickRecoverTime > 0 && path.size() < 60) {
      world.Frames(1);
      path.push_back(CrosshairAt(world));
      longestStep = std::max(longestStep, std::abs(Away() - last));
      last = Away();
    }
    return path;
  }
};

struct HandOverCase {
  const char* how;
  const char* to;
  bool onTheWayBack;
  std::function<void(ArsenalWorld&)> change;
};

TEST(HandOver, AKickHandedOverGoesOnAsIfTheGunHadStayedInHand) {
  const HandOverCase cases[] = {
      {"the cycle button", "M1911_", true,
       [](ArsenalWorld& w) { w.Get<engine::Button>("Canvas/CycleRightButton")->Click(); }},
      {"the weapon manager", "Deagle_", true, [](ArsenalWorld& w) { w.Manager()->ChangeWeaponInHands(2); }},
      {"a special weapon", "RPG", true, [](ArsenalWorld& w) { w.Manager()->EquipSpecialWeapon(60); }},
      {"a special weapon, on the way out", "RPG", false,
       [](ArsenalWorld& w) { w.Manager()->EquipSpecialWeapon(60); }},
  };
  for (const HandOverCase& c : cases) {
    SCOPED_TRACE(std::string("by ") + c.how + ", to " + c.to);
    // The crosshair's path with the revolver kept in hand.
    RevolverKick kept;
    ASSERT_TRUE(kept.Start(c.onTheWayBack));
    float keptLongestStep = 0;
    const std::vector<engine::Vec2> path = kept.Follow(kept.revolver, keptLongestStep);
    ASSERT_GE(path.size(), 10u);

    RevolverKick h;
    ASSERT_TRUE(h.Start(c.onTheWayBack));
    ASSERT_GT(h.Away(), 20.0f) << "well out";
    c.change(h.world);
    game::Weapon* to = h.world.Gun(c.to);
    ASSERT_TRUE(to->Object().ActiveSelf());
    ASSERT_GT(to->lastGunKickRecoverTime, 0) << "the kick goes on on the new gun";
    float longestStep = 0;
    const std::vector<engine::Vec2> handed = h.Follow(to, longestStep);

    EXPECT_LE(longestStep, keptLongestStep + 1e-3f) << "no frame leaps further than the revolver's own kick";
    EXPECT_EQ(handed.size(), path.size()) << "over when the revolver's would have been";
    for (size_t i = 0; i < std::min(handed.size(), path.size()); ++i)
      if (std::abs(handed[i].x - path[i].x) > 1e-3f || std::abs(handed[i].y - path[i].y) > 1e-3f) {
        ADD_FAILURE() << "frame " << i + 1 << " after the change: the crosshair is at (" << handed[i].x
                      << ", " << handed[i].y << "), not (" << path[i].x << ", " << path[i].y << ")";
        break;
      }
    EXPECT_NEAR(CrosshairAt(h.world).x, h.back.x, 0.05f);
    EXPECT_NEAR(CrosshairAt(h.world).y, h.back.y, 0.05f);
  }
}

TEST(HandOver, AGunEarlierInTheListReadsWhatTheChangeBeforeLeft) {
  HandOver h;
  ASSERT_TRUE(h.Run(2, 0));
  EXPECT_EQ(h.to->lastAttackTime, h.residualBefore) << "taken up before the gun in hand was put away";
  EXPECT_NE(h.to->lastAttackTime, h.from->lastAttackTime);
  EXPECT_EQ(h.world.Manager()->residualLastAttackTime, h.from->lastAttackTime) << "left for the next change";
}

TEST(HandOver, TheNewGunsFirstShotWaitsForItsOwnIntervalFromTheLastShot) {
  ArsenalWorld world;
  // The P90 made slow (one shot in two seconds), so that its interval outlasts its equip.
  ASSERT_TRUE(world.LoadRange({.set = {kHolder + "P90_:Weapon.fireRateMinute=30"}}));
  ASSERT_TRUE(world.WaitUntilReady());
  world.Tap("Canvas/FireButton", 1);
  const double revolverShot = world.Gun("Revolver_")->lastAttackTime;
  world.UnlockUpTo(3);
  world.Press("Canvas/FireButton");
  game::Weapon* p90 = world.Gun("P90_");
  ASSERT_TRUE(world.RunUntil([&] { return world.AmmoOf("P90_")->ammoInMag < 50; }, 4));
  EXPECT_GE(p90->lastAttackTime - revolverShot, 2.0 - 1e-4);
  EXPECT_LT(p90->lastAttackTime - revolverShot, 2.0 + 1.5 / 60.0);
}

}  // namespace
