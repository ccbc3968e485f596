// The arena interface from the desktop's keys, and designer mistakes the arsenal reports
// instead of failing on.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/KeyActions.h"
#include "engine/scene/ContentLibrary.h"
#include "game/arsenal/GunIcons.h"
#include "game/progression/StatTracker.h"
#include "tests/game_arsenal/ArsenalWorld.h"

namespace {

using arsenal_test::ArsenalWorld;
using arsenal_test::kHolder;

// The game's table of keys, as the window reads it from the content folder.
bool GameKeys(engine::KeyActions& keys) {
  std::string error;
  // A failed read is recorded here with its error text and also returned, so that a caller's
  // ASSERT_TRUE can end the test before it uses the table.
  const bool read = engine::LoadKeyBindings(BACKLINE_CONTENT_DIR "/input/bindings.json", keys, error);
  EXPECT_TRUE(read) << error;
  return read;
}

TEST(GameKeys, TheBindingsFileDrivesTheActionsTheControlsRead) {
  const struct {
    const char* key;
    const char* action;
  } cases[] = {{"Space", "Fire"},      {"R", "Reload"},     {"Q", "PreviousWeapon"}, {"E", "NextWeapon"},
               {"Escape", "Settings"}, {"Left", "AimLeft"}, {"A", "AimLeft"},        {"Right", "AimRight"},
               {"D", "AimRight"},      {"Up", "AimUp"},     {"W", "AimUp"},          {"Down", "AimDown"},
               {"S", "AimDown"}};
  for (const auto& c : cases) {
    // A fresh table for each row: Left and A both drive AimLeft, so in a shared one the row for A
    // would pass on Left still being down.
    engine::KeyActions keys;
    ASSERT_TRUE(GameKeys(keys));
    keys.BeginFrame();
    EXPECT_TRUE(keys.KeyDown(c.key)) << c.key;
    EXPECT_TRUE(keys.Held(c.action)) << c.key;
    EXPECT_TRUE(keys.Pressed(c.action)) << c.key;
  }
  engine::KeyActions keys;
  ASSERT_TRUE(GameKeys(keys));
  // The loop has shown the 13 rows to be bound, so an equal count leaves no room for a fourteenth
  // binding. A key added to the file needs a row above.
  EXPECT_EQ(keys.Bindings().size(), std::size(cases)) << "no key bound that the controls do not read";
  EXPECT_FALSE(keys.KeyDown("F3")) << "the window's own key";
  EXPECT_EQ(keys.Hint(), "Arrows/WASD aim  Space fire  R reload  Q/E guns  Esc settings");
}

// One frame with a key going down or up, as the window delivers them.
void KeyFrame(ArsenalWorld& world, engine::KeyActions& keys, const char* key, bool down) {
  // The key event has to fall between BeginFrame and the world's frame, so that this one frame is
  // the one that reads it.
  keys.BeginFrame();
  if (down)
    keys.KeyDown(key);
  else
    keys.KeyUp(key);
  world.Frames(1);
}

TEST(ArsenalKeys, SpaceHoldsTheFireButtonRReloadsQAndECycle) {
  ArsenalWorld world;
  ASSERT_TRUE(world.LoadRange({.set = {kHolder + "P90_:Ammo.ammoInMag=20"}}));
  engine::KeyActions keys;
  ASSERT_TRUE(GameKeys(keys));
  world.engine().SetService<engine::KeyActions>(&keys);
  world.UnlockUpTo(3);
  game::Ammo* p90 = world.AmmoOf("P90_");

  KeyFrame(world, keys, "Space", true);
  // A new input frame without a key event: Space has not been let go, so the half second that
  // follows tests the hold and not the press.
  keys.BeginFrame();
  world.Run(0.5f);
  EXPECT_TRUE(world.Button()->isHoldingDownFireButton);
  EXPECT_LT(p90->ammoInMag, 20) << "held down, the P90 fires";
  KeyFrame(world, keys, "Space", false);
  EXPECT_FALSE(world.Button()->isHoldingDownFireButton);
  const int left = p90->ammoInMag;
  world.Run(0.5f);
  EXPECT_EQ(p90->ammoInMag, left);

  KeyFrame(world, keys, "R", true);
  KeyFrame(world, keys, "R", false);
  EXPECT_TRUE(p90->isReloading);

  struct Step {
    const char* key;
    int expect;
  };
  // The P90 is gun 2 of three unlocked, so the walk is E from 2 round to 0, E to 1, Q back to 0
  // and Q round to 2.
  for (const Step& s : {Step{"E", 0}, Step{"E", 1}, Step{"Q", 0}, Step{"Q", 2}}) {
    SCOPED_TRACE(s.key);
    ASSERT_TRUE(world.WaitUntilReady());
    KeyFrame(world, keys, s.key, true);
    KeyFrame(world, keys, s.key, false);
    EXPECT_EQ(world.Manager()->weaponInHandsIdx, s.expect);
  }
  // keys is declared after world and so is destroyed before it; clearing the service keeps the
  // engine from holding a pointer to a dead table while the world is torn down.
  world.engine().SetService<engine::KeyActions>(nullptr);
}

TEST(ArsenalInput, AGunWithoutAFireRateSaysSoAndNeverFires) {
  engine::LogCapture log;
  ArsenalWorld world;
  // A rate of 0 written as --set is refused at load; one set by code is reported and never fires.
  world.host.Content().AddSceneText("ArsenalRange", ArsenalWorld::RangeText({}));
  std::string error;
  EXPECT_FALSE(world.host.LoadScene("ArsenalRange", &error, [&](engine::Scene& built, std::string& err) {
    return engine::ApplyFieldOverrides(world.engine(), built, world.host.Content(),
                                       {kHolder + "Revolver_:Weapon.fireRateMinute=0"}, err);
  }));
  EXPECT_NE(error.find("Weapon.fireRateMinute: must be above 0, not 0"), std::string::npos) << error;
  // Written straight into the field, the 0 bypasses ApplyFieldOverrides and the load succeeds, so
  // the report has to be looked for in the log.
  ASSERT_TRUE(world.host.LoadScene("ArsenalRange", &error, [&](engine::Scene& built, std::string&) {
    built.FindByPath(kHolder + "Revolver_")->FindComponent<game::Weapon>()->fireRateMinute = 0;
    return true;
  })) << error;
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Revolver_: fireRateMinute must be above 0"));
  world.Run(1);
  world.Tap("Canvas/FireButton");
  EXPECT_EQ(world.Get<game::StatTracker>("GameManager")->totalShotsFired, 0);
  EXPECT_EQ(world.AmmoOf("Revolver_")->ammoInMag, 6);
}

TEST(ArsenalInput, MissingPiecesAreReportedAndNothingBreaks) {
  struct Case {
    const char* what;
    std::string set;
    const char* message;
    std::function<void(ArsenalWorld&)> poke;
  };
  // set takes a piece away and poke does what runs into the gap: with a single icon, at index 0,
  // unlocking the second gun asks for icon 1. The last case needs no action, so its poke is empty.
  const Case cases[] = {
      {"no special weapons", "Player:WeaponManager.specialWeaponsInGame=[]", "has no specialWeaponsInGame",
       [](ArsenalWorld& w) { w.Manager()->EquipSpecialWeapon(5); }},
      {"no icon for a gun", "Canvas/GunIcon:GunIcons.gunIcons=[\"icons/Revolver_\"]", "has no gun icon 1",
       [](ArsenalWorld& w) { w.UnlockUpTo(2); }},
      {"no guns at all", "Player:WeaponManager.weaponsInGame=[]", "has no weaponsInGame",
       [](ArsenalWorld&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opened before the world is built, so that errors logged while the range loads are caught
    // too.
    engine::LogCapture log;
    ArsenalWorld world;
    ASSERT_TRUE(world.LoadRange({.set = {c.set}}));
    c.poke(world);
    world.Tap("Canvas/FireButton");
    world.Run(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.message));
  }
}

}  // namespace
