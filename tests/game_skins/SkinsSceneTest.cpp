// The shipped skins scene ("SkinsScene", content/scenes/skins.json) and the README's skins
// scripts: how it is put together (the seven guns and their skin materials, the 21 skin buttons
// with their lock images, the showcase's touch area clear of every button), every gun shown in
// every skin through its buttons, the camera's place, and the scripts played as the README runs
// them, from the main menu's skins button to the Garden.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/settings/PrefKeys.h"
#include "game/skins/SkinsButtons.h"
#include "game/skins/UnlockPopUpRef.h"
#include "tests/game_skins/SkinsWorld.h"

namespace {

using game::SkinType;
using game::VarType;
using game::WeaponName;

constexpr const char* kManager = "GameController";
constexpr const char* kArea = "Canvas/ShowcaseArea";
constexpr WeaponName kGuns[] = {WeaponName::Revolver_,    WeaponName::M1911_,  WeaponName::P90_,
                                WeaponName::MachineGun2_, WeaponName::Deagle_, WeaponName::Uzi_,
                                WeaponName::RPK_};
constexpr SkinType kSkins[] = {SkinType::Default_, SkinType::Skin1_, SkinType::Skin2_};

// "Deagle" for Deagle_.
std::string Bare(std::string_view name) {
  return std::string(name.substr(0, name.size() - 1));
}

std::string ButtonPath(WeaponName gun, SkinType skin) {
  return "Canvas/SkinsPanel/" + Bare(game::NameOf(gun)) + "/" + Bare(game::NameOf(skin));
}

std::string MaterialName(WeaponName gun, SkinType skin) {
  return "skin_" + Bare(game::NameOf(gun)) + "_" + Bare(game::NameOf(skin));
}

struct ShippedWorld : skins_test::SkinsWorld {
  explicit ShippedWorld(engine::AdScript script = {}, const std::string& language = "en")
      : SkinsWorld(std::move(script), 1, language) {}
  std::string SceneName() const { return GetEngine().ActiveScene()->Name(); }
  game::DisplayManager& Shown() const { return *Get<game::DisplayManager>(kManager); }
  bool Active(const std::string& path) const { return Find(path)->ActiveInHierarchy(); }
  bool Play(const std::string& script) {
    std::string error;
    const bool loaded = engine::LoadInputScript(std::string(BACKLINE_CONTENT_DIR) + "/scripts/" + script,
                                                host.Touch(), error);
    EXPECT_TRUE(loaded) << error;
    return loaded;
  }
};

TEST(SkinsScene, TheSceneHoldsTheSevenGunsTheirSkinsAndTheTwentyOneButtons) {
  for (const char* language : {"en", "fr", "de"}) {
    SCOPED_TRACE(language);
    ShippedWorld world({}, language);
    engine::LogCapture log;
    ASSERT_TRUE(world.Load("SkinsScene"));
    world.Frames(3);
    for (const engine::LogLine& line : log.Lines())
      EXPECT_EQ(line.level, engine::LogLevel::Plain) << line.text;
    const game::DisplayManager& d = world.Shown();
    ASSERT_EQ(d.featuredGuns.size(), 7u);
    ASSERT_EQ(d.featuredGunsMaterials.size(), 7u);
    std::set<std::string> seen;
    for (WeaponName gun : kGuns) {
      const auto g = static_cast<size_t>(gun);
      EXPECT_EQ(d.featuredGuns[g].Get(), world.Find("Showcase/" + Bare(game::NameOf(gun))));
      ASSERT_EQ(d.featuredGunsMaterials[g].size(), 3u);
      for (SkinType skin : kSkins)
        EXPECT_EQ(d.featuredGunsMaterials[g][static_cast<size_t>(skin)]->Name(), MaterialName(gun, skin));
    }
    ASSERT_EQ(d.skinsButtonsComponents.size(), 21u);
    for (const game::SkinsButtons* b : d.skinsButtonsComponents) {
      const std::string path = ButtonPath(b->weaponName, b->skinType);
      EXPECT_EQ(&b->Object(), world.Find(path)) << path;
      EXPECT_TRUE(seen.insert(path).second) << path << " twice";
      EXPECT_EQ(b->isDefaultSkin, b->skinType == SkinType::Default_) << path;
      EXPECT_EQ(b->LockImage(), world.Find(path + "/Lock")) << path;
      EXPECT_EQ(world.Active(path + "/Lock"), b->skinType != SkinType::Default_) << path;
    }
    // The showcase's touch area: tagged, hit by fingers, and no button lies over it.
    const engine::SceneObject* area = world.Find(kArea);
    EXPECT_TRUE(area->HasTag("Showcase"));
    EXPECT_TRUE(area->FindComponent<engine::Image>()->raycastTarget);
    const engine::Rect2D areaRect = area->FindComponent<engine::UiRect>()->WorldRect();
    std::vector<engine::Button*> buttons;
    world.Find("Canvas")->FindComponentsDownward(buttons);
    EXPECT_GE(buttons.size(), 25u);
    for (const engine::Button* b : buttons) {
      const engine::Rect2D r = b->Object().FindComponent<engine::UiRect>()->WorldRect();
      EXPECT_EQ(engine::Rect2D::Intersect(r, areaRect).width * engine::Rect2D::Intersect(r, areaRect).height,
                0.0f)
          << b->Object().Path() << " lies over the showcase";
    }
    // On a 16:9 screen the canvas is 1080 high and the camera at x -0.08924.
    EXPECT_NEAR(world.Find("Main Camera")->Position().x, -0.08924f, 1e-4f);
  }
}

// Every gun in every skin through its buttons: shown alone, every renderer but those tagged
// "NoReSkin" in the skin's material, locked until owned.
TEST(SkinsScene, EveryButtonShowsItsGunInItsSkin) {
  for (bool owned : {false, true}) {
    SCOPED_TRACE(owned ? "every skin owned" : "a fresh store");
    ShippedWorld world;
    if (owned)
      for (WeaponName gun : kGuns)
        for (SkinType skin : {SkinType::Skin1_, SkinType::Skin2_})
          world.Prefs().SetInt(game::SkinKey(gun, skin, VarType::Owned), 1);
    ASSERT_TRUE(world.Load("SkinsScene"));
    world.Frames(2);
    for (WeaponName gun : kGuns)
      for (SkinType skin : kSkins) {
        SCOPED_TRACE(ButtonPath(gun, skin));
        world.Tap(ButtonPath(gun, skin));
        const game::DisplayManager& d = world.Shown();
        ASSERT_EQ(d.displayedWeapon, gun);
        ASSERT_EQ(d.displayedSkin, skin);
        for (WeaponName other : kGuns)
          EXPECT_EQ(world.Active("Showcase/" + Bare(game::NameOf(other))), other == gun);
        std::vector<engine::MeshRenderer*> renderers;
        world.Find("Showcase/" + Bare(game::NameOf(gun)))->FindComponentsDownward(renderers);
        int reskinned = 0, kept = 0;
        for (const engine::MeshRenderer* r : renderers) {
          const bool keeps = r->Object().HasTag("NoReSkin");
          if (keeps) {
            ++kept;
            EXPECT_TRUE(r->material == nullptr || r->material->Name().rfind("skin_", 0) != 0)
                << r->Object().Path();
          } else {
            ++reskinned;
            ASSERT_NE(r->material, nullptr) << r->Object().Path();
            EXPECT_EQ(r->material->Name(), MaterialName(gun, skin)) << r->Object().Path();
          }
        }
        EXPECT_GE(reskinned, 1);
        EXPECT_GE(kept, 1) << "each gun keeps a part of its own look";
        const bool locked = !owned && skin != SkinType::Default_;
        EXPECT_EQ(world.Active("Canvas/LockScreen"), locked);
        EXPECT_EQ(world.Active("Canvas/SaveGray"), locked);
        EXPECT_EQ(world.Usable("Canvas/Save"), !locked);
      }
  }
}

// The README's scripts, as it runs them: each run a process of its own (a world seeded 1),
// one after the other on one store (--prefs), from the menu's skins button to the Garden.
class ReadmeRuns {
 public:
  // The next run, on the store the last one left and its --pref values; `scene` empty boots as
  // the runner does.
  ShippedWorld& Next(const std::string& script, const std::string& scene, float seconds,
                     engine::AdScript ads = {}, const std::vector<std::pair<std::string, int>>& prefs = {}) {
    auto fresh = std::make_unique<ShippedWorld>(std::move(ads));
    if (last_)
      last_->Prefs().ForEach([&](std::string_view key, bool isFloat, std::int32_t i, float f) {
        if (isFloat)
          fresh->Prefs().SetFloat(key, f);
        else
          fresh->Prefs().SetInt(key, i);
      });
    for (const auto& [key, value] : prefs) fresh->Prefs().SetInt(key, value);
    last_ = std::move(fresh);
    EXPECT_TRUE(last_->Play(script));
    EXPECT_TRUE(last_->Load(scene.empty() ? "LoadingScene" : scene));
    last_->Run(seconds);
    return *last_;
  }

 private:
  std::unique_ptr<ShippedWorld> last_;
};

TEST(SkinsScene, TheSkinsScriptsPlayAsTheReadmeSays) {
  // The scripts that reach the main menu run with --pref FirstGame=1: a later visit than the
  // first, so the tutorial and the difficulty chooser do not open over the menu's buttons.
  const std::vector<std::pair<std::string, int>> kLaterVisit = {{"FirstGame", 1}};
  engine::LogCapture log;
  ReadmeRuns runs;
  {
    SCOPED_TRACE("skins_open");
    ShippedWorld& world = runs.Next("skins_open.json", "", 3, {}, kLaterVisit);
    EXPECT_EQ(world.SceneName(), "SkinsScene");
    EXPECT_EQ(world.Shown().displayedWeapon, WeaponName::Revolver_);
    EXPECT_EQ(world.Shown().displayedSkin, SkinType::Default_);
    for (WeaponName gun : kGuns)
      EXPECT_EQ(world.Stored(game::SkinKey(gun, SkinType::Default_, VarType::Equipped)), 1);
  }
  {
    SCOPED_TRACE("skins_turn_zoom");
    ShippedWorld& world = runs.Next("skins_turn_zoom.json", "SkinsScene", 4);
    EXPECT_NEAR(world.Find("Showcase")->EulerAngles().y, 143.333f, 0.01f) << "turned by -216.7 degrees";
    EXPECT_NEAR(world.Find("Showcase")->LocalScale().x, 1.6f, 1e-4f);
  }
  {
    SCOPED_TRACE("skins_locked");
    ShippedWorld& world = runs.Next("skins_locked.json", "SkinsScene", 3);
    EXPECT_EQ(world.Shown().displayedWeapon, WeaponName::Deagle_);
    EXPECT_EQ(world.Shown().displayedSkin, SkinType::Skin1_);
    EXPECT_TRUE(world.Active("Canvas/LockScreen"));
    EXPECT_EQ(world.Stored("Deagle_Skin1_Owned"), 0);
    EXPECT_NEAR(world.Find("Showcase")->EulerAngles().y, 0.0f, 1e-3f) << "the swipe turned nothing";
  }
  {
    SCOPED_TRACE("skins_unlock_save");
    engine::AdScript ads;
    ads.readySeconds = 1;                               // --ad-ready-delay 1
    ads.outcome = engine::AdScript::Outcome::Finished;  // --ad-result finished
    ShippedWorld& world = runs.Next("skins_unlock_save.json", "", 21, ads, kLaterVisit);
    EXPECT_EQ(world.SceneName(), "SkinsScene");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Plain, "Unlocked M1911_Skin1_Owned"));
    EXPECT_EQ(world.Shown().displayedWeapon, WeaponName::M1911_);
    EXPECT_EQ(world.Shown().displayedSkin, SkinType::Skin1_);
    EXPECT_FALSE(world.Active("Canvas/UnlockPopUp"));
    EXPECT_EQ(world.Get<engine::Text>("Canvas/UnlockPopUp/Panel/Line")->text, "Service pistol: Skin 1");
    EXPECT_TRUE(world.Active("Canvas/Saved"));
    int owned = 0;
    for (WeaponName gun : kGuns)
      for (SkinType skin : {SkinType::Skin1_, SkinType::Skin2_}) {
        ASSERT_TRUE(world.Has(game::SkinKey(gun, skin, VarType::Owned)));
        owned += world.Stored(game::SkinKey(gun, skin, VarType::Owned));
      }
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(world.Stored("M1911_Default_Equipped"), 0);
    EXPECT_EQ(world.Stored("M1911_Skin1_Equipped"), 1);
    EXPECT_EQ(world.Stored("M1911_Skin2_Equipped"), 0);
  }
  {
    SCOPED_TRACE("skins_back_play");
    ShippedWorld& world = runs.Next("skins_back_play.json", "SkinsScene", 5, {}, kLaterVisit);
    EXPECT_EQ(world.SceneName(), "TheGardenSceneV2");
    EXPECT_EQ(world.Stored("M1911_Skin1_Equipped"), 1) << "the saved skin is kept";
    EXPECT_EQ(world.Stored("M1911_Skin1_Owned"), 1);
  }
}

}  // namespace
