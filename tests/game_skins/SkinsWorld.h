#pragma once
// The world of the skins tests: a small skins scene built as text (seven stand-in guns of two
// boxes each plus a sight tagged "NoReSkin", a material of its own per skin, the 21 skin
// buttons with their swatch and lock image, the showcase's touch area, save and reset with
// their grey overlays, the lock screen, the unlock offer with its no-video notice, the two
// pop-ups, the saved notice and the button back to the main menu), the stored values, what
// is shown and the fingers on the showcase. The canvas is the 1920 x 1080 screen at scale 1.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/input/TouchInput.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/services/ads/LocalAdService.h"
#include "engine/ui/Controls.h"
#include "game/shared/Enums.h"
#include "game/skins/DisplayManager.h"
#include "game/skins/TouchFeatures.h"
#include "tests/support/TestWorld.h"

namespace skins_test {

inline constexpr const char* kManager = "GameManager";
inline constexpr const char* kShowcase = "Showcase";
inline constexpr const char* kTouchArea = "Canvas/ShowcaseArea";
inline constexpr const char* kSave = "Canvas/Save";
inline constexpr const char* kSaveGray = "Canvas/SaveGray";
inline constexpr const char* kReset = "Canvas/Reset";
inline constexpr const char* kResetGray = "Canvas/ResetGray";
inline constexpr const char* kLockScreen = "Canvas/LockScreen";
inline constexpr const char* kUnlock = "Canvas/Unlock";
inline constexpr const char* kNoVideo = "Canvas/NoVideo";
inline constexpr const char* kUnlockPopUp = "Canvas/UnlockPopUp";
inline constexpr const char* kPopUpLine = "Canvas/UnlockPopUp/Line";
inline constexpr const char* kContinue = "Canvas/UnlockPopUp/Continue";
inline constexpr const char* kFullUnlockPopUp = "Canvas/FullUnlockPopUp";
inline constexpr const char* kSaved = "Canvas/Saved";
inline constexpr const char* kBack = "Canvas/Back";
inline constexpr float kSavedSeconds = 1.5f;
inline constexpr float kRotateSpeed = 10;
inline constexpr float kMinZoom = 0.6f;
inline constexpr float kMaxZoom = 1.8f;
inline constexpr float kZoomSlowDown = 0.3f;

// The scene's text, with the canvas laid out on a 1920 x 1080 screen.
std::string SceneText();
// "Canvas/Skins/Deagle_Skin1_": the button of a gun's skin.
std::string ButtonPath(game::WeaponName gun, game::SkinType skin);
// "Showcase/Deagle_": the showcase gun.
std::string GunPath(game::WeaponName gun);
// The name of the test's material for a gun's skin ("Deagle_Skin1_").
std::string MaterialName(game::WeaponName gun, game::SkinType skin);

struct SkinsWorld : test_support::TestWorld {
  static test_support::WorldConfig Config(std::uint64_t seed, const std::string& language) {
    test_support::WorldConfig config;
    config.seed = seed;
    config.recordSound = true;
    config.systemLanguage = language;
    return config;
  }
  explicit SkinsWorld(engine::AdScript script = {}, std::uint64_t seed = 1,
                      const std::string& language = "en");

  // Stored values put in before the scene loads, as an earlier session left them.
  void Store(const std::vector<std::pair<std::string, int>>& stored) const {
    for (const auto& [key, value] : stored) Prefs().SetInt(key, value);
  }
  bool LoadSkins(const std::vector<std::pair<std::string, int>>& stored = {},
                 const std::vector<std::string>& set = {});

  engine::PrefsStore& Prefs() const { return *GetEngine().Service<engine::PrefsStore>(); }
  engine::LocalAdService& Ads() const { return *ads; }
  bool Has(const std::string& key) const { return Prefs().HasKey(key); }
  int Stored(const std::string& key) const { return Prefs().GetInt(key); }
  // Every stored key with its value, as text (to see that nothing changed).
  std::string StoredText() const;
  bool Shown(const std::string& path) const { return Find(path)->ActiveInHierarchy(); }
  bool Usable(const std::string& path) const { return Get<engine::Button>(path)->IsUsable(); }
  size_t Clicks() const { return Sound().Count(engine::AudioEventKind::OneShot, "Ui_ButtonUp"); }
  game::DisplayManager& Display() const { return *Get<game::DisplayManager>(kManager); }
  game::TouchFeatures& Touch() const { return *Get<game::TouchFeatures>(kManager); }
  engine::SceneObject& Showcase() const { return *Find(kShowcase); }
  // The material name each renderer of a gun draws with, in depth-first order.
  std::vector<std::string> MaterialsOf(game::WeaponName gun) const;
  // The guns shown now.
  std::vector<game::WeaponName> ShownGuns() const;
  // The lock shown (true) or the unlocked look (false): the lock screen, both overlays, save and
  // reset off, touch off, all together; a failure when they disagree.
  bool LockedLook() const;
  engine::Color TintOf(game::WeaponName gun, game::SkinType skin) const;

  // A tap on a skin button (down, a frame, up, a frame).
  void Select(game::WeaponName gun, game::SkinType skin) { Tap(ButtonPath(gun, skin)); }
  // A press on an object and its release a frame later, then a frame.
  void PressAndLift(const std::string& path) {
    Press(path);
    Frames(1);
    Lift();
    Frames(1);
  }
  // A finger down at a point, moved by `step` pixels in each of `moves` frames, and lifted.
  void Swipe(engine::Vec2 from, engine::Vec2 step, int moves, int finger = 0);

 private:
  engine::LocalAdService* ads = nullptr;
};

}  // namespace skins_test
