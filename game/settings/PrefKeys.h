#pragma once
// The one catalogue of the keys the game keeps in the preference store. Every key text is
// made here from the value names of the shared enumerations, so renaming a value renames
// its key:
//
//   settings    the SettingsType names: "Sensitivity" (float), "Language" (int), "SFX" and
//               "Music" (floats, 0 on, -80 off), "Acceleration" (int), "Difficulty" (int)
//   progress    "Points" (InGamePrefs), "FirstGame" and "NeverCycledMaps" (NewPlayer)
//   maps        map name + "_Unlocked": "TheGardenSceneV2_Unlocked", "TheHallwayScene_Unlocked"
//   skins       gun + skin + kind: "Revolver_Default_Equipped", "M1911_Skin1_Owned" (42 keys)
//
// Components still read and write the store themselves (GetFloat, SetInt, then Save) and
// only take their key texts from here:
//
//   prefs->SetFloat(SettingKey(SettingsType::Sensitivity), value);
//   prefs->Save();
//
// The texts live as long as the program, so a key can be looked up on the per-frame path
// without allocating.

#include <string>
#include <string_view>

#include "game/shared/Enums.h"

namespace game {

// A setting's key: its value name.
std::string_view SettingKey(SettingsType setting);
// "Points".
std::string_view ProgressKey(InGamePrefs key);
// The first-run markers: "FirstGame", "NeverCycledMaps".
std::string_view NewPlayerKey(NewPlayer marker);
// A map's unlock key: its scene name followed by the name of Vars::_Unlocked.
const std::string& MapKey(AvailableMaps map);
// A gun's skin key: the gun's, the skin's and the kind's names one after the other.
const std::string& SkinKey(WeaponName gun, SkinType skin, VarType kind);

// Each of these gives an empty key, and logs an error naming the value, for a value that is
// not one of its enumeration's (or for AvailableMaps::NumberOfTypes, which is no map).

// Keeps a stored index (a difficulty, a language) inside a list of `count` choices. A value
// outside [0, count) is replaced by the nearest end, and a warning names the key, the stored
// value and the one used instead. With no choices at all the answer is 0, with an error.
int ClampStoredIndex(std::string_view key, int stored, int count);

}  // namespace game
