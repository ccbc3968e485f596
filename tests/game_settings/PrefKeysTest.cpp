// The stored preference keys: every text spelled as the store on players' phones holds it,
// values outside the enumerations refused, and stored indexes kept inside their choices.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/settings/PrefKeys.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

TEST(PrefKeys, SingleNameKeysAreTheValueNames) {
  struct Case {
    // Held as a view, so the text behind each key has to outlive the call that returned it.
    std::string_view key;
    const char* text;
  };
  const Case cases[] = {
      {game::SettingKey(game::SettingsType::Sensitivity), "Sensitivity"},
      {game::SettingKey(game::SettingsType::Language), "Language"},
      {game::SettingKey(game::SettingsType::SFX), "SFX"},
      {game::SettingKey(game::SettingsType::Music), "Music"},
      {game::SettingKey(game::SettingsType::Acceleration), "Acceleration"},
      {game::SettingKey(game::SettingsType::Difficulty), "Difficulty"},
      {game::ProgressKey(game::InGamePrefs::Points), "Points"},
      {game::NewPlayerKey(game::NewPlayer::FirstGame), "FirstGame"},
      {game::NewPlayerKey(game::NewPlayer::NeverCycledMaps), "NeverCycledMaps"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, c.text);
}

TEST(PrefKeys, MapKeysAreTheSceneNameAndUnlocked) {
  EXPECT_EQ(game::MapKey(game::AvailableMaps::TheGardenSceneV2), "TheGardenSceneV2_Unlocked");
  EXPECT_EQ(game::MapKey(game::AvailableMaps::TheHallwayScene), "TheHallwayScene_Unlocked");
}

// Walks all 7 x 3 x 2 = 42 combinations by casting loop counters to the enumerations. The position
// of each name in the tables below must therefore equal the numeric value of its enumerator;
// inserting or reordering an enumerator shifts the pairing and fails here.
TEST(PrefKeys, SkinKeysSpellGunSkinAndKindForAllFortyTwo) {
  // The names as the stored keys spell them, trailing underscores included.
  const char* const guns[] = {"Revolver_", "M1911_", "P90_", "MachineGun2_", "Deagle_", "Uzi_", "RPK_"};
  const char* const skins[] = {"Default_", "Skin1_", "Skin2_"};
  const char* const kinds[] = {"Equipped", "Owned"};
  std::set<std::string> seen;
  for (int g = 0; g < 7; ++g)
    for (int s = 0; s < 3; ++s)
      for (int k = 0; k < 2; ++k) {
        const std::string& key = game::SkinKey(static_cast<game::WeaponName>(g),
                                               static_cast<game::SkinType>(s), static_cast<game::VarType>(k));
        // For example g = 2, s = 2, k = 0 joins "P90_", "Skin2_" and "Equipped" into
        // "P90_Skin2_Equipped".
        EXPECT_EQ(key, std::string(guns[g]) + skins[s] + kinds[k]);
        seen.insert(key);
      }
  // The set drops duplicates, so its size reaches 42 only when every key differs from the others.
  EXPECT_EQ(seen.size(), 42u) << "no two guns, skins or kinds share a key";

  // The loop knows the enumerators only as numbers. These four checks use their names, which ties
  // each name to its own text and would catch two enumerators that had traded places.
  EXPECT_EQ(game::SkinKey(game::WeaponName::Revolver_, game::SkinType::Default_, game::VarType::Equipped),
            "Revolver_Default_Equipped");
  EXPECT_EQ(game::SkinKey(game::WeaponName::M1911_, game::SkinType::Skin1_, game::VarType::Owned),
            "M1911_Skin1_Owned");
  EXPECT_EQ(game::SkinKey(game::WeaponName::MachineGun2_, game::SkinType::Skin2_, game::VarType::Equipped),
            "MachineGun2_Skin2_Equipped");
  EXPECT_EQ(game::SkinKey(game::WeaponName::Uzi_, game::SkinType::Skin2_, game::VarType::Owned),
            "Uzi_Skin2_Owned");
}

TEST(PrefKeys, ValuesOutsideTheEnumerationsGiveNoKeyAndAnError) {
  struct Case {
    const char* what;
    std::string_view key;
    const char* logged;
  };
  // The capture has to exist before the table, because the keys are made, and their errors logged,
  // while the table is being initialized.
  LogCapture log;
  // Most rows use the first value past the end, such as 7 for guns numbered 0 to 6, where a bound
  // that is off by one would show. In the skin key rows just one of the three parts is out of
  // range, so the logged name shows which part was refused.
  const Case cases[] = {
      {"a setting", game::SettingKey(static_cast<game::SettingsType>(6)), "SettingsType value 6"},
      {"a negative setting", game::SettingKey(static_cast<game::SettingsType>(-1)), "SettingsType value -1"},
      {"the count of maps", game::MapKey(game::AvailableMaps::NumberOfTypes), "AvailableMaps value 2"},
      {"an eighth gun",
       game::SkinKey(static_cast<game::WeaponName>(7), game::SkinType::Default_, game::VarType::Owned),
       "WeaponName value 7"},
      {"a fourth skin",
       game::SkinKey(game::WeaponName::Uzi_, static_cast<game::SkinType>(3), game::VarType::Owned),
       "SkinType value 3"},
      {"a third kind",
       game::SkinKey(game::WeaponName::Uzi_, game::SkinType::Skin1_, static_cast<game::VarType>(2)),
       "VarType value 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty key is how a refusal reaches the caller; the log line alone says which value caused
    // it.
    EXPECT_TRUE(c.key.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
  }
}

// Writes through the key functions and reads back with literal texts, so a key that changed its
// spelling would miss the stored value here just as it would miss one saved earlier.
TEST(PrefKeys, KeysReachTheStoreAsTheirTexts) {
  auto prefs = engine::PrefsStore::InMemory();
  prefs->SetFloat(game::SettingKey(game::SettingsType::Sensitivity), 4.5f);
  prefs->SetInt(game::MapKey(game::AvailableMaps::TheHallwayScene), 1);
  prefs->SetInt(game::SkinKey(game::WeaponName::P90_, game::SkinType::Skin2_, game::VarType::Equipped), 1);
  prefs->Save();
  EXPECT_EQ(prefs->GetFloat("Sensitivity"), 4.5f);
  EXPECT_EQ(prefs->GetInt("TheHallwayScene_Unlocked"), 1);
  EXPECT_EQ(prefs->GetInt("P90_Skin2_Equipped"), 1);
  // Checks for presence, since reading an absent key as an integer would not tell it from a stored
  // default.
  EXPECT_FALSE(prefs->HasKey("TheGardenSceneV2_Unlocked"));
}

// A stored index below 0 becomes 0 and one above the last choice becomes count - 1: of 3 choices,
// 99 gives 2 and -1 gives 0. The rows with 2 and 3 of 3 sit on either side of the upper bound, and
// a count of 1 leaves 0 as the sole valid index.
TEST(ClampStoredIndex, KeepsAStoredIndexInsideItsChoices) {
  struct Case {
    const char* key;
    int stored;
    int count;
    int used;
    bool warned;
  };
  const Case cases[] = {
      {"Difficulty", 0, 3, 0, false}, {"Difficulty", 2, 3, 2, false}, {"Difficulty", 3, 3, 2, true},
      {"Difficulty", 99, 3, 2, true}, {"Difficulty", -1, 3, 0, true}, {"Language", 5, 3, 2, true},
      {"Language", 0, 1, 0, false},   {"Language", 1, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " holding " + std::to_string(c.stored) + " of " +
                 std::to_string(c.count));
    // A fresh capture for each row, so that a warning from an earlier row can neither satisfy this
    // one nor spoil its check for an empty log.
    LogCapture log;
    EXPECT_EQ(game::ClampStoredIndex(c.key, c.stored, c.count), c.used);
    if (c.warned) {
      // For 99 of 3 the expected text is "Difficulty" holds 99, outside 0 to 2; using 2, with the
      // key in quotes.
      EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"" + std::string(c.key) + "\" holds " +
                                                      std::to_string(c.stored) + ", outside 0 to " +
                                                      std::to_string(c.count - 1) + "; using " +
                                                      std::to_string(c.used)));
    } else {
      // An index in range must pass silently, with no line at any level.
      EXPECT_TRUE(log.Lines().empty());
    }
  }
}

// With a count of 0 the last index would be -1, so there is no valid index to clamp to. The result
// is 0 merely as a fallback, and the problem is logged as an error instead of the usual warning.
TEST(ClampStoredIndex, WithNoChoicesGivesZeroAndAnError) {
  LogCapture log;
  EXPECT_EQ(game::ClampStoredIndex("Language", 2, 0), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Language\" cannot be used"));
}

}  // namespace
