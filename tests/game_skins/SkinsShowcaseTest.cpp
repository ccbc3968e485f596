// The showcase manager and the skin buttons on the small skins scene of SkinsWorld: the first
// display from the stored equipped keys, choosing skins (owned, locked, missing and broken
// keys), the lock images and the equipped tints, save and reset, the saved notice, the random
// unlock and the full-unlock pop-up, the pop-up's text, and the button back to the menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Graphics.h"
#include "game/settings/PrefKeys.h"
#include "game/skins/SkinsButtons.h"
#include "game/skins/UnlockPopUpRef.h"
#include "tests/game_skins/SkinsWorld.h"

namespace {

using game::SkinType;
using game::VarType;
using game::WeaponName;
using skins_test::SkinsWorld;

// The enum names carry a trailing underscore, which joins the parts of a key: Deagle_ and Skin2_
// give "Deagle_Skin2_Owned".
const std::string& Owned(WeaponName gun, SkinType skin) {
  return game::SkinKey(gun, skin, VarType::Owned);
}
const std::string& Equipped(WeaponName gun, SkinType skin) {
  return game::SkinKey(gun, skin, VarType::Equipped);
}

// The order matters beyond the loops: AllOwned() lays out its pairs by it, and tests below change
// single pairs by index.
constexpr WeaponName kGuns[] = {WeaponName::Revolver_,    WeaponName::M1911_,  WeaponName::P90_,
                                WeaponName::MachineGun2_, WeaponName::Deagle_, WeaponName::Uzi_,
                                WeaponName::RPK_};
constexpr SkinType kSkins[] = {SkinType::Default_, SkinType::Skin1_, SkinType::Skin2_};

// Every renderer of the gun wears the skin's material, but the sight tagged "NoReSkin".
std::vector<std::string> Dressed(WeaponName gun, SkinType skin) {
  // The result is compared whole with MaterialsOf, so both the number of renderers and their order
  // count: two in the skin's material, then the sight.
  const std::string m = skins_test::MaterialName(gun, skin);
  return {m, m, "Sight"};
}

// Gives 14 pairs, two per gun in the order of kGuns, so a skin sits at 2 * gun position, plus 1
// for Skin2. Deagle is at position 4, so its Skin2 is at 4 * 2 + 1 = 9. Default skins are absent,
// as they have no owned key.
std::vector<std::pair<std::string, int>> AllOwned() {
  std::vector<std::pair<std::string, int>> stored;
  for (WeaponName gun : kGuns)
    for (SkinType skin : {SkinType::Skin1_, SkinType::Skin2_}) stored.emplace_back(Owned(gun, skin), 1);
  return stored;
}

// The first display follows the equipped keys alone: an owned key at 0 does not keep Skin2 from
// being shown, nor does it bring up the locked look. With two skins equipped the later one wins,
// and with none at 1, or only a broken value, the default is shown.
TEST(SkinsShowcase, TheSceneOpensOnTheRevolverInItsLastEquippedSkinNeverLocked) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> stored;
    SkinType shown;
    const char* warning;  // a fragment of the one warning expected, or nullptr
  };
  const std::vector<Case> cases = {
      {"an empty store", {}, SkinType::Default_, nullptr},
      {"Skin2 equipped though not owned",
       {{Equipped(WeaponName::Revolver_, SkinType::Skin2_), 1},
        {Owned(WeaponName::Revolver_, SkinType::Skin2_), 0}},
       SkinType::Skin2_,
       nullptr},
      {"Skin1 and Skin2 both equipped",
       {{Equipped(WeaponName::Revolver_, SkinType::Skin1_), 1},
        {Equipped(WeaponName::Revolver_, SkinType::Skin2_), 1}},
       SkinType::Skin2_,
       nullptr},
      {"no key at 1 (the default saved as 0)",
       {{Equipped(WeaponName::Revolver_, SkinType::Default_), 0}},
       SkinType::Default_,
       nullptr},
      {"a broken Skin1 key",
       {{Equipped(WeaponName::Revolver_, SkinType::Skin1_), 5}},
       SkinType::Default_,
       "\"Revolver_Skin1_Equipped\" holds 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkinsWorld world;
    engine::LogCapture log;
    ASSERT_TRUE(world.LoadSkins(c.stored));
    world.Frames(1);
    EXPECT_EQ(world.Display().displayedWeapon, WeaponName::Revolver_);
    EXPECT_EQ(world.Display().displayedSkin, c.shown);
    EXPECT_EQ(world.ShownGuns(), std::vector<WeaponName>{WeaponName::Revolver_});
    EXPECT_EQ(world.MaterialsOf(WeaponName::Revolver_), Dressed(WeaponName::Revolver_, c.shown));
    EXPECT_FALSE(world.LockedLook());
    // Every gun's default button stored its equipped key when missing, and only those.
    for (WeaponName gun : kGuns) {
      // Looks for the key's presence, not its value: in the case that stores the revolver's
      // default as 0 the key counts as present, so it is not expected to turn into 1.
      const bool had = std::any_of(c.stored.begin(), c.stored.end(), [&](const auto& kv) {
        return kv.first == Equipped(gun, SkinType::Default_);
      });
      if (!had) {
        EXPECT_EQ(world.Stored(Equipped(gun, SkinType::Default_)), 1) << game::NameOf(gun);
      }
      // Default skins are free to use, and loading must not create an owned key for them.
      EXPECT_FALSE(world.Has(Owned(gun, SkinType::Default_)));
    }
    // The equipped keys written during scene start have to be saved by then too, not just set in
    // memory.
    EXPECT_FALSE(world.Prefs().HasUnsavedChanges());
    if (c.warning != nullptr) {
      // At least one, not exactly one, as the same broken key may be reported more than once. The
      // cases without a fragment allow no warning at all.
      EXPECT_GE(log.Count(engine::LogLevel::Warning, c.warning), 1);
    } else {
      EXPECT_EQ(log.Count(engine::LogLevel::Warning, ""), 0);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0);
  }
}

// A skin button shows its gun alone in its skin, locked unless the skin is default or owned.
TEST(SkinsShowcase, ASkinButtonShowsItsGunInItsSkinLockedUnlessDefaultOrOwned) {
  struct Case {
    const char* name;
    WeaponName gun;
    SkinType skin;
    std::vector<std::pair<std::string, int>> stored;
    bool locked;
    // Empty means that the key must not exist afterwards, which differs from 0, a key that exists
    // and says locked. A broken value such as -3 counts as locked but is left in the store
    // unrepaired.
    std::optional<int> ownedAfter;  // the owned key afterwards
  };
  const std::vector<Case> cases = {
      {"a default skin", WeaponName::Deagle_, SkinType::Default_, {}, false, std::nullopt},
      {"a skin never seen: its key is made locked", WeaponName::Deagle_, SkinType::Skin1_, {}, true, 0},
      {"a locked skin",
       WeaponName::P90_,
       SkinType::Skin2_,
       {{Owned(WeaponName::P90_, SkinType::Skin2_), 0}},
       true,
       0},
      {"an owned skin",
       WeaponName::RPK_,
       SkinType::Skin2_,
       {{Owned(WeaponName::RPK_, SkinType::Skin2_), 1}},
       false,
       1},
      {"a broken owned key",
       WeaponName::Uzi_,
       SkinType::Skin1_,
       {{Owned(WeaponName::Uzi_, SkinType::Skin1_), -3}},
       true,
       -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkinsWorld world;
    engine::LogCapture log;
    ASSERT_TRUE(world.LoadSkins(c.stored));
    world.Frames(1);
    // Scale and turn are moved away from their resting values first, so that the checks for scale
    // 1 and angle 0 after the selection prove a reset.
    world.Showcase().SetLocalScale({1.5f, 1.5f, 1.5f});
    world.Showcase().SetEulerAngles({0, 70, 0});
    const size_t clicks = world.Clicks();
    world.Select(c.gun, c.skin);
    EXPECT_EQ(world.Clicks(), clicks + 1);
    EXPECT_EQ(world.ShownGuns(), std::vector<WeaponName>{c.gun});
    // The gun was inactive until this selection, except for the revolver, so its materials must be
    // right although its renderers were hidden before.
    EXPECT_EQ(world.MaterialsOf(c.gun), Dressed(c.gun, c.skin)) << "dressed while it was hidden";
    EXPECT_EQ(world.LockedLook(), c.locked);
    EXPECT_EQ(world.Showcase().LocalScale().x, 1.0f) << "the showcase is reset";
    EXPECT_NEAR(world.Showcase().EulerAngles().y, 0.0f, 1e-3f);
    if (!c.ownedAfter) {
      EXPECT_FALSE(world.Has(Owned(c.gun, c.skin)));
    } else {
      EXPECT_EQ(world.Stored(Owned(c.gun, c.skin)), *c.ownedAfter);
    }
    EXPECT_FALSE(world.Prefs().HasUnsavedChanges());
    // An empty optional compares unequal to -3, so the warning is expected in the broken-key case
    // and must be absent in the four others.
    EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "\"Uzi_Skin1_Owned\" holds -3"), c.ownedAfter == -3);
    // Back to an unlocked skin undoes the lock.
    world.Select(WeaponName::Revolver_, SkinType::Default_);
    // The locked look belongs to the displayed skin, not to the session, so leaving a locked skin
    // has to clear it.
    EXPECT_FALSE(world.LockedLook());
    EXPECT_EQ(world.ShownGuns(), std::vector<WeaponName>{WeaponName::Revolver_});
  }
}

TEST(SkinsShowcase, ASkinButtonActsOnlyOnAReleaseOverItself) {
  SkinsWorld world;
  ASSERT_TRUE(world.LoadSkins());
  world.Frames(1);
  const std::string button = skins_test::ButtonPath(WeaponName::Uzi_, SkinType::Default_);
  const size_t clicks = world.Clicks();
  world.Press(button);
  world.Frames(1);
  // The finger goes down on the button and is lifted away from it; neither the display nor the
  // click count may change.
  world.MoveTo(engine::Vec2{1050, 100});
  world.Frames(1);
  world.Lift();
  world.Frames(1);
  EXPECT_EQ(world.Display().displayedWeapon, WeaponName::Revolver_) << "slid off: nothing";
  EXPECT_EQ(world.Clicks(), clicks);
  world.Press(button);
  world.Frames(1);
  // The swatch is a child of the button, so a release over it still counts as a release over the
  // button.
  world.MoveTo(button + "/Swatch");
  world.Frames(1);
  world.Lift();
  world.Frames(1);
  EXPECT_EQ(world.Display().displayedWeapon, WeaponName::Uzi_) << "released over its swatch";
  EXPECT_EQ(world.Clicks(), clicks + 1);
}

TEST(SkinsShowcase, LockImagesHideForDefaultAndOwnedSkinsOnly) {
  SkinsWorld world;
  engine::LogCapture log;
  // Three kinds of stored value: 1 is owned, 0 is locked, and 2 is out of range. The remaining
  // skins have no owned key before loading.
  ASSERT_TRUE(world.LoadSkins({{Owned(WeaponName::M1911_, SkinType::Skin1_), 1},
                               {Owned(WeaponName::M1911_, SkinType::Skin2_), 0},
                               {Owned(WeaponName::P90_, SkinType::Skin1_), 2}}));
  world.Frames(1);
  for (WeaponName gun : kGuns)
    for (SkinType skin : kSkins) {
      // P90 Skin1, stored as 2, is deliberately not in this condition: an out-of-range value must
      // keep the lock image on.
      const bool owned =
          skin == SkinType::Default_ || (gun == WeaponName::M1911_ && skin == SkinType::Skin1_);
      const std::string path = skins_test::ButtonPath(gun, skin);
      EXPECT_EQ(world.Shown(path + "/Lock"), !owned) << path;
      EXPECT_EQ(world.Get<game::SkinsButtons>(path)->LockImage(), world.Find(path + "/Lock"));
    }
  // Exactly one warning, so reading the broken key twice while the scene starts would fail here.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "\"P90_Skin1_Owned\" holds 2, outside 0 to 1"), 1);
}

// Saving Skin1 of the Uzi: 0, 1, 0 under its equipped keys, three log lines in that order, one
// save, the button tints, and the saved notice that hides itself.
TEST(SkinsShowcase, SaveEquipsTheDisplayedSkinAndShowsTheNoticeForItsTime) {
  SkinsWorld world;
  engine::LogCapture log;
  ASSERT_TRUE(world.LoadSkins({{Owned(WeaponName::Uzi_, SkinType::Skin1_), 1}}));
  world.Frames(1);
  // The tint colours are read from one button and then expected on others, the revolver's
  // included, so the buttons must share the same two colours.
  const game::SkinsButtons& any =
      *world.Get<game::SkinsButtons>(skins_test::ButtonPath(WeaponName::Uzi_, SkinType::Default_));
  EXPECT_EQ(world.TintOf(WeaponName::Uzi_, SkinType::Default_), any.equippedColor)
      << "equipped at scene start";
  // The default-skin keys are created at scene start but the Skin1 key is not, and a button
  // without a key keeps its authored colour until a save writes one.
  EXPECT_EQ(world.TintOf(WeaponName::Uzi_, SkinType::Skin1_), engine::Color{}) << "no key: as authored";
  world.Select(WeaponName::Uzi_, SkinType::Skin1_);
  ASSERT_FALSE(world.LockedLook());
  const size_t clicks = world.Clicks();
  // Drops the lines from loading and selecting, since the list of plain lines is compared whole
  // further down.
  log.Clear();
  world.Press(skins_test::kSave);
  world.Frames(1);
  // Stored on the press itself, before the finger is lifted, with no click.
  EXPECT_EQ(world.Stored(Equipped(WeaponName::Uzi_, SkinType::Default_)), 0);
  EXPECT_EQ(world.Stored(Equipped(WeaponName::Uzi_, SkinType::Skin1_)), 1);
  EXPECT_EQ(world.Stored(Equipped(WeaponName::Uzi_, SkinType::Skin2_)), 0);
  EXPECT_FALSE(world.Prefs().HasUnsavedChanges());
  // Only plain lines are collected; their order shows that the save goes through the skins from
  // default to Skin2, writing 1 for the displayed one and 0 for the others.
  std::vector<std::string> plain;
  for (const engine::LogLine& line : log.Lines())
    if (line.level == engine::LogLevel::Plain) plain.push_back(line.text);
  EXPECT_EQ(plain, (std::vector<std::string>{"unequipped Uzi_Default_Equipped", "saved Uzi_Skin1_Equipped",
                                             "unequipped Uzi_Skin2_Equipped"}));
  EXPECT_TRUE(world.Shown(skins_test::kSaved));
  world.Lift();
  world.Frames(1);
  EXPECT_EQ(world.Clicks(), clicks);
  EXPECT_EQ(world.TintOf(WeaponName::Uzi_, SkinType::Skin1_), any.equippedColor);
  // After the save all three Uzi keys exist, so the unequipped buttons now take defaultColor,
  // Skin2 included, which had its authored colour before.
  EXPECT_EQ(world.TintOf(WeaponName::Uzi_, SkinType::Default_), any.defaultColor);
  EXPECT_EQ(world.TintOf(WeaponName::Uzi_, SkinType::Skin2_), any.defaultColor);
  EXPECT_EQ(world.TintOf(WeaponName::Revolver_, SkinType::Default_), any.equippedColor)
      << "other guns untouched";
  EXPECT_EQ(world.Display().displayedSkin, SkinType::Skin1_) << "the display does not change";
  // The notice: shown for 1.5 s of game time, a paused clock holding it.
  world.Run(skins_test::kSavedSeconds - 0.1f);
  EXPECT_TRUE(world.Shown(skins_test::kSaved));
  // About 1.4 of the 1.5 seconds are used up here. A second at time scale 0 would run well past
  // the end if the notice counted real time; the 0.2 seconds after the clock resumes then take it
  // over.
  world.GetEngine().SetTimeScale(0);
  world.Run(1);
  EXPECT_TRUE(world.Shown(skins_test::kSaved));
  world.GetEngine().SetTimeScale(1);
  world.Run(0.2f);
  EXPECT_FALSE(world.Shown(skins_test::kSaved));
  // Shown again by the next save, for as long.
  world.PressAndLift(skins_test::kSave);
  EXPECT_TRUE(world.Shown(skins_test::kSaved));
  // The second notice gets a full period of its own, so time left over from the first must not
  // shorten or lengthen it.
  world.Run(skins_test::kSavedSeconds + 0.1f);
  EXPECT_FALSE(world.Shown(skins_test::kSaved));
}

// While a locked skin is displayed, save and reset take no press: a press on the save button
// equips nothing, nor does one on its grey overlay.
TEST(SkinsShowcase, ALockedSkinCannotBeSavedOrReset) {
  SkinsWorld world;
  ASSERT_TRUE(world.LoadSkins());
  world.Frames(1);
  world.Select(WeaponName::Deagle_, SkinType::Skin2_);
  ASSERT_TRUE(world.LockedLook());
  // Scale 1.4 acts as a marker: a reset that got through would put it back to 1.
  world.Showcase().SetLocalScale({1.4f, 1.4f, 1.4f});
  // Taken after the selection, because showing a skin for the first time writes its owned key as
  // 0, which would otherwise look like a change made by the presses.
  const std::string before = world.StoredText();
  const size_t clicks = world.Clicks();
  // Both the buttons and the grey overlays are pressed, so neither the covered control nor its
  // cover may react. The click count after the loop shows that none of the four presses made a
  // sound either.
  for (const char* path :
       {skins_test::kSave, skins_test::kSaveGray, skins_test::kReset, skins_test::kResetGray}) {
    SCOPED_TRACE(path);
    world.PressAndLift(path);
    EXPECT_EQ(world.StoredText(), before);
    EXPECT_FALSE(world.Shown(skins_test::kSaved));
    EXPECT_EQ(world.Showcase().LocalScale().x, 1.4f);
  }
  EXPECT_EQ(world.Clicks(), clicks);
  // The calls themselves still work once unlocked.
  world.Select(WeaponName::Deagle_, SkinType::Default_);
  // The marker is set again after the selection, since choosing a skin resets the showcase by
  // itself and would hide whether the reset button works.
  world.Showcase().SetLocalScale({1.4f, 1.4f, 1.4f});
  world.Showcase().SetEulerAngles({0, -40, 0});
  world.Tap(skins_test::kReset);
  EXPECT_EQ(world.Showcase().LocalScale(), engine::Vec3(1, 1, 1));
  EXPECT_NEAR(world.Showcase().EulerAngles().y, 0.0f, 1e-3f);
  EXPECT_EQ(world.Clicks(), clicks + 2) << "the skin button and reset";
}

// The random unlock, as the offer's reward calls it.
TEST(SkinsShowcase, TheFirstUnlockOnAnEmptyStoreWritesTheFourteenOwnedKeysAndShowsTheSkin) {
  // Kept outside the loop so that the second run can be compared with the first. Each run builds a
  // new world with the same seed and an empty store, which makes the random pick repeatable.
  std::string firstPick;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    SkinsWorld world;
    engine::LogCapture log;
    ASSERT_TRUE(world.LoadSkins());
    world.Frames(1);
    world.Select(WeaponName::RPK_, SkinType::Skin1_);  // a locked skin on display
    ASSERT_TRUE(world.LockedLook());
    // Called directly, without a video, so that only the unlock itself is tested.
    world.Display().UnlockRandomSkin();
    std::vector<std::string> owned, locked;
    for (WeaponName gun : kGuns)
      for (SkinType skin : {SkinType::Skin1_, SkinType::Skin2_}) {
        // Every non-default skin must have a key after the unlock, also those never displayed: 7
        // guns with 2 skins each give 14, split into 1 owned and 13 locked.
        ASSERT_TRUE(world.Has(Owned(gun, skin))) << Owned(gun, skin);
        (world.Stored(Owned(gun, skin)) == 1 ? owned : locked).push_back(Owned(gun, skin));
      }
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(locked.size(), 13u);
    EXPECT_FALSE(world.Prefs().HasUnsavedChanges());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Plain, "Unlocked " + owned[0]));
    if (run == 0) firstPick = owned[0];
    EXPECT_EQ(owned[0], firstPick) << "the same seed picks the same skin";
    // The display is that skin, unlocked, with its button's lock gone and the pop-up up.
    const game::DisplayManager& d = world.Display();
    // The names keep their trailing underscores here, so "M1911_", "Skin1_" and "Owned" join
    // without a separator into "M1911_Skin1_Owned".
    const std::string shown =
        std::string(game::NameOf(d.displayedWeapon)) + std::string(game::NameOf(d.displayedSkin)) + "Owned";
    EXPECT_EQ(shown, owned[0]);
    EXPECT_EQ(world.ShownGuns(), std::vector<WeaponName>{d.displayedWeapon});
    EXPECT_EQ(world.MaterialsOf(d.displayedWeapon), Dressed(d.displayedWeapon, d.displayedSkin));
    // A locked skin was on display before the unlock, so this also shows that the locked look is
    // removed and not just never set.
    EXPECT_FALSE(world.LockedLook());
    EXPECT_FALSE(world.Shown(skins_test::ButtonPath(d.displayedWeapon, d.displayedSkin) + "/Lock"));
    EXPECT_TRUE(world.Shown(skins_test::kUnlockPopUp));
    EXPECT_FALSE(world.Shown(skins_test::kFullUnlockPopUp));
    const auto& ref = *world.Get<game::UnlockPopUpRef>(skins_test::kPopUpLine);
    // The pop-up holds the names without their trailing underscores, so the separators have to be
    // put back to compare with the key.
    EXPECT_EQ(ref.gunName + "_" + ref.skinName + "_Owned", owned[0]);
    // Continue closes the pop-up, with a click.
    const size_t clicks = world.Clicks();
    world.Tap(skins_test::kContinue);
    EXPECT_FALSE(world.Shown(skins_test::kUnlockPopUp));
    EXPECT_EQ(world.Clicks(), clicks + 1);
  }
}

// With at most one skin at 0 the random pick has a single possible result, so each case can name
// the expected key without depending on the seed.
TEST(SkinsShowcase, UnlocksTakeOnlyLockedSkinsAndNothingIsWrittenOnceAllAreOwned) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> stored;
    const char* unlocked;  // nullptr: the full-unlock pop-up
  };
  std::vector<std::pair<std::string, int>> allButOne = AllOwned();
  // Index 9 is gun position 4 with its second skin, by the layout of AllOwned(); a change to the
  // order of kGuns would make this lock another skin.
  allButOne[9].second = 0;  // Deagle_Skin2_Owned
  std::vector<std::pair<std::string, int>> brokenAndOne = AllOwned();
  brokenAndOne[2].second = 7;  // M1911_Skin1_Owned: neither owned nor offered
  // Index 13 is the last pair, gun position 6 with its second skin. It is the only skin at 0, so
  // picking the broken one instead would fail the case.
  brokenAndOne[13].second = 0;
  const std::vector<Case> cases = {
      {"all owned", AllOwned(), nullptr},
      {"one locked", allButOne, "Deagle_Skin2_Owned"},
      {"one locked and one broken", brokenAndOne, "RPK_Skin2_Owned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkinsWorld world;
    ASSERT_TRUE(world.LoadSkins(c.stored));
    world.Frames(1);
    // Read after the first frame, so the equipped keys stored at scene start are already in it.
    const std::string before = world.StoredText();
    world.Display().UnlockRandomSkin();
    EXPECT_EQ(world.Shown(skins_test::kFullUnlockPopUp), c.unlocked == nullptr);
    EXPECT_EQ(world.Shown(skins_test::kUnlockPopUp), c.unlocked != nullptr);
    if (c.unlocked == nullptr) {
      EXPECT_EQ(world.StoredText(), before) << "nothing written";
      EXPECT_EQ(world.Display().displayedWeapon, WeaponName::Revolver_);
      world.Tap(std::string(skins_test::kFullUnlockPopUp) + "/Continue");
      EXPECT_FALSE(world.Shown(skins_test::kFullUnlockPopUp));
    } else {
      EXPECT_EQ(world.Stored(c.unlocked), 1);
      // Index 2 is M1911_Skin1_Owned, which was stored as 1 in one of these cases and as 7 in the
      // other; both must survive the unlock.
      EXPECT_EQ(world.Stored("M1911_Skin1_Owned"), c.stored[2].second) << "a broken key stays as it is";
    }
  }
}

// The pop-up's line names the gun and the skin in the selected locale.
TEST(SkinsShowcase, TheUnlockPopUpNamesTheGunAndSkinInTheLocale) {
  struct Case {
    const char* language;
    const char* line;
  };
  for (const Case& c : {Case{"en", "Heavy pistol: Skin 2"}, Case{"fr", "Pistolet lourd : Apparence 2"},
                        Case{"de", "Schwere Pistole: Skin 2"}}) {
    SCOPED_TRACE(c.language);
    std::vector<std::pair<std::string, int>> stored = AllOwned();
    // Leaves one locked skin, so the unlock must choose it and the line to expect is known in each
    // language.
    stored[9].second = 0;  // Deagle_Skin2_Owned
    SkinsWorld world({}, 1, c.language);
    ASSERT_TRUE(world.LoadSkins(stored));
    world.Frames(2);
    world.Display().UnlockRandomSkin();
    world.Frames(1);
    EXPECT_EQ(world.Get<engine::Text>(skins_test::kPopUpLine)->text, c.line);
  }
}

TEST(SkinsShowcase, EveryGunAndSkinHasANameInEveryLocale) {
  for (const char* language : {"en", "fr", "de"}) {
    SkinsWorld world({}, 1, language);
    engine::LogCapture log;
    ASSERT_TRUE(world.LoadSkins());
    world.Frames(2);
    auto& ref = *world.Get<game::UnlockPopUpRef>(skins_test::kPopUpLine);
    // The pop-up is switched on by hand instead of through an unlock, so that names can be set for
    // all 21 combinations in one world, including default skins that an unlock does not offer.
    world.Find(skins_test::kUnlockPopUp)->SetActive(true);
    for (WeaponName gun : kGuns)
      for (SkinType skin : kSkins) {
        std::string g(game::NameOf(gun)), s(game::NameOf(skin));
        // SetNames takes the bare names, so the final underscore is cut off: "Deagle_" becomes
        // "Deagle". A name without a translation shows up as a "no text for" warning, counted
        // after the loop.
        ref.SetNames(g.substr(0, g.size() - 1), s.substr(0, s.size() - 1));
      }
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no text for"), 0) << language;
  }
}

TEST(SkinsShowcase, TheBackButtonOpensTheMainMenuOnAReleaseOverIt) {
  SkinsWorld world;
  ASSERT_TRUE(world.LoadSkins());
  world.Frames(1);
  world.Press(skins_test::kBack);
  world.Frames(1);
  // The press starts on the button but the finger leaves it before lifting, so the scene must stay
  // the same.
  world.MoveTo(engine::Vec2{1500, 1050});
  world.Frames(1);
  world.Lift();
  world.Frames(2);
  EXPECT_EQ(world.GetEngine().ActiveScene()->Name(), "SkinsTest") << "slid off: it stays";
  world.Press(skins_test::kBack);
  world.Frames(1);
  // The label is a child of the button, and a release over it counts as one over the button, as
  // with the swatch of a skin button.
  world.MoveTo(std::string(skins_test::kBack) + "/Label");
  world.Frames(1);
  world.Lift();
  // Frames are run after the lift, before the active scene is read, to give the change of scene
  // time to happen.
  world.Frames(2);
  EXPECT_EQ(world.GetEngine().ActiveScene()->Name(), "MainMenuScene");
}

}  // namespace
