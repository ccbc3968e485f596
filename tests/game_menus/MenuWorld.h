#pragma once
// The world of the menu tests: the engine host over a sound recorder and a signed-in social
// platform, the stored values, what is shown, the clicks and the carousel's selection.

#include <string>
#include <utility>
#include <vector>

#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsStore.h"
#include "game/menus/PlayButton.h"
#include "game/shared/Enums.h"
#include "tests/support/TestWorld.h"

namespace menu_test {

inline constexpr const char* kRight = "Canvas/RightArrow";
inline constexpr const char* kLeft = "Canvas/LeftArrow";
inline constexpr const char* kPlay = "Canvas/Play";
inline constexpr const char* kHallwayKey = "TheHallwayScene_Unlocked";

struct MenuWorld : test_support::TestWorld {
  static test_support::WorldConfig Config() {
    test_support::WorldConfig config;
    config.recordSound = true;
    config.recordSocial = true;
    return config;
  }
  MenuWorld() : TestWorld(Config()) {}

  engine::PrefsStore& Prefs() const { return *GetEngine().Service<engine::PrefsStore>(); }
  // Stored values put in before a menu loads, as an earlier session left them.
  void Store(const std::vector<std::pair<std::string, int>>& stored) const {
    for (const auto& [key, value] : stored) Prefs().SetInt(key, value);
  }
  bool Has(const std::string& key) const { return Prefs().HasKey(key); }
  int Stored(const std::string& key) const { return Prefs().GetInt(key); }
  bool Shown(const std::string& path) const { return Find(path)->ActiveInHierarchy(); }
  size_t Plays(const std::string& clip) const { return Sound().Count(engine::AudioEventKind::OneShot, clip); }
  size_t Clicks() const { return Plays("Ui_ButtonUp"); }
  game::AvailableMaps Selected() const { return Get<game::PlayButton>(kPlay)->currentSelectedMap; }
  // A tap on a button, then the frames that let any glide it started end.
  void TapAndSettle(const std::string& path) {
    Tap(path);
    Run(1.0f);
  }
};

}  // namespace menu_test
