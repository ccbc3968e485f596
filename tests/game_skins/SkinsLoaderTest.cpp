// The arena's skin loader: which skin the stored equipped keys put on each gun, the keys it
// writes and the warnings it gives, lists of the wrong length; and, in both shipped arenas, the
// guns dressed from an empty store and from a stored skin, in the hand and put away, the parts
// tagged "NoReSkin" keeping their look, the default skins drawing exactly as the undressed guns
// did, and the skin materials standing apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/effects/MaterialLibrary.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/DrawList.h"
#include "game/arsenal/WeaponManager.h"
#include "game/settings/PrefKeys.h"
#include "game/shared/Enums.h"
#include "game/skins/SkinsLoader.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using game::SkinType;
using game::VarType;
using game::WeaponName;

constexpr int kGuns = game::SkinsLoader::kGuns;
constexpr int kSkins = game::SkinsLoader::kSkins;
constexpr std::array<const char*, 2> kArenas = {"TheGardenSceneV2", "TheHallwayScene"};
// Only the start of the warning: counted as it stands it matches the line of every gun, and with a
// gun's name added it matches that gun's line alone.
constexpr const char* kRevert = "No equipped skin was found in the stored preferences for ";
constexpr const char* kSightPaint = "SightPaint";

// The tests number guns and skins from 0 so that they can loop over them. The same number is the
// enum's value, the place in featuredGuns and, for a skin, the place in its gun's material list.
WeaponName Gun(int w) {
  return static_cast<WeaponName>(w);
}
SkinType Skin(int s) {
  return static_cast<SkinType>(s);
}
std::string GunName(int w) {
  return std::string(game::NameOf(Gun(w)));
}
const std::string& Key(int w, int s) {
  return game::SkinKey(Gun(w), Skin(s), VarType::Equipped);
}
// "skin_Uzi_Skin2": the shipped material of a gun's skin.
std::string Material(int w, int s) {
  // Both names end in an underscore, which substr cuts off: "Uzi_" and "Skin2_" become "Uzi" and
  // "Skin2". A name without that last underscore would lose a real letter.
  std::string gun = GunName(w), skin(game::NameOf(Skin(s)));
  return "skin_" + gun.substr(0, gun.size() - 1) + "_" + skin.substr(0, skin.size() - 1);
}
std::string MaterialOf(const engine::MeshRenderer& renderer) {
  // A renderer without a material gives an empty string, which is how the tests recognise a part
  // that was not dressed.
  return renderer.material != nullptr ? renderer.material->Name() : "";
}

// Seven stand-in guns under "Guns", each a body, a case hidden at load and a sight tagged
// "NoReSkin" painted with a material of its own; the Uzi is put away at load. The loader on
// "Loader" names them and the shipped skin materials.
std::string LoaderSceneText() {
  std::ostringstream s;
  s << R"({"name": "LoaderOnly", "objects": [{"name": "Loader", "components": [{"type": "SkinsLoader", "fields": {)";
  s << R"("featuredGuns": [)";
  for (int w = 0; w < kGuns; ++w) s << (w > 0 ? ", " : "") << "\"Guns/" << GunName(w) << "\"";
  s << "]";
  // Written out because the field names do not follow the guns' names by one rule. The order has
  // to be that of WeaponName, since entry w is filled with the materials of gun w; two names
  // swapped here would put one gun's skins on another.
  const char* lists[kGuns] = {"revolverSkins", "m1911Skins", "P90Skins", "machinegun2Skins",
                              "deagleSkins",   "uziSkins",   "rpkSkins"};
  for (int w = 0; w < kGuns; ++w) {
    s << R"(, ")" << lists[w] << R"(": [)";
    for (int k = 0; k < kSkins; ++k) s << (k > 0 ? ", " : "") << "\"" << Material(w, k) << "\"";
    s << "]";
  }
  s << R"(}}]}, {"name": "Guns", "children": [)";
  for (int w = 0; w < kGuns; ++w) {
    // Body is given no material, so whatever it wears after the load came from the loader. Sight
    // starts with a material of its own, which shows whether the loader passed it over.
    s << (w > 0 ? ", " : "") << R"({"name": ")" << GunName(w) << R"(", "active": )"
      << (Gun(w) == WeaponName::Uzi_ ? "false" : "true") << R"(, "children": [
          {"name": "Body", "components": [{"type": "MeshRenderer"}]},
          {"name": "Case", "active": false, "components": [{"type": "MeshRenderer", "fields": {"color": "#808080"}}]},
          {"name": "Sight", "tag": "NoReSkin", "components": [{"type": "MeshRenderer", "fields": {
            "material": {"name": ")"
      << kSightPaint << R"(", "colors": {"_Color": "#FF2020"}}}}]}]})";
  }
  s << "]}]}";
  return s.str();
}

struct LoaderWorld : test_support::TestWorld {
  engine::PrefsStore& Prefs() const { return host.Prefs(); }
  // Call it before loading the scene, because the loader picks the skins from what the store holds
  // during the load.
  void Store(const std::vector<std::pair<std::string, int>>& stored) const {
    for (const auto& [key, value] : stored) Prefs().SetInt(key, value);
    Prefs().Save();
  }
  // Each entry of `set` replaces one field of the scene, written as object, component, field and
  // value, for example Loader:SkinsLoader.uziSkins=[null].
  bool LoadLoaderScene(const std::vector<std::string>& set = {}) {
    return LoadText("LoaderOnly", LoaderSceneText(), set);
  }
  std::string Part(int w, const char* part) const {
    engine::MeshRenderer* r = Get<engine::MeshRenderer>("Guns/" + GunName(w) + "/" + part);
    return r != nullptr ? MaterialOf(*r) : "<none>";
  }
  // The stored values of a gun's three equipped keys; nullopt for a missing one.
  std::array<std::optional<int>, kSkins> Equipped(int w) const {
    // Starts with all three at nullopt, so a key that was never written stays distinct from one
    // stored as 0.
    std::array<std::optional<int>, kSkins> out;
    for (int s = 0; s < kSkins; ++s)
      if (Prefs().HasKey(Key(w, s))) out[static_cast<size_t>(s)] = Prefs().GetInt(Key(w, s));
    return out;
  }
};

constexpr int kUzi = static_cast<int>(WeaponName::Uzi_);

// Each case stores up to three keys for the Uzi, loads the scene and checks the look, the keys
// afterwards and the warnings. The other six guns have nothing stored and serve as the control:
// they must come out in their defaults whatever the Uzi's keys hold.
TEST(SkinsLoader, TheStoredKeysChooseTheSkinAndTheMissingOnesAreWritten) {
  using Stored = std::array<std::optional<int>, kSkins>;
  struct Case {
    const char* what;
    Stored stored;  // the Uzi's Default_, Skin1_ and Skin2_ keys before the load
    int worn;       // the skin it wears
    Stored after;
    std::vector<std::string> valueWarnings;  // the keys named for a value other than 0 or 1
    bool reverts;                            // the warning that it reverts to its default
  };
  const std::string d = Key(kUzi, 0), s1 = Key(kUzi, 1), s2 = Key(kUzi, 2);
  // Only the value 1 equips a skin. If no key holds 1, the default key is set to 1, even over
  // another value; missing keys are otherwise written as 0, and odd values elsewhere stay. In the
  // last case 5, missing and -1 become 1, 0 and -1: the 5 gives way to the default, the -1 is
  // kept, and both are named in warnings.
  const Case cases[] = {
      {"nothing stored", {}, 0, {1, 0, 0}, {}, true},
      {"Skin2_ alone", {std::nullopt, std::nullopt, 1}, 2, {0, 0, 1}, {}, false},
      {"Skin1_ equipped, the others not", {0, 1, 0}, 1, {0, 1, 0}, {}, false},
      {"the default equipped", {1, 0, 0}, 0, {1, 0, 0}, {}, false},
      {"two at 1: the later skin stays on", {0, 1, 1}, 2, {0, 1, 1}, {}, false},
      {"all three at 1", {1, 1, 1}, 2, {1, 1, 1}, {}, false},
      {"all at 0", {0, 0, 0}, 0, {1, 0, 0}, {}, true},
      {"7 is not equipped", {0, 7, 0}, 0, {1, 7, 0}, {s1}, true},
      {"-2 beside an equipped skin", {-2, 0, 1}, 2, {-2, 0, 1}, {d}, false},
      {"two odd values", {5, std::nullopt, -1}, 0, {1, 0, -1}, {d, s2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoaderWorld world;
    // Only the keys that have a value are set, so that nullopt leaves the key really missing and
    // not stored as 0.
    for (int s = 0; s < kSkins; ++s)
      if (c.stored[static_cast<size_t>(s)])
        world.Prefs().SetInt(Key(kUzi, s), *c.stored[static_cast<size_t>(s)]);
    // Saved before the load, so that unsaved changes found afterwards can only come from the
    // loader's own writes.
    world.Prefs().Save();
    LogCapture log;
    ASSERT_TRUE(world.LoadLoaderScene());

    EXPECT_EQ(world.Part(kUzi, "Body"), Material(kUzi, c.worn));
    EXPECT_EQ(world.Part(kUzi, "Case"), Material(kUzi, c.worn)) << "a hidden part is dressed too";
    EXPECT_EQ(world.Part(kUzi, "Sight"), kSightPaint) << "a NoReSkin part keeps its own material";
    EXPECT_EQ(world.Equipped(kUzi), c.after);
    EXPECT_FALSE(world.Prefs().HasUnsavedChanges()) << "every write is saved";
    // The total is checked first and each expected key after it, so a warning about the wrong key
    // cannot hide behind a right count.
    EXPECT_EQ(log.Count(LogLevel::Warning, ", outside 0 to 1; the skin is taken as not equipped"),
              static_cast<int>(c.valueWarnings.size()));
    for (int s = 0; s < kSkins; ++s) {
      const std::string& key = Key(kUzi, s);
      if (std::find(c.valueWarnings.begin(), c.valueWarnings.end(), key) == c.valueWarnings.end()) continue;
      // Every key listed in valueWarnings has a stored value in its case, so the fallback of 0
      // only keeps the expression valid.
      const std::string value = std::to_string(c.stored[static_cast<size_t>(s)].value_or(0));
      EXPECT_EQ(log.Count(LogLevel::Warning, "\"" + key + "\" holds " + value + ", outside 0 to 1"), 1)
          << key;
    }
    EXPECT_EQ(log.Count(LogLevel::Warning, kRevert + GunName(kUzi) + "; it reverts to its default skin"),
              c.reverts ? 1 : 0);
    // The six other guns found an empty store.
    EXPECT_EQ(log.Count(LogLevel::Warning, kRevert), (c.reverts ? 1 : 0) + kGuns - 1);
    // An empty text matches an error of any wording, so this asks for no errors at all.
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);
    for (int w = 0; w < kGuns; ++w)
      if (w != kUzi) {
        EXPECT_EQ(world.Part(w, "Body"), Material(w, 0)) << GunName(w);
      }
  }
}

// The loader dresses the Uzi while it is inactive. Activating it and running two frames shows that
// nothing in its own start-up puts the old look back, neither on the body nor on the sight.
TEST(SkinsLoader, AGunPutAwayAtTheStartWearsItsSkinWhenTakenUp) {
  LoaderWorld world;
  world.Store({{Key(kUzi, 2), 1}});
  ASSERT_TRUE(world.LoadLoaderScene());
  engine::SceneObject* uzi = world.Find("Guns/Uzi_");
  // Without this the test could pass on a gun that was active all along.
  ASSERT_FALSE(uzi->ActiveInHierarchy());
  uzi->SetActive(true);
  world.Frames(2);
  EXPECT_EQ(world.Part(kUzi, "Body"), Material(kUzi, 2));
  EXPECT_EQ(world.Part(kUzi, "Sight"), kSightPaint);
}

TEST(SkinsLoader, ListsOfTheWrongLengthAreNamedAndWhatTheyHoldIsStillUsed) {
  // Builds the override for featuredGuns. The remainder lets the list run past seven: guns(8)
  // names Guns/Revolver_ again as its eighth entry. `nullAt` puts a bare null at that index, and
  // its default of -1 matches none.
  auto guns = [](int count, int nullAt = -1) {
    std::string list = "Loader:SkinsLoader.featuredGuns=[";
    for (int w = 0; w < count; ++w)
      list +=
          (w > 0 ? ", " : "") + (w == nullAt ? std::string("null") : "\"Guns/" + GunName(w % kGuns) + "\"");
    return list + "]";
  };
  // The entries bring their own quotes, so that a bare null can stand among the material names.
  auto uziSkins = [](const std::vector<std::string>& entries) {
    std::string list = "Loader:SkinsLoader.uziSkins=[";
    for (size_t i = 0; i < entries.size(); ++i) list += (i > 0 ? ", " : "") + entries[i];
    return list + "]";
  };
  // `undressed` lists guns by number, and a `uziStored` of -1 means that nothing is stored for the
  // Uzi.
  struct Case {
    const char* what;
    std::string set;
    std::string error;           // the creation step's error line, in part
    std::vector<int> undressed;  // the guns left in their own look
    int uziStored = -1;          // the Uzi's skin stored as equipped before the load, if any
  };
  // An error about a list does not by itself leave the gun undressed; what counts is whether the
  // worn skin's entry is there. Two Uzi materials fill places 0 and 1, so with Skin1_ equipped the
  // gun is dressed, while Skin2_ needs place 2 and leaves it in its own look. Extra entries, an
  // eighth gun or a fourth material, are reported and otherwise change nothing.
  const Case cases[] = {
      {"six guns",
       guns(6),
       "Loader: SkinsLoader.featuredGuns: holds 6 guns, not 7 (one for each of Revolver_, M1911_",
       {6}},
      {"no guns", guns(0), "Loader: SkinsLoader.featuredGuns: holds 0 guns, not 7", {0, 1, 2, 3, 4, 5, 6}},
      {"eight guns", guns(8), "Loader: SkinsLoader.featuredGuns: holds 8 guns, not 7", {}},
      {"a gun that names nothing",
       guns(7, 3),
       "Loader: SkinsLoader.featuredGuns[3] names no object; MachineGun2_ is not dressed",
       {3}},
      {"two Uzi skins, Skin1_ equipped",
       uziSkins({"\"skin_Uzi_Default\"", "\"skin_Uzi_Skin1\""}),
       "Loader: SkinsLoader.uziSkins: holds 2 materials, not 3 (Default_, Skin1_, Skin2_ in that order)",
       {},
       1},
      {"two Uzi skins, Skin2_ equipped",
       uziSkins({"\"skin_Uzi_Default\"", "\"skin_Uzi_Skin1\""}),
       "Skin2_ in that order); Uzi_ is not dressed in the skins it lacks",
       {kUzi},
       2},
      {"no Uzi skins", uziSkins({}), "Loader: SkinsLoader.uziSkins: holds 0 materials, not 3", {kUzi}},
      {"four Uzi skins, Skin2_ equipped",
       uziSkins({"\"skin_Uzi_Default\"", "\"skin_Uzi_Skin1\"", "\"skin_Uzi_Skin2\"", "\"skin_Uzi_Skin1\""}),
       "Loader: SkinsLoader.uziSkins: holds 4 materials, not 3",
       {},
       2},
      {"an Uzi skin that names nothing",
       uziSkins({"null", "\"skin_Uzi_Skin1\"", "\"skin_Uzi_Skin2\""}),
       "Loader: SkinsLoader.uziSkins[0] names no material; Uzi_ is not dressed in Default_",
       {kUzi}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoaderWorld world;
    if (c.uziStored >= 0) world.Store({{Key(kUzi, c.uziStored), 1}});
    LogCapture log;
    ASSERT_TRUE(world.LoadLoaderScene({c.set}));
    // Together the two counts ask for this error exactly once and for no other error beside it.
    EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 1);
    world.Frames(2);
    for (int w = 0; w < kGuns; ++w) {
      SCOPED_TRACE(GunName(w));
      // Only the Uzi can have a stored skin here, so the other guns are expected in skin 0.
      const int worn = w == kUzi && c.uziStored >= 0 ? c.uziStored : 0;
      const bool undressed = std::find(c.undressed.begin(), c.undressed.end(), w) != c.undressed.end();
      EXPECT_EQ(world.Part(w, "Body"), undressed ? "" : Material(w, worn));
      // The keys follow the rules whatever the lists hold.
      std::array<std::optional<int>, kSkins> keys{0, 0, 0};
      // This holds for undressed guns too: with Skin2_ stored and only two materials, the Uzi's
      // keys still end as 0, 0, 1.
      keys[static_cast<size_t>(worn)] = 1;
      EXPECT_EQ(world.Equipped(w), keys);
    }
    // The Uzi gives no revert warning when a skin was stored for it, which leaves six; otherwise
    // all seven guns warn, also those the lists leave out.
    EXPECT_EQ(log.Count(LogLevel::Warning, kRevert), c.uziStored >= 0 ? kGuns - 1 : kGuns);
  }
}

// The arenas ------------------------------------------------------------------------------

constexpr const char* kHolder = "Player/Main Camera/WeaponHolder/";

// The store belongs to the world and not to the scene, so a second Load in the same test finds the
// keys that the first one wrote.
struct SkinsArena : test_support::TestWorld {
  engine::PrefsStore& Prefs() const { return host.Prefs(); }
  // Every mesh renderer of a gun's model, with whether its object is tagged "NoReSkin".
  std::vector<std::pair<engine::MeshRenderer*, bool>> Parts(int w) const {
    std::vector<engine::MeshRenderer*> renderers;
    // Guns that are put away must be searched as well, since the tests check all seven right after
    // the load, when most are not in the hand.
    Find(kHolder + GunName(w))->FindComponentsDownward(renderers, true);
    std::vector<std::pair<engine::MeshRenderer*, bool>> parts;
    for (engine::MeshRenderer* r : renderers) parts.emplace_back(r, r->Object().HasTag("NoReSkin"));
    return parts;
  }
  // Fails unless every part of the gun not tagged "NoReSkin" draws with skin `s` and the
  // others with no material, as the gun templates give them.
  void ExpectDressed(int w, int s) const {
    SCOPED_TRACE(GunName(w) + " in " + Material(w, s));
    const auto parts = Parts(w);
    int dressed = 0, kept = 0;
    for (const auto& [renderer, keepsLook] : parts) {
      EXPECT_EQ(MaterialOf(*renderer), keepsLook ? "" : Material(w, s)) << renderer->Object().Path();
      // Counts the part on the side it belongs to, for the two checks after the loop.
      ++(keepsLook ? kept : dressed);
    }
    // These minimums keep the test from passing on a gun whose renderers were not found, where the
    // loop above would check nothing.
    EXPECT_GE(dressed, 1) << "a skin shows on the gun";
    EXPECT_GE(kept, 1) << "a part keeps its look";
  }
  game::WeaponManager& Manager() const { return *Get<game::WeaponManager>("Player"); }
  // Takes gun `w` up as the unlock button does, the ones before it unlocked first.
  void TakeUp(int w) {
    while (Manager().UnlockedCount() <= w) Manager().UnlockNextWeapon();
    // Gun w can be chosen only once w + 1 guns are unlocked, which the loop has seen to: for the
    // Uzi, number 5, it goes on until the count is 6.
    Manager().ChangeWeaponInHands(w);
    Frames(2);
  }
};

// Each arena takes a turn as the first load on an empty store, and the other one then loads on the
// store this leaves behind. So both are tested with the warnings and without them.
TEST(ArenaSkins, AnEmptyStoreDressesEveryGunInItsDefaultWithAWarningOnlyTheFirstTime) {
  for (const std::string arena : kArenas) {
    SCOPED_TRACE(arena);
    SkinsArena world;
    {
      // Limited to this block so that the second load gets a capture of its own, in which the
      // seven warnings of the first do not appear.
      LogCapture log;
      ASSERT_TRUE(world.Load(arena));
      EXPECT_EQ(log.Count(LogLevel::Warning, kRevert), kGuns);
      for (int w = 0; w < kGuns; ++w) {
        EXPECT_EQ(log.Count(LogLevel::Warning, kRevert + GunName(w) + "; it reverts to its default skin"), 1);
        EXPECT_EQ(world.Prefs().GetInt(Key(w, 0)), 1);
        for (int s = 1; s < kSkins; ++s) {
          EXPECT_TRUE(world.Prefs().HasKey(Key(w, s))) << Key(w, s);
          EXPECT_EQ(world.Prefs().GetInt(Key(w, s)), 0) << Key(w, s);
        }
        world.ExpectDressed(w, 0);
      }
      EXPECT_FALSE(world.Prefs().HasUnsavedChanges());
      int keys = 0, owned = 0;
      world.Prefs().ForEach([&](std::string_view key, bool, int, float) {
        // Adding the bool counts 1 for each key with that ending. Seven guns with three skins each
        // make 21 equipped keys, so neither a missing nor a stray one goes unnoticed.
        keys += key.ends_with("_Equipped");
        owned += key.ends_with("_Owned");
      });
      EXPECT_EQ(keys, kGuns * kSkins);
      EXPECT_EQ(owned, 0) << "the loader writes only equipped keys";
    }
    // The next arena, the same store: nothing to warn about, the same look.
    LogCapture log;
    ASSERT_TRUE(world.Load(arena == kArenas[0] ? kArenas[1] : kArenas[0]));
    // After the first load every gun has its default key at 1, so none of them has to revert.
    EXPECT_EQ(log.Count(LogLevel::Warning, kRevert), 0);
    // A warning about a value quotes its key, which ends in "_Equipped", so this rules those
    // warnings out too.
    EXPECT_EQ(log.Count(LogLevel::Warning, "_Equipped"), 0);
    for (int w = 0; w < kGuns; ++w) world.ExpectDressed(w, 0);
  }
}

// Two guns get a stored skin: the revolver, which is in the hand at the start, and the Uzi, which
// is put away. Both are checked before and after the Uzi is taken up, so a change of weapon may
// not disturb either look.
TEST(ArenaSkins, AStoredSkinIsWornInTheHandAndByAGunTakenUpLater) {
  const int revolver = static_cast<int>(WeaponName::Revolver_);
  for (const std::string arena : kArenas) {
    SCOPED_TRACE(arena);
    SkinsArena world;
    world.Prefs().SetInt(Key(kUzi, 2), 1);
    world.Prefs().SetInt(Key(revolver, 1), 1);
    world.Prefs().Save();
    LogCapture log;
    ASSERT_TRUE(world.Load(arena));
    world.Frames(2);
    ASSERT_TRUE(world.Find(kHolder + GunName(revolver))->ActiveInHierarchy())
        << "the revolver is in the hand";
    ASSERT_FALSE(world.Find(kHolder + GunName(kUzi))->ActiveInHierarchy()) << "the Uzi is put away";
    world.ExpectDressed(revolver, 1);
    world.ExpectDressed(kUzi, 2);
    // Five guns are left with nothing stored, and the two counts below make sure that the warnings
    // are theirs.
    EXPECT_EQ(log.Count(LogLevel::Warning, kRevert), kGuns - 2);
    EXPECT_EQ(log.Count(LogLevel::Warning, kRevert + GunName(kUzi)), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning, kRevert + GunName(revolver)), 0);
    EXPECT_EQ(world.Prefs().GetInt(Key(kUzi, 0)), 0) << "a stored skin leaves the default unequipped";

    world.TakeUp(kUzi);
    ASSERT_TRUE(world.Find(kHolder + GunName(kUzi))->ActiveInHierarchy());
    ASSERT_FALSE(world.Find(kHolder + GunName(revolver))->ActiveInHierarchy());
    world.ExpectDressed(kUzi, 2);
    world.ExpectDressed(revolver, 1);
  }
}

// The shape instances one frame draws, in order, as colour and emission.
std::vector<std::pair<engine::Vec4, engine::Vec4>> Drawn(SkinsArena& world) {
  // The main camera gathers the list straight from the scene, without a frame being run. Two calls
  // in a row therefore differ only by what the test changed in between, and their entries can be
  // compared one by one.
  engine::DrawList list;
  list.Gather(world.GetEngine(), engine::Camera::Main(world.GetEngine()), 0, nullptr);
  std::vector<std::pair<engine::Vec4, engine::Vec4>> drawn;
  for (const auto& shape : list.Opaque())
    for (const engine::ShapeInstance& i : shape) drawn.emplace_back(i.color, i.emission);
  // See-through shapes are added behind the opaque ones. A skin that moved a part from one group
  // to the other would shift the entries after it and show up as extra differences.
  for (const engine::SeeThroughInstance& i : list.SeeThrough())
    drawn.emplace_back(i.instance.color, i.instance.emission);
  return drawn;
}

// For each gun the frame is gathered as the loader dressed it, then again with the materials taken
// off the parts that take a skin. The first list is what the player sees, and the second stands
// for the gun without a loader.
TEST(ArenaSkins, EachGunInItsDefaultSkinDrawsAsTheUndressedGunAndEachOtherSkinDiffers) {
  for (const std::string arena : kArenas) {
    SCOPED_TRACE(arena);
    for (int s = 0; s < kSkins; ++s) {
      SkinsArena world;
      // Stores the same skin number for every gun, so one load of the arena covers seven
      // materials.
      for (int w = 0; w < kGuns; ++w) world.Prefs().SetInt(Key(w, s), 1);
      world.Prefs().Save();
      ASSERT_TRUE(world.Load(arena));
      for (int w = 0; w < kGuns; ++w) {
        SCOPED_TRACE(Material(w, s));
        world.TakeUp(w);
        const auto dressed = Drawn(world);
        for (const auto& [renderer, keepsLook] : world.Parts(w))
          if (!keepsLook) renderer->SetMaterial(nullptr);
        const auto undressed = Drawn(world);
        // The comparison below goes by index, so it needs lists of equal length and stops here if
        // they are not.
        ASSERT_EQ(dressed.size(), undressed.size());
        if (s == 0) {
          // Compared exactly, without a tolerance. That works because the default material is pure
          // white, and multiplying a tint by 1 leaves it unchanged.
          EXPECT_TRUE(dressed == undressed) << "the default skin changes nothing that is drawn";
        } else {
          size_t changed = 0;
          for (size_t i = 0; i < dressed.size(); ++i) changed += dressed[i] != undressed[i];
          // Those parts of the gun that take a skin and are in view, and nothing else.
          const engine::Camera& camera = *engine::Camera::Main(world.GetEngine());
          // Parts that are switched off or out of the camera's view are not drawn and cannot
          // differ, so they are left out of the expected number. The match also relies on each
          // part drawing one shape instance.
          size_t reskinned = 0;
          for (const auto& [renderer, keepsLook] : world.Parts(w))
            reskinned +=
                !keepsLook && renderer->ActiveAndEnabled() && engine::IsVisibleFrom(*renderer, camera);
          EXPECT_GE(reskinned, 1u);
          EXPECT_EQ(changed, reskinned) << "exactly the gun's parts in view that take a skin look different";
        }
        // Puts the skin back, so that the gun is again as the loader left it when the next one is
        // taken up.
        for (const auto& [renderer, keepsLook] : world.Parts(w))
          if (!keepsLook)
            renderer->SetMaterial(world.GetEngine().Service<engine::MaterialLibrary>()->Find(Material(w, s)));
      }
    }
  }
}

// The drawn colour of a part: the material's colour times the renderer's, plus the glow.
engine::Vec3 Look(const engine::Material& m, const engine::Color& tint) {
  // The glow is added after the tint and is not multiplied by it. The sum is capped at 1 per
  // channel: a colour of 0.8 with a tint of 0.5 and a glow of 0.7 gives 1.1 and counts as 1. Two
  // skins that both go over the cap therefore count as alike, however far apart their sums are.
  const engine::Color c = m.MainColor();
  engine::Vec3 look(c.r * tint.r, c.g * tint.g, c.b * tint.b);
  // An emission colour counts only while its keyword is on; a material may hold one without
  // glowing.
  if (m.IsKeywordEnabled("_EMISSION")) {
    const engine::Color e = m.GetColor("_EmissionColor");
    look += engine::Vec3(e.r, e.g, e.b);
  }
  return glm::min(look, engine::Vec3(1));
}

// Checks the shipped materials themselves, on the real parts of each gun, because a part's own
// colour can bring two skins close together that are far apart on white.
TEST(SkinMaterials, TheDefaultIsPlainWhiteAndTheThreeSkinsOfAGunStandApart) {
  SkinsArena world;
  ASSERT_TRUE(world.Load(kArenas[0]));
  const engine::MaterialLibrary& library = *world.GetEngine().Service<engine::MaterialLibrary>();
  for (int w = 0; w < kGuns; ++w) {
    SCOPED_TRACE(GunName(w));
    std::array<engine::MaterialPtr, kSkins> skins;
    for (int s = 0; s < kSkins; ++s) {
      skins[static_cast<size_t>(s)] = library.Find(Material(w, s));
      // Stops the test here on a missing material, before the lines below use the pointer.
      ASSERT_NE(skins[static_cast<size_t>(s)], nullptr) << Material(w, s);
      EXPECT_EQ(skins[static_cast<size_t>(s)]->Shader(), "Standard");
    }
    const engine::Color white = skins[0]->MainColor();
    EXPECT_TRUE(white.r == 1 && white.g == 1 && white.b == 1 && white.a == 1)
        << "times the tint, exactly the tint";
    // A glow would be added on top of the tint, so the default has to be without one to leave the
    // gun's look alone.
    EXPECT_FALSE(skins[0]->IsKeywordEnabled("_EMISSION"));
    // On every part that takes a skin, any two skins differ clearly in at least one channel.
    for (const auto& [renderer, keepsLook] : world.Parts(w)) {
      if (keepsLook) continue;
      // Starting b above a visits each pair once: 0 with 1, 0 with 2, and 1 with 2.
      for (int a = 0; a < kSkins; ++a)
        for (int b = a + 1; b < kSkins; ++b) {
          const engine::Vec3 d = glm::abs(Look(*skins[static_cast<size_t>(a)], renderer->color) -
                                          Look(*skins[static_cast<size_t>(b)], renderer->color));
          // The largest of the three differences decides: 0.05, 0.2 and 0.1 pass because of the
          // 0.2, while three differences of 0.1 fail.
          EXPECT_GT(std::max({d.x, d.y, d.z}), 0.15f)
              << renderer->Object().Path() << ": " << Material(w, a) << " and " << Material(w, b);
        }
    }
  }
}

}  // namespace
