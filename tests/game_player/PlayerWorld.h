#pragma once
// The shared test world (the engine host, preferences in memory) and a small range for the
// player's controls: the player with PlayerLook, AimAssist, PlayerMove and PlayerMoveJoyStick, the
// main camera with its pan/tilt aim and a gun on the layer "Interactable" below it, an
// interface canvas of 1920 x 1080 at scale 1 (canvas units are pixels) with a fire button,
// the crosshair joystick, the crosshair and a plain button, and stand-in zombies with a head
// and a body. Fingers are put down, moved and lifted one frame at a time.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/camera/PanTiltAim.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/host/EngineHost.h"
#include "engine/input/TouchInput.h"
#include "engine/prefs/PrefsStore.h"
#include "game/player/AimAssist.h"
#include "game/player/MoveCrosshair.h"
#include "game/player/PlayerLook.h"
#include "game/player/PlayerMove.h"
#include "game/shared/IInteractable.h"
#include "tests/support/TestWorld.h"

namespace player_test {

// Counts the taps that reach it.
class TapCounter : public engine::Component, public game::IInteractable {
 public:
  int taps = 0;
  void Interact() override { ++taps; }
};

struct StandIn {
  std::string name;
  engine::Vec3 position{0, 0, 10};
  bool active = true;
  int heads = 1;  // hit zones tagged "Head" (a well-made zombie has one)
};

struct RangeLayout {
  std::vector<StandIn> zombies;
  // A wall across the range, between the player and the zombies.
  bool wall = false;
  // 'Path:Component.field=value' assignments applied before the creation steps, as --set does.
  std::vector<std::string> set;
};

// Screen points of the range's interface (pixels, origin bottom left).
inline const engine::Vec2 kFireButton{1700, 200};
inline const engine::Vec2 kJoystick{250, 250};
inline const engine::Vec2 kButton{1375, 875};
inline const engine::Vec2 kWorld{960, 700};

class PlayerWorld : public test_support::TestWorld {
 public:
  explicit PlayerWorld(std::uint64_t seed = 1);

  static std::string RangeText(const RangeLayout& layout);
  bool LoadRange(const RangeLayout& layout = {});

  // A finger event at a screen point, then one frame.
  void Down(int finger, engine::Vec2 at);
  void Move(int finger, engine::Vec2 at);
  void Up(int finger, engine::Vec2 at);
  void Cancel(int finger);

  game::PlayerLook* Look() const { return Get<game::PlayerLook>("Player"); }
  game::AimAssist* Assist() const { return Get<game::AimAssist>("Player"); }
  game::PlayerMove* Mover() const { return Get<game::PlayerMove>("Player"); }
  game::MoveCrosshair* Crosshair() const { return Get<game::MoveCrosshair>("Canvas/Crosshair"); }
  engine::PanTiltAim* Aim() const { return Get<engine::PanTiltAim>("Player/Main Camera"); }
  int Taps() const { return Get<TapCounter>("Player/Main Camera/Gun")->taps; }
  // Where the gun in hand is on the screen.
  engine::Vec2 GunOnScreen() const;
  // Where a world point is on the screen.
  engine::Vec2 OnScreen(engine::Vec3 world) const;

  engine::Engine& engine() const { return GetEngine(); }
  engine::PrefsStore& Prefs() const { return host.Prefs(); }
};

}  // namespace player_test
