/*
 * Puts the equipped skin materials on the guns, reading the choice from the preference store and
 * filling gaps in it on the way. Creation gathers the per-gun lists into one table and logs wrong
 * entries without stopping; scene start then dresses each gun from that table, and ChangeGunSkin
 * silently skips what it cannot use. Creation has to run first, because it fills the table and
 * fetches the store. The numeric values of WeaponName and SkinType serve as indexes throughout, so
 * the order of the lists and of the enums must agree.
 */
#include "game/skins/SkinsLoader.h"

#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/prefs/PrefsStore.h"
#include "game/settings/PrefKeys.h"

namespace game {

BACKLINE_COMPONENT(SkinsLoader) {
  type.Field("featuredGuns", &SkinsLoader::featuredGuns);
  type.Field("revolverSkins", &SkinsLoader::revolverSkins);
  type.Field("m1911Skins", &SkinsLoader::m1911Skins);
  type.Field("P90Skins", &SkinsLoader::P90Skins);
  type.Field("machinegun2Skins", &SkinsLoader::machinegun2Skins);
  type.Field("deagleSkins", &SkinsLoader::deagleSkins);
  type.Field("uziSkins", &SkinsLoader::uziSkins);
  type.Field("rpkSkins", &SkinsLoader::rpkSkins);
  type.ReadOnly("featuredGunsMaterials", &SkinsLoader::featuredGunsMaterials);
}

namespace {

// Indexed by weapon number in parallel with featuredGunsMaterials, so that a message names the
// list it is about; the two orders must change together.
constexpr const char* kSkinFields[SkinsLoader::kGuns] = {
    "revolverSkins", "m1911Skins", "P90Skins", "machinegun2Skins", "deagleSkins", "uziSkins", "rpkSkins"};

std::string GunName(int weapon) {
  return std::string(NameOf(static_cast<WeaponName>(weapon)));
}

std::string SkinName(int skin) {
  return std::string(NameOf(static_cast<SkinType>(skin)));
}

const std::string& EquippedKey(int weapon, int skin) {
  return SkinKey(static_cast<WeaponName>(weapon), static_cast<SkinType>(skin), VarType::Equipped);
}

}  // namespace

void SkinsLoader::OnCreate() {
  // The lists are copied, so a later change to revolverSkins or another source list does not reach
  // the table that ChangeGunSkin reads.
  featuredGunsMaterials = {revolverSkins, m1911Skins, P90Skins, machinegun2Skins,
                           deagleSkins,   uziSkins,   rpkSkins};
  prefs = GetEngine().Service<engine::PrefsStore>();

  engine::Log& log = engine::Log::Main();
  const std::string where = Object().Path() + ": SkinsLoader.";
  if (prefs == nullptr)
    log.Error(Object().Path() +
              ": SkinsLoader: the engine has no preference store; every gun wears its default skin");

  if (featuredGuns.size() != static_cast<size_t>(kGuns)) {
    std::string guns;
    for (int w = 0; w < kGuns; ++w) guns += (w > 0 ? ", " : "") + GunName(w);
    log.Error(where + "featuredGuns: holds " + std::to_string(featuredGuns.size()) + " guns, not " +
              std::to_string(kGuns) + " (one for each of " + guns + " in that order); " +
              (featuredGuns.size() < static_cast<size_t>(kGuns)
                   ? "the guns it lacks keep their look"
                   : "the guns past the seventh are left alone"));
  }
  // Bounded by both sizes: with five guns listed, indexes 0 to 4 are checked; with nine, indexes 7
  // and 8 are passed over.
  for (size_t i = 0; i < featuredGuns.size() && i < static_cast<size_t>(kGuns); ++i)
    if (featuredGuns[i].Get() == nullptr)
      log.Error(where + "featuredGuns[" + std::to_string(i) + "] names no object; " +
                GunName(static_cast<int>(i)) + " is not dressed");

  for (int w = 0; w < kGuns; ++w) {
    const std::vector<engine::MaterialPtr>& skins = featuredGunsMaterials[static_cast<size_t>(w)];
    const std::string field = where + kSkinFields[w];
    if (skins.size() != static_cast<size_t>(kSkins))
      log.Error(field + ": holds " + std::to_string(skins.size()) + " materials, not " +
                std::to_string(kSkins) + " (" + SkinName(0) + ", " + SkinName(1) + ", " + SkinName(2) +
                " in that order); " + GunName(w) +
                (skins.size() < static_cast<size_t>(kSkins) ? " is not dressed in the skins it lacks"
                                                            : " leaves the materials past the third unused"));
    for (size_t s = 0; s < skins.size() && s < static_cast<size_t>(kSkins); ++s)
      if (skins[s] == nullptr)
        log.Error(field + "[" + std::to_string(s) + "] names no material; " + GunName(w) +
                  " is not dressed in " + SkinName(static_cast<int>(s)));
  }
}

void SkinsLoader::OnSceneStart() {
  LoadSkins();
}

// An index out of range gives null, as an entry that names no object does. ChangeGunSkin accepts
// null, so LoadSkins needs no check of its own for a short featuredGuns list.
engine::SceneObject* SkinsLoader::GunAt(int weapon) const {
  return weapon >= 0 && static_cast<size_t>(weapon) < featuredGuns.size()
             ? featuredGuns[static_cast<size_t>(weapon)].Get()
             : nullptr;
}

void SkinsLoader::LoadSkins() {
  engine::Log& log = engine::Log::Main();
  for (int w = 0; w < kGuns; ++w) {
    const auto weapon = static_cast<WeaponName>(w);
    bool found = false;
    // Without a store the body never runs, found stays false, and the gun gets its default skin
    // below.
    for (int s = 0; s < kSkins && prefs != nullptr; ++s) {
      const std::string& key = EquippedKey(w, s);
      if (!prefs->HasKey(key)) {
        prefs->SetInt(key, 0);
        prefs->Save();
        continue;
      }
      const int stored = prefs->GetInt(key);
      if (stored == 1) {
        // The loop goes on after a match: with 1 stored for skins 1 and 2, both are put on in
        // turn, skin 2 stays, and both keys keep their 1.
        ChangeGunSkin(GunAt(w), weapon, static_cast<SkinType>(s));
        // This follows the stored value, not the dressing: a gun whose equipped skin has no
        // material keeps its look and does not fall back to the default.
        found = true;
      } else if (stored != 0) {
        log.Warning("\"" + key + "\" holds " + std::to_string(stored) +
                    ", outside 0 to 1; the skin is taken as not equipped");
      }
    }
    if (found) continue;
    ChangeGunSkin(GunAt(w), weapon, SkinType::Default_);
    if (prefs == nullptr) continue;
    // The loop may just have stored 0 under this same key, so this write has to come after it. For
    // a gun with no stored keys, the three end as 1, 0, 0, and the next load finds the default
    // equipped without a warning.
    prefs->SetInt(EquippedKey(w, 0), 1);
    prefs->Save();
    log.Warning("No equipped skin was found in the stored preferences for " + GunName(w) +
                "; it reverts to its default skin");
  }
}

void SkinsLoader::ChangeGunSkin(engine::SceneObject* gun, WeaponName weapon, SkinType skin) {
  const auto w = static_cast<size_t>(weapon);
  const auto s = static_cast<size_t>(skin);
  // The second size check reads featuredGunsMaterials[w], so it must stay behind the check on w.
  // The casts to an unsigned type turn a negative value into a huge one, which the same checks
  // refuse.
  if (gun == nullptr || w >= featuredGunsMaterials.size() || s >= featuredGunsMaterials[w].size()) return;
  const engine::MaterialPtr& material = featuredGunsMaterials[w][s];
  if (material == nullptr) return;
  // Clearing keeps the vector's capacity, so dressing one gun after another can reuse the same
  // storage.
  renderers.clear();
  gun->FindComponentsDownward(renderers, /*includeInactive=*/true);
  for (engine::MeshRenderer* renderer : renderers)
    if (!renderer->Object().HasTag(kNoReSkin)) renderer->SetMaterial(material);
}

}  // namespace game
