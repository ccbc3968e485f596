// Key actions: a table of keys bound to named actions, each action's state per frame, and
// the file a game gives its table in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/KeyActions.h"

namespace {

using engine::KeyActions;
using engine::KeyBinding;

// A table of the shape a game gives: two keys for some actions.
std::vector<KeyBinding> Table() {
  // An action gets several keys by standing in several rows. The tests rely on the pairs for
  // aiming and on Space and R being the only keys of their actions.
  return {{"Left", "AimLeft"}, {"A", "AimLeft"}, {"Right", "AimRight"}, {"D", "AimRight"},
          {"Up", "AimUp"},     {"W", "AimUp"},   {"Down", "AimDown"},   {"S", "AimDown"},
          {"Space", "Fire"},   {"R", "Reload"}};
}

// KeyDown returns whether the key is bound to anything. Asking about an action that no table names
// is allowed and gives false.
TEST(KeyActions, WithoutATableNoKeyIsBound) {
  KeyActions keys;
  EXPECT_FALSE(keys.KeyDown("Space"));
  EXPECT_FALSE(keys.Held("Fire"));
  EXPECT_EQ(keys.Hint(), "");
}

// BeginFrame ends the one-frame states, pressed and released, and leaves the held state alone. It
// has to come before the key events of its frame, or it would wipe out what they have just set.
TEST(KeyActions, PressAndReleaseLastOneFrameWhileHoldLasts) {
  KeyActions keys(Table());
  keys.BeginFrame();
  keys.KeyDown("Space");
  EXPECT_TRUE(keys.Pressed("Fire"));
  keys.BeginFrame();
  keys.KeyDown("Space");  // a repeat of a held key is no new press
  EXPECT_TRUE(keys.Held("Fire"));
  EXPECT_FALSE(keys.Pressed("Fire"));
  keys.BeginFrame();
  keys.KeyUp("Space");
  EXPECT_FALSE(keys.Held("Fire"));
  EXPECT_TRUE(keys.Released("Fire"));
  keys.BeginFrame();
  EXPECT_FALSE(keys.Released("Fire"));
}

// The key is up at the start and at the end of this frame, so comparing held states between frames
// would miss the tap. Both marks have to be set by the events themselves and last until the next
// BeginFrame.
TEST(KeyActions, AQuickTapIsBothPressedAndReleasedInItsFrame) {
  KeyActions keys(Table());
  keys.BeginFrame();
  keys.KeyDown("R");
  keys.KeyUp("R");
  EXPECT_TRUE(keys.Pressed("Reload"));
  EXPECT_TRUE(keys.Released("Reload"));
  EXPECT_FALSE(keys.Held("Reload"));
}

// Letting go of Left leaves the action held because A is still down. The press comes as "a" and
// the release as "A"; if these counted as two keys, the action would stay held at the end.
TEST(KeyActions, TwoKeysOfOneActionHoldItUntilBothAreUp) {
  KeyActions keys(Table());
  keys.KeyDown("Left");
  keys.KeyDown("a");  // names match whatever their case
  keys.KeyUp("Left");
  EXPECT_TRUE(keys.Held("AimLeft"));
  keys.KeyUp("A");
  EXPECT_FALSE(keys.Held("AimLeft"));
}

// The arguments are the negative and positive x actions, then the negative and positive y ones. D
// and Up give (1, 1), so a diagonal is not shortened to length 1. Adding A makes x 1 - 1 = 0 and
// leaves y as it was.
TEST(KeyActions, AxisFromFourActions) {
  KeyActions keys(Table());
  EXPECT_EQ(keys.Axis("AimLeft", "AimRight", "AimDown", "AimUp"), engine::Vec2(0, 0));
  keys.KeyDown("D");
  keys.KeyDown("Up");
  EXPECT_EQ(keys.Axis("AimLeft", "AimRight", "AimDown", "AimUp"), engine::Vec2(1, 1));
  keys.KeyDown("A");  // left and right together cancel
  EXPECT_EQ(keys.Axis("AimLeft", "AimRight", "AimDown", "AimUp"), engine::Vec2(0, 1));
}

TEST(KeyActions, ANewTableReplacesTheOldOne) {
  KeyActions keys(Table());
  // Space is in both tables, under Fire before and Confirm now, so a binding left over from the
  // old table would show up.
  keys.SetBindings({{"Return", "Confirm"}, {"Space", "Confirm"}});
  EXPECT_FALSE(keys.KeyDown("R"));  // no longer bound
  EXPECT_TRUE(keys.KeyDown("Return"));
  EXPECT_TRUE(keys.Held("Confirm"));
  EXPECT_FALSE(keys.Held("Fire"));
  // Letting everything go counts as a release in this frame, so code that waits for Released still
  // hears of it.
  keys.ReleaseAll();
  EXPECT_FALSE(keys.Held("Confirm"));
  EXPECT_TRUE(keys.Released("Confirm"));
}

// A "comment" is accepted beside the bindings and inside one, and takes no part in the result. F
// stays at index 1, where the file lists it.
TEST(KeyBindingsFile, ReadsTheTableInOrderAndItsHint) {
  KeyActions keys;
  std::string error;
  ASSERT_TRUE(engine::ReadKeyBindings(R"({"comment": "the desk", "hint": "Space fire",
      "bindings": [{"key": "Space", "action": "Fire", "comment": "hold"}, {"key": "F", "action": "Fire"},
                   {"key": "R", "action": "Reload"}]})",
                                      "keys.json", keys, error))
      << error;
  ASSERT_EQ(keys.Bindings().size(), 3u);
  EXPECT_EQ(keys.Bindings()[1].key, "F");
  EXPECT_EQ(keys.Bindings()[1].action, "Fire");
  EXPECT_EQ(keys.Hint(), "Space fire");
  keys.KeyDown("f");
  EXPECT_TRUE(keys.Held("Fire"));
}

// The list with a good first entry and a broken second one matters most: the good one must not be
// taken over, so the table may be replaced only once the whole file has been checked.
TEST(KeyBindingsFile, BrokenFilesNameTheFileTheEntryAndTheFieldAndChangeNothing) {
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"bindings": [)", "keys.json: parse error at line 1"},
      {R"([])", "keys.json: expects an object with \"hint\" and \"bindings\", not []"},
      {R"({"hint": "x"})", "keys.json: bindings: is missing"},
      {R"({"hint": "x", "bindings": {"key": "A"}})",
       "keys.json: bindings: expects a list of {\"key\", \"action\"}, not {\"key\":\"A\"}"},
      {R"({"bindings": [], "hnit": "x"})",
       "keys.json: \"hnit\" is not a key of a bindings file (the keys are: comment, hint, bindings)"},
      {R"({"bindings": [], "hint": 3})", "keys.json: hint: expects a string, not 3"},
      {R"({"bindings": [{"key": "A", "action": "Go"}, "B"]})",
       "keys.json: bindings[1]: expects {\"key\", \"action\"}, not \"B\""},
      {R"({"bindings": [{"key": "A"}]})", "keys.json: bindings[0].action: is missing"},
      {R"({"bindings": [{"key": "", "action": "Go"}]})",
       "keys.json: bindings[0].key: expects a name, not \"\""},
      {R"({"bindings": [{"key": "A", "action": 3}]})",
       "keys.json: bindings[0].action: expects a name, not 3"},
      {R"({"bindings": [{"key": "A", "action": "Go", "mod": "Shift"}]})",
       "keys.json: bindings[0]: \"mod\" is not a key of a binding (the keys are: comment, key, action)"},
  };
  for (const auto& c : cases) {
    // Each case starts from the same working table and hint, which must both be there after the
    // refusal.
    KeyActions keys({{"Space", "Fire"}}, "Space fire");
    std::string error;
    EXPECT_FALSE(engine::ReadKeyBindings(c.json, "keys.json", keys, error)) << c.json;
    // rfind with position 0 can match only at the start, so a result of 0 means that the error
    // begins with the expected text.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_TRUE(keys.KeyDown("Space")) << "the old table stays: " << c.json;
    EXPECT_EQ(keys.Hint(), "Space fire");
  }
  KeyActions keys;
  std::string error;
  EXPECT_FALSE(engine::LoadKeyBindings("/nonexistent/bindings.json", keys, error));
  EXPECT_EQ(error.rfind("/nonexistent/bindings.json", 0), 0u) << error;
}

}  // namespace
