#pragma once
// Keyboard play on the desktop: a table that binds keys (by their names: "Space", "A",
// "Left", "Escape") to named actions, and the state of every action this frame. The window
// feeds key presses in; the game's controls read the actions:
//
//   auto* keys = engine.Service<engine::KeyActions>();
//   if (keys != nullptr && keys->Held("Fire")) ...;
//   Vec2 aim = keys->Axis("AimLeft", "AimRight", "AimDown", "AimUp");  // each in [-1, 1]
//
// An action is held while any key bound to it is down; Pressed and Released say whether it
// went down or up since the previous frame (both can be true for a quick tap).

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct KeyBinding {
  std::string key;     // a key name, matched without regard to case
  std::string action;  // any name the game reads
};

class KeyActions {
 public:
  KeyActions();  // with DefaultBindings()

  // Arrows or WASD steer the aim, Space fires, R reloads, Q and E cycle the guns, Escape
  // opens the settings, F3 shows the frame statistics.
  static std::vector<KeyBinding> DefaultBindings();
  // Replaces the table (every action is let go).
  void SetBindings(std::vector<KeyBinding> bindings);
  const std::vector<KeyBinding>& Bindings() const { return bindings_; }
  // A one-line hint of the bindings for the screen.
  std::string Hint() const;

  bool Held(std::string_view action) const;
  bool Pressed(std::string_view action) const;
  bool Released(std::string_view action) const;
  // -1, 0 or +1 on each axis from four actions.
  Vec2 Axis(std::string_view negativeX, std::string_view positiveX, std::string_view negativeY,
            std::string_view positiveY) const;

  // The device's side. A frame's events come between two BeginFrame calls.
  void BeginFrame();
  // True when the key is bound to something.
  bool KeyDown(std::string_view key);
  bool KeyUp(std::string_view key);
  // Lets go of everything (the window lost the focus).
  void ReleaseAll();

 private:
  struct Action {
    std::string name;
    int keysDown = 0;
    bool pressed = false;
    bool released = false;
  };
  struct Key {
    std::string name;  // lower case
    bool down = false;
    std::vector<int> actions;
  };
  const Action* FindAction(std::string_view name) const;
  Key* FindKey(std::string_view name);

  std::vector<KeyBinding> bindings_;
  std::vector<Action> actions_;
  std::vector<Key> keys_;
};

}  // namespace engine
