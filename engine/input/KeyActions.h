#pragma once
// Keyboard play on the desktop: a table that binds keys (by their names: "Space", "A",
// "Left", "Escape") to named actions, and the state of every action this frame. The table
// comes from the game (its content's input/bindings.json, read by LoadKeyBindings, or
// SetBindings), with a one-line hint of its keys for the screen. The window feeds key
// presses in; the game's controls read the actions:
//
//   auto* keys = engine.Service<engine::KeyActions>();
//   if (keys != nullptr && keys->Held("Fire")) ...;
//   Vec2 aim = keys->Axis("AimLeft", "AimRight", "AimDown", "AimUp");  // each in [-1, 1]
//
// An action is held while any key bound to it is down; Pressed and Released say whether it
// went down or up since the previous frame (both can be true for a quick tap).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct KeyBinding {
  std::string key;     // a key name, matched without regard to case
  std::string action;  // any name the game reads
};

class KeyActions {
 public:
  KeyActions() = default;  // an empty table: no key is bound
  explicit KeyActions(std::vector<KeyBinding> bindings, std::string hint = {});

  // Replaces the table (every action is let go).
  void SetBindings(std::vector<KeyBinding> bindings);
  const std::vector<KeyBinding>& Bindings() const { return bindings_; }
  // A one-line hint of the bindings for the screen (empty when the game gave none).
  void SetHint(std::string hint) { hint_ = std::move(hint); }
  const std::string& Hint() const { return hint_; }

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
  std::string hint_;
  std::vector<Action> actions_;
  std::vector<Key> keys_;
};

// Reads a table of bindings and its hint, and gives them to `keys`:
//
//   {"hint": "Space fire  R reload",
//    "bindings": [{"key": "Space", "action": "Fire"}, {"key": "R", "action": "Reload"}]}
//
// False with "<path>: bindings[3].action: expects a name, not 3" (and `keys` untouched)
// when the file cannot be read or is wrong; "comment" is allowed anywhere.
bool LoadKeyBindings(const std::string& path, KeyActions& keys, std::string& error);
bool ReadKeyBindings(std::string_view json, const std::string& file, KeyActions& keys, std::string& error);

}  // namespace engine
