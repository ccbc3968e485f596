// Touch look: swipes turn the view by the sensitivity, the pixels moved and the frame step;
// one finger steers among several; fingers that began on the interface never steer or tap;
// taps on the gun reach it.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/game_player/PlayerWorld.h"

namespace {

using engine::Vec2;
using player_test::kButton;
using player_test::kFireButton;
using player_test::kJoystick;
using player_test::kWorld;
using player_test::PlayerWorld;

constexpr float kStep = PlayerWorld::kStep;

// Gives each test a freshly loaded range. Tests that go through several cases build a PlayerWorld
// per case instead, so that fingers, angles and taps start from nothing each time.
class TouchLook : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so the tests may use the world's
  // objects without checking the load again.
  void SetUp() override { ASSERT_TRUE(world.LoadRange()); }
  float Pan() const { return world.Aim()->horizontalAxis.value; }
  // Positive is down: an upward swipe makes this value smaller.
  float Tilt() const { return world.Aim()->verticalAxis.value; }
  // The pan a horizontal swipe of `pixels` in one frame gives at the default sensitivity.
  static float PanOf(float pixels, float speed = 3.5f) { return pixels * speed * kStep; }

  PlayerWorld world;
};

// Uses no fixture, because the sensitivity is read while the range loads and must be stored before
// that.
TEST(TouchLookSensitivity, ASwipeTurnsBySensitivityTimesPixelsTimesStep) {
  struct Case {
    const char* what;
    bool store;
    float stored;
    float speed;
    bool warned;
  };
  // A stored zero is kept, so it is the presence of the key that decides, not its value; only a
  // value that is not finite falls back to 3.5, with a warning.
  const Case cases[] = {
      {"nothing stored", false, 0, 3.5f, false},
      {"a stored sensitivity", true, 6.25f, 6.25f, false},
      {"a stored zero", true, 0, 0, false},
      {"a stored infinity", true, std::numeric_limits<float>::infinity(), 3.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::LogCapture log;
    PlayerWorld world;
    if (c.store) world.Prefs().SetFloat("Sensitivity", c.stored);
    ASSERT_TRUE(world.LoadRange());
    game::PlayerLook* look = world.Look();
    EXPECT_EQ(look->lookSpeed, c.speed);
    // Compared with the flag in both directions: the warning must appear for infinity and must be
    // absent in the other cases.
    EXPECT_EQ(log.Contains(engine::LogLevel::Warning,
                           "\"Sensitivity\" holds inf, which is no sensitivity; using 3.5"),
              c.warned);

    world.Down(0, kWorld);
    world.Move(0, kWorld + Vec2(30, 20));
    EXPECT_FLOAT_EQ(world.Aim()->horizontalAxis.value, 30 * c.speed * kStep);
    EXPECT_FLOAT_EQ(world.Aim()->verticalAxis.value, -20 * c.speed * kStep) << "an upward swipe looks up";
    EXPECT_EQ(look->touchDirection, Vec2(30, 20));
    // Fails only if the key exists although this case did not store it.
    EXPECT_FALSE(world.Prefs().HasKey("Sensitivity") && !c.store) << "the default is never written";
  }
}

TEST_F(TouchLook, AStoredSensitivityAppliesFromTheFrameAfterTheSliderIsLetGo) {
  world.Down(0, kWorld);
  world.Move(0, kWorld + Vec2(10, 0));
  EXPECT_FLOAT_EQ(Pan(), PanOf(10));

  world.Prefs().SetFloat("Sensitivity", 8.0f);
  world.Prefs().Save();
  // Move takes the finger's position, not an offset from the last one, so going from +10 to +20 is
  // a swipe of ten pixels.
  world.Move(0, kWorld + Vec2(20, 0));
  EXPECT_FLOAT_EQ(Pan(), PanOf(10) + PanOf(10)) << "stored, but not yet read";

  // Storing and saving do not reach the look by themselves; this call makes it read the preference
  // again. The next ten pixels then turn 10 × 8 / 60 = 1.33 degrees instead of 0.58.
  world.Look()->UpdateLookSpeed();  // what the sensitivity slider does when it is let go
  world.Move(0, kWorld + Vec2(30, 0));
  EXPECT_FLOAT_EQ(Pan(), PanOf(10) + PanOf(10) + PanOf(10, 8.0f));
}

TEST_F(TouchLook, OfTwoFingersTheLaterSteersAndTheEarlierTakesOverWithoutAJump) {
  const Vec2 a{600, 600}, b{1200, 600};
  world.Down(0, a);
  world.Move(0, a + Vec2(30, 0));
  EXPECT_FLOAT_EQ(Pan(), PanOf(30));

  world.Down(1, b);
  EXPECT_EQ(world.Look()->activeTouchIDs, (std::vector<int>{0, 1}));
  // This move turns nothing, but the look must still record the position, which the last step of
  // the test depends on.
  world.Move(0, a + Vec2(60, 0));
  EXPECT_FLOAT_EQ(Pan(), PanOf(30)) << "the earlier finger no longer steers";
  world.Move(1, b + Vec2(10, 0));
  EXPECT_FLOAT_EQ(Pan(), PanOf(30) + PanOf(10));

  world.Up(1, b + Vec2(10, 0));
  EXPECT_EQ(world.Look()->activeTouchIDs, (std::vector<int>{0}));
  // From +60 to +70 is ten pixels. Had the position been kept from +30, where the finger last
  // steered, the view would jump by forty pixels, 2.33 degrees instead of 0.58.
  world.Move(0, a + Vec2(70, 0));
  EXPECT_FLOAT_EQ(Pan(), PanOf(30) + PanOf(10) + PanOf(10))
      << "from where it last was, not from where it steered";
}

// Where the finger begins decides for its whole life: moving into the world does not make it
// steer, and lifting it on the gun does not count as a tap.
TEST_F(TouchLook, AFingerThatBeganOnTheInterfaceNeverTurnsTheViewOrTaps) {
  struct Case {
    const char* what;
    Vec2 start;
  };
  for (const Case& c : {Case{"the joystick", kJoystick}, Case{"a button", kButton}}) {
    SCOPED_TRACE(c.what);
    PlayerWorld fresh;
    ASSERT_TRUE(fresh.LoadRange());
    fresh.Down(0, c.start);
    fresh.Move(0, kWorld);
    fresh.Move(0, kWorld + Vec2(80, 40));
    const Vec2 gun = fresh.GunOnScreen();
    fresh.Move(0, gun);
    EXPECT_EQ(fresh.Look()->ignoreTouchIDs, (std::vector<int>{0}));
    EXPECT_TRUE(fresh.Look()->activeTouchIDs.empty());
    fresh.Up(0, gun);
    EXPECT_EQ(fresh.Aim()->horizontalAxis.value, 0.0f);
    EXPECT_EQ(fresh.Aim()->verticalAxis.value, 0.0f);
    EXPECT_EQ(fresh.Taps(), 0);
    EXPECT_TRUE(fresh.Look()->ignoreTouchIDs.empty()) << "forgotten once lifted";
  }
}

TEST_F(TouchLook, ASwipeFromTheFireButtonSteersOnlyWhileNoOtherFingerDoes) {
  // Nothing steers: the fire button's finger turns the view, on the button and beyond it.
  world.Down(0, kFireButton);
  world.Move(0, kFireButton + Vec2(20, 0));
  EXPECT_FLOAT_EQ(Pan(), PanOf(20));
  // Measured from the previous position, +20, so the swipe is 420 pixels to the left and not 400.
  world.Move(0, kFireButton + Vec2(-400, 0));
  EXPECT_FLOAT_EQ(Pan(), PanOf(20) + PanOf(-420));
  world.Up(0, kFireButton + Vec2(-400, 0));

  // Another finger steers: the fire button's finger leaves the view alone.
  PlayerWorld other;
  ASSERT_TRUE(other.LoadRange());
  // The world finger has to go down first, since the fire button's finger is judged when it
  // begins. It has the higher id, so the result follows from the order of touching and not from
  // the ids.
  other.Down(1, kWorld);
  other.Down(0, kFireButton);
  other.Move(0, kFireButton + Vec2(20, 0));
  EXPECT_EQ(other.Aim()->horizontalAxis.value, 0.0f);
  EXPECT_EQ(other.Look()->ignoreTouchIDs, (std::vector<int>{0}));
  other.Move(1, kWorld + Vec2(10, 0));
  EXPECT_FLOAT_EQ(other.Aim()->horizontalAxis.value, PanOf(10)) << "the world finger still steers";
}

TEST_F(TouchLook, ASteeringFingerOverTheInterfaceKeepsSteering) {
  world.Down(0, kWorld);
  world.Move(0, kButton);
  EXPECT_FLOAT_EQ(Pan(), PanOf(kButton.x - kWorld.x));
  world.Move(0, kButton + Vec2(10, 0));
  EXPECT_FLOAT_EQ(Pan(), PanOf(kButton.x - kWorld.x) + PanOf(10));
  // The swipes add up to the distance between the first and last positions, so the stop at the
  // button cancels out.
  world.Move(0, kJoystick);
  EXPECT_FLOAT_EQ(Pan(), PanOf(kJoystick.x - kWorld.x));
}

// Only the two ends of a touch count, neither its path nor its length.
TEST_F(TouchLook, ATouchThatBeginsAndEndsOnTheGunTapsIt) {
  struct Case {
    const char* what;
    bool startsOnGun;
    bool endsOnGun;
    int taps;
  };
  const Case cases[] = {
      {"a tap", true, true, 1},
      {"a swipe from the gun back onto it", true, true, 1},
      {"a swipe off the gun", true, false, 0},
      {"a swipe onto the gun", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerWorld fresh;
    ASSERT_TRUE(fresh.LoadRange());
    const Vec2 gun = fresh.GunOnScreen();
    fresh.Down(0, c.startsOnGun ? gun : kWorld);
    // The first two cases have the same flags and differ only in this name, so renaming "a tap"
    // would send it through the moves as well.
    if (std::string(c.what) != "a tap") {
      fresh.Move(0, kWorld + Vec2(0, -100));
      fresh.Move(0, c.endsOnGun ? gun : kWorld);
    }
    fresh.Up(0, c.endsOnGun ? gun : kWorld);
    EXPECT_EQ(fresh.Taps(), c.taps);
  }
}

// The turn is multiplied by the frame step, which is zero at time scale 0, while a tap does not
// depend on the step.
TEST_F(TouchLook, NothingTurnsWhileTheGameIsPaused) {
  world.engine().SetTimeScale(0);
  world.Down(0, kWorld);
  world.Move(0, kWorld + Vec2(200, 120));
  EXPECT_EQ(Pan(), 0.0f);
  EXPECT_EQ(Tilt(), 0.0f);
  EXPECT_EQ(world.Look()->swipeMovement, Vec2(0, 0));
  const Vec2 gun = world.GunOnScreen();
  // Lifted away from the gun, so it adds no tap and the count of one below comes from finger 1
  // alone.
  world.Up(0, kWorld + Vec2(200, 120));
  world.Down(1, gun);
  world.Up(1, gun);
  EXPECT_EQ(world.Taps(), 1) << "a tap on the gun still reaches it";
}

TEST_F(TouchLook, FingerIdsOfFiveAndAboveSteerAndTap) {
  for (int finger : {5, 7, 63, 64, 1000000}) {
    SCOPED_TRACE("finger " + std::to_string(finger));
    PlayerWorld fresh;
    ASSERT_TRUE(fresh.LoadRange());
    game::PlayerLook* look = fresh.Look();
    fresh.Down(finger, kWorld);
    fresh.Move(finger, kWorld + Vec2(30, 0));
    EXPECT_FLOAT_EQ(fresh.Aim()->horizontalAxis.value, PanOf(30));
    const int slot = look->SlotOf(finger);
    // Checked before the slot is cast to size_t, where a negative value would become a huge index.
    ASSERT_GE(slot, 0);
    if (finger < game::PlayerLook::kDirectSlots) {
      EXPECT_EQ(slot, finger) << "slots are indexed by finger id";
    }
    // Ids from kDirectSlots upwards must not grow the list to their own size: finger 1000000 may
    // add one entry at most, not a million.
    EXPECT_LE(look->currentTouchPosList.size(), static_cast<size_t>(game::PlayerLook::kDirectSlots) + 1);
    EXPECT_EQ(look->currentTouchPosList[static_cast<size_t>(slot)], kWorld + Vec2(30, 0));
    fresh.Up(finger, kWorld + Vec2(30, 0));

    const Vec2 gun = fresh.GunOnScreen();
    // The same id goes down a second time, so this also shows that lifting it left nothing behind
    // that blocks a new touch.
    fresh.Down(finger, gun);
    fresh.Up(finger, gun);
    EXPECT_EQ(fresh.Taps(), 1);
  }
}

TEST_F(TouchLook, ACancelledFingerStaysListedUntilATouchOfItsIdEnds) {
  const Vec2 a{600, 600}, b{1200, 600};
  world.Down(0, a);
  world.Down(1, b);
  world.Cancel(1);
  // These ten pixels turn nothing, but the position is recorded.
  world.Move(0, a + Vec2(10, 0));
  EXPECT_EQ(Pan(), 0.0f) << "the cancelled finger is still the last one listed";

  world.Down(1, b);
  EXPECT_EQ(world.Look()->activeTouchIDs, (std::vector<int>{0, 1})) << "listed once";
  world.Up(1, b);
  // With finger 1 off the list, finger 0 steers again, from +10 to +20; the ten pixels moved
  // before are not made up for.
  world.Move(0, a + Vec2(20, 0));
  EXPECT_FLOAT_EQ(Pan(), PanOf(10));
}

}  // namespace
