#pragma once
// The enumerations several parts of the game share. Their value names are also the
// vocabulary of the stored preference keys and, for maps, the arena scenes' names, so the
// names below are written exactly as the keys and scenes spell them.

#include "engine/core/FieldCodec.h"

namespace game {

enum class AliveState { None = 0, Alive = 1, Dead = 2 };

// Whose health a health component holds.
enum class InfectionState { None = 0, Survivor = 1, Zombie = 2 };

// Also the index of a zombie's pools in the spawn director.
enum class ZombieType { Default = 0, Runner = 1, Crawler = 2 };
inline constexpr int kZombieTypeCount = 3;

// The trailing underscores are part of the names.
enum class WeaponName {
  Revolver_ = 0,
  M1911_ = 1,
  P90_ = 2,
  MachineGun2_ = 3,
  Deagle_ = 4,
  Uzi_ = 5,
  RPK_ = 6
};

enum class SkinType { Default_ = 0, Skin1_ = 1, Skin2_ = 2 };
enum class VarType { Equipped = 0, Owned = 1 };

enum class SettingsType {
  Sensitivity = 0,
  Language = 1,
  SFX = 2,
  Music = 3,
  Acceleration = 4,
  Difficulty = 5
};

enum class InGamePrefs { Points = 0 };
enum class NewPlayer { FirstGame = 0, NeverCycledMaps = 1 };

enum class SelectedDifficulty { Normal = 0, Hard = 1, Impossible = 2 };

// A map's value name is the name of its arena scene.
enum class AvailableMaps { TheGardenSceneV2 = 0, TheHallwayScene = 1, NumberOfTypes = 2 };
enum class Vars { _Unlocked = 0 };

enum class PowerUpType { Ammo = 0, SpecialWeapon = 1, DoubleKill = 2 };
enum class WeaponFireType { None = 0, SemiAuto = 1, FullAuto = 2 };
enum class GameIDType { Android = 0, IOS = 1 };

// The value name of any shared enumeration value: the text of preference keys and scene names.
template <typename E>
std::string_view NameOf(E value) {
  return engine::EnumName(value);
}

}  // namespace game

BACKLINE_ENUM_NAMES(game::AliveState, "None", "Alive", "Dead");
BACKLINE_ENUM_NAMES(game::InfectionState, "None", "Survivor", "Zombie");
BACKLINE_ENUM_NAMES(game::ZombieType, "Default", "Runner", "Crawler");
BACKLINE_ENUM_NAMES(game::WeaponName, "Revolver_", "M1911_", "P90_", "MachineGun2_", "Deagle_", "Uzi_",
                    "RPK_");
BACKLINE_ENUM_NAMES(game::SkinType, "Default_", "Skin1_", "Skin2_");
BACKLINE_ENUM_NAMES(game::VarType, "Equipped", "Owned");
BACKLINE_ENUM_NAMES(game::SettingsType, "Sensitivity", "Language", "SFX", "Music", "Acceleration",
                    "Difficulty");
BACKLINE_ENUM_NAMES(game::InGamePrefs, "Points");
BACKLINE_ENUM_NAMES(game::NewPlayer, "FirstGame", "NeverCycledMaps");
BACKLINE_ENUM_NAMES(game::SelectedDifficulty, "Normal", "Hard", "Impossible");
BACKLINE_ENUM_NAMES(game::AvailableMaps, "TheGardenSceneV2", "TheHallwayScene", "NumberOfTypes");
BACKLINE_ENUM_NAMES(game::Vars, "_Unlocked");
BACKLINE_ENUM_NAMES(game::PowerUpType, "Ammo", "SpecialWeapon", "DoubleKill");
BACKLINE_ENUM_NAMES(game::WeaponFireType, "None", "SemiAuto", "FullAuto");
BACKLINE_ENUM_NAMES(game::GameIDType, "Android", "IOS");
