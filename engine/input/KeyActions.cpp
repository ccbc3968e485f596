/*
 * Turns key presses and releases into per-action state by counting how many of an action's bound
 * keys are down. SetBindings builds a table of actions and a table of keys, where a key holds
 * indices into the actions. KeyDown and KeyUp move the counts and set the one-frame flags,
 * BeginFrame clears those flags, and the queries look actions up by name. The JSON reader at the
 * end checks a whole table before handing it over.
 */
#include "engine/input/KeyActions.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Files.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Value.h"

namespace engine {

namespace {

// The casts matter because std::tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

KeyActions::KeyActions(std::vector<KeyBinding> bindings, std::string hint) : hint_(std::move(hint)) {
  SetBindings(std::move(bindings));
}

// Rebuilds both tables, so every count starts at zero. A key physically held across the call
// changes nothing when it comes up, since KeyUp finds it not down.
void KeyActions::SetBindings(std::vector<KeyBinding> bindings) {
  bindings_ = std::move(bindings);
  actions_.clear();
  keys_.clear();
  for (const KeyBinding& b : bindings_) {
    auto action =
        std::find_if(actions_.begin(), actions_.end(), [&](const Action& a) { return a.name == b.action; });
    // Taken before push_back, which may invalidate the iterator. For a new action it equals the
    // old size, the slot the push fills.
    int index = static_cast<int>(action - actions_.begin());
    if (action == actions_.end()) actions_.push_back({b.action});
    Key* key = FindKey(b.key);
    if (key == nullptr) {
      Key k;
      k.name.reserve(b.key.size());
      for (char c : b.key) k.name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
      keys_.push_back(std::move(k));
      key = &keys_.back();
    }
    // A pair listed twice is stored once, so keysDown counts distinct keys.
    if (std::find(key->actions.begin(), key->actions.end(), index) == key->actions.end())
      key->actions.push_back(index);
  }
}

const KeyActions::Action* KeyActions::FindAction(std::string_view name) const {
  for (const Action& a : actions_)
    if (a.name == name) return &a;
  return nullptr;
}

KeyActions::Key* KeyActions::FindKey(std::string_view name) {
  for (Key& k : keys_)
    if (SameName(k.name, name)) return &k;
  return nullptr;
}

bool KeyActions::Held(std::string_view action) const {
  const Action* a = FindAction(action);
  return a != nullptr && a->keysDown > 0;
}

bool KeyActions::Pressed(std::string_view action) const {
  const Action* a = FindAction(action);
  return a != nullptr && a->pressed;
}

bool KeyActions::Released(std::string_view action) const {
  const Action* a = FindAction(action);
  return a != nullptr && a->released;
}

Vec2 KeyActions::Axis(std::string_view negativeX, std::string_view positiveX, std::string_view negativeY,
                      std::string_view positiveY) const {
  // Opposite actions held together cancel out, 1 - 1 = 0, and an unknown name counts as not held.
  auto v = [&](std::string_view n, std::string_view p) {
    return (Held(p) ? 1.0f : 0.0f) - (Held(n) ? 1.0f : 0.0f);
  };
  return {v(negativeX, positiveX), v(negativeY, positiveY)};
}

// keysDown stays as it is, so an action remains held across frames while its flags last for one.
void KeyActions::BeginFrame() {
  for (Action& a : actions_) a.pressed = a.released = false;
}

bool KeyActions::KeyDown(std::string_view name) {
  Key* key = FindKey(name);
  if (key == nullptr) return false;
  if (key->down) return true;  // a repeat
  key->down = true;
  // With Space and F both bound to Fire, pressing them takes the count to 1, then 2, and the first
  // sets pressed. Letting go takes it to 1, then 0, and the last sets released.
  for (int i : key->actions) {
    Action& a = actions_[static_cast<size_t>(i)];
    if (a.keysDown++ == 0) a.pressed = true;
  }
  return true;
}

bool KeyActions::KeyUp(std::string_view name) {
  Key* key = FindKey(name);
  if (key == nullptr) return false;
  // A release without a recorded press leaves the counts alone, which keeps keysDown from going
  // below zero.
  if (!key->down) return true;
  key->down = false;
  for (int i : key->actions) {
    Action& a = actions_[static_cast<size_t>(i)];
    if (--a.keysDown == 0) a.released = true;
  }
  return true;
}

// Goes through KeyUp so that the counts reach zero and the held actions report released.
void KeyActions::ReleaseAll() {
  for (Key& k : keys_)
    if (k.down) KeyUp(k.name);
}

namespace {

std::string Shown(const Value& v) {
  std::string text = ToJson(v, -1);
  // A text of 41 characters becomes 37 plus three dots, 40 in all.
  return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// A non-empty string: "bindings[3].action: expects a name, not 3".
bool ReadName(const JsonReader& at, std::string& out) {
  if (!at.Has()) return at.FailIfMissing();
  if (!at.Ref().IsString() || at.Ref().AsString().empty())
    return at.Fail("expects a name, not " + Shown(at.Ref()));
  out = at.Ref().AsString();
  return true;
}

}  // namespace

bool ReadKeyBindings(std::string_view json, const std::string& file, KeyActions& keys, std::string& error) {
  Value root;
  if (!JsonReader::Parse(json, file, root, error)) return false;
  const JsonReader r(root, file, error);
  if (!root.IsMap()) return r.Fail("expects an object with \"hint\" and \"bindings\", not " + Shown(root));
  if (!r.Keys({"comment", "hint", "bindings"}, "a bindings file")) return false;
  std::string hint;
  if (!r["hint"].Optional(hint)) return false;
  const JsonReader list = r["bindings"];
  if (!list.Has()) return list.FailIfMissing();
  if (!list.Ref().IsList())
    return list.Fail("expects a list of {\"key\", \"action\"}, not " + Shown(list.Ref()));
  std::vector<KeyBinding> bindings;
  bindings.reserve(list.Size());
  const bool read = list.EachItem([&](const JsonReader& entry) {
    if (!entry.Ref().IsMap()) return entry.Fail("expects {\"key\", \"action\"}, not " + Shown(entry.Ref()));
    KeyBinding b;
    if (!entry.Keys({"comment", "key", "action"}, "a binding") || !ReadName(entry["key"], b.key) ||
        !ReadName(entry["action"], b.action))
      return false;
    bindings.push_back(std::move(b));
    return true;
  });
  if (!read) return false;
  // Bindings and hint were gathered in locals, so a bad entry halfway through the list cannot
  // leave a mixed table.
  keys.SetBindings(std::move(bindings));
  keys.SetHint(std::move(hint));
  return true;
}

bool LoadKeyBindings(const std::string& path, KeyActions& keys, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text, error)) return false;
  return ReadKeyBindings(text, path, keys, error);
}

}  // namespace engine
