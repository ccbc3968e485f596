#pragma once
// The player of the test ranges, as a scene-file object: the weapon manager over the weapon
// holder template (the seven guns and the two special weapons) below the main camera, wired
// to the arena interface's cycle buttons and gun icon. The guns by name, as the holder lists
// them.

#include <iterator>
#include <sstream>
#include <string>

namespace test_support {

inline const char* const kGuns[] = {"Revolver_", "M1911_", "P90_", "MachineGun2_", "Deagle_", "Uzi_", "RPK_"};
inline const char* const kSpecials[] = {"RPG", "Minigun"};
inline const std::string kHolder = "Player/Main Camera/WeaponHolder/";

// The "Player" object (no trailing comma), standing at (0, 2.4, 0) facing +z.
inline std::string ArmedPlayerObject() {
  std::ostringstream s;
  s << R"({"name": "Player", "tag": "Player", "layer": "Ignore Raycast", "position": [0, 2.4, 0], "components": [
      {"type": "WeaponManager", "fields": {"weaponsInGame": [)";
  for (size_t i = 0; i < std::size(kGuns); ++i) s << (i ? ", " : "") << '"' << kHolder << kGuns[i] << '"';
  s << R"(], "specialWeaponsInGame": [)";
  for (size_t i = 0; i < std::size(kSpecials); ++i)
    s << (i ? ", " : "") << '"' << kHolder << kSpecials[i] << '"';
  s << R"(], "cycleLeftBtn": "Canvas/CycleLeftButton", "cycleRightBtn": "Canvas/CycleRightButton",
        "gunIcons": "Canvas/GunIcon"}}],
     "children": [{"name": "Main Camera", "position": [0, -0.75, 0],
                   "components": [{"type": "Camera", "fields": {"isMain": true}}, {"type": "AudioListener"}],
                   "children": [{"template": "weapon_holder"}]}]})";
  return s.str();
}

}  // namespace test_support
