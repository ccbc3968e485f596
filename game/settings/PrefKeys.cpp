/*
 * Turns enumeration values into preference keys and brings stored indexes into range. Single-name
 * keys are the enumeration's own names, while MapKey and SkinKey join names into static tables on
 * their first call and afterwards only index them. A value outside its enumeration ends in NoKey,
 * which logs it and hands back an empty string.
 */
#include "game/settings/PrefKeys.h"

#include <array>
#include <cstddef>

#include "engine/core/Log.h"

namespace game {

namespace {

template <typename E>
constexpr int CountOf() {
  return static_cast<int>(std::size(engine::EnumNames<E>::names));
}

// Taken from the last enumerator because the name list also contains "NumberOfTypes": CountOf
// would give 3 and let it through as a map.
constexpr int kMaps = static_cast<int>(AvailableMaps::NumberOfTypes);
constexpr int kGuns = CountOf<WeaponName>();
constexpr int kSkins = CountOf<SkinType>();
constexpr int kKinds = CountOf<VarType>();

template <typename E>
bool Known(E value, int count) {
  const int i = static_cast<int>(value);
  return i >= 0 && i < count;
}

// The empty string is static because callers pass it on by reference or as a view, which must stay
// valid after the call.
const std::string& NoKey(const char* what, int value) {
  static const std::string empty;
  engine::Log::Main().Error("no preference key for " + std::string(what) + " value " + std::to_string(value));
  return empty;
}

template <typename E>
std::string_view SingleNameKey(E value, const char* what) {
  if (!Known(value, CountOf<E>())) return NoKey(what, static_cast<int>(value));
  return NameOf(value);
}

}  // namespace

std::string_view SettingKey(SettingsType setting) {
  return SingleNameKey(setting, "SettingsType");
}

std::string_view ProgressKey(InGamePrefs key) {
  return SingleNameKey(key, "InGamePrefs");
}

std::string_view NewPlayerKey(NewPlayer marker) {
  return SingleNameKey(marker, "NewPlayer");
}

const std::string& MapKey(AvailableMaps map) {
  static const std::array<std::string, kMaps> keys = [] {
    std::array<std::string, kMaps> made;
    for (int m = 0; m < kMaps; ++m)
      made[static_cast<size_t>(m)] =
          std::string(NameOf(static_cast<AvailableMaps>(m))) + std::string(NameOf(Vars::_Unlocked));
    return made;
  }();
  if (!Known(map, kMaps)) return NoKey("AvailableMaps", static_cast<int>(map));
  return keys[static_cast<size_t>(map)];
}

const std::string& SkinKey(WeaponName gun, SkinType skin, VarType kind) {
  static const std::array<std::string, kGuns* kSkins* kKinds> keys = [] {
    std::array<std::string, kGuns * kSkins * kKinds> made;
    size_t i = 0;
    for (int g = 0; g < kGuns; ++g)
      for (int s = 0; s < kSkins; ++s)
        for (int k = 0; k < kKinds; ++k)
          made[i++] = std::string(NameOf(static_cast<WeaponName>(g))) +
                      std::string(NameOf(static_cast<SkinType>(s))) +
                      std::string(NameOf(static_cast<VarType>(k)));
    return made;
  }();
  if (!Known(gun, kGuns)) return NoKey("WeaponName", static_cast<int>(gun));
  if (!Known(skin, kSkins)) return NoKey("SkinType", static_cast<int>(skin));
  if (!Known(kind, kKinds)) return NoKey("VarType", static_cast<int>(kind));
  // Must follow the nesting of the loops that fill the table, with the kind varying fastest. For
  // M1911_, Skin1_ and Owned, with 3 skins and 2 kinds, this gives (1 * 3 + 1) * 2 + 1 = 9.
  const auto index =
      (static_cast<size_t>(gun) * kSkins + static_cast<size_t>(skin)) * kKinds + static_cast<size_t>(kind);
  return keys[index];
}

int ClampStoredIndex(std::string_view key, int stored, int count) {
  // Tested first, since with a count of 0 the upper end, count - 1, would be -1.
  if (count < 1) {
    engine::Log::Main().Error("\"" + std::string(key) +
                              "\" cannot be used: there are no choices to pick from");
    return 0;
  }
  if (stored >= 0 && stored < count) return stored;
  // With three choices, a stored 7 becomes 2 and a stored -1 becomes 0; the store itself is not
  // corrected.
  const int used = stored < 0 ? 0 : count - 1;
  engine::Log::Main().Warning("\"" + std::string(key) + "\" holds " + std::to_string(stored) +
                              ", outside 0 to " + std::to_string(count - 1) + "; using " +
                              std::to_string(used));
  return used;
}

}  // namespace game
