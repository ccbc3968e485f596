#pragma once
// Dresses the arena's guns in the skins the player equipped in the skins scene. It sits on the
// arena's player (the template arena_player), beside the weapon manager, and names the seven
// guns of the weapon holder and each gun's three skin materials:
//
//   {"type": "SkinsLoader", "fields": {
//     "featuredGuns": ["Main Camera/WeaponHolder/Revolver_", ..., "Main Camera/WeaponHolder/RPK_"],
//     "revolverSkins": ["skin_Revolver_Default", "skin_Revolver_Skin1", "skin_Revolver_Skin2"], ...}}
//
//   creation      featuredGunsMaterials = the seven lists in WeaponName order; a list of the
//                 wrong length (not 7 guns, not 3 skins) or an entry that names nothing is an
//                 error line naming the field, and what it misses is left out later
//   scene start   LoadSkins: for every gun, every skin whose key gun + skin + "Equipped" holds
//                 1 is put on the gun in skin order (so of two, the later skin stays on); a
//                 missing key is stored as 0; a gun with none gets its Default_ skin, its
//                 Default_ key set to 1 and a warning. A stored value other than 0 or 1 is not
//                 equipped, with a warning naming the key and the value.
//
// A skin is one material put on every mesh renderer of the gun and its descendants, shown or
// hidden, except on objects tagged "NoReSkin" (docs/game/skins.md). Only the equipped keys are
// written, each write saved at once.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/effects/Material.h"
#include "game/shared/Enums.h"

namespace engine {
class MeshRenderer;
class PrefsStore;
class SceneObject;
}  // namespace engine

namespace game {

class SkinsLoader : public engine::Component {
 public:
  static constexpr int kGuns = 7;   // the WeaponName values
  static constexpr int kSkins = 3;  // the SkinType values

  std::vector<engine::Handle<engine::SceneObject>> featuredGuns;  // one per WeaponName, in order
  std::vector<engine::MaterialPtr> revolverSkins, m1911Skins, P90Skins, machinegun2Skins, deagleSkins,
      uziSkins,
      rpkSkins;  // each gun's skins, one per SkinType, in order
  // The seven lists above in WeaponName order: featuredGunsMaterials[gun][skin].
  std::vector<std::vector<engine::MaterialPtr>> featuredGunsMaterials;

  void OnCreate() override;
  void OnSceneStart() override;

  // Reads every gun's equipped keys and dresses the gun (see above).
  void LoadSkins();
  // Puts skin `skin` of gun `weapon` on every mesh renderer of `gun` and its descendants, active
  // or not, but those whose object is tagged "NoReSkin". Does nothing for a missing gun or a
  // skin with no material.
  void ChangeGunSkin(engine::SceneObject* gun, WeaponName weapon, SkinType skin);

  static constexpr const char* kNoReSkin = "NoReSkin";

 private:
  engine::SceneObject* GunAt(int weapon) const;

  engine::PrefsStore* prefs = nullptr;
  std::vector<engine::MeshRenderer*> renderers;  // reused by ChangeGunSkin
};

}  // namespace game
