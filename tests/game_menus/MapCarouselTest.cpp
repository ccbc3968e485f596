// The map carousel and map unlocking, on a small main menu of their own: the two maps' places
// at x 0 and 10 (the showcase zombies), the main camera with its tracker, the arrows (the
// right one with its hint animation), the play button with its lock, the points bar with
// the two texts and the notice, the game-services buttons and the unlock button. The canvas
// is 1920 x 1080 at scale 1.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/menus/CameraTracker.h"
#include "game/menus/NextMapButton.h"
#include "game/menus/PlayButton.h"
#include "game/menus/UnlockMapManager.h"
#include "game/shared/Enums.h"
#include "game/shared/GPGSIds.h"
#include "tests/game_menus/MenuWorld.h"

namespace {

using game::AvailableMaps;

using menu_test::kHallwayKey;
using menu_test::kLeft;
using menu_test::kPlay;
using menu_test::kRight;
constexpr const char* kUnlock = "Canvas/UnlockMap";

// Anchors and pivot all sit at (0, 0), so x and y place the lower left corner inside the parent,
// in canvas units at scale 1. A child given (10, 10, 100, 40) in an arrow at (20, 500) covers x 30
// to 130 and y 510 to 550. The result is one whole component object with no comma on either side.
std::string Rect(float x, float y, float w, float h) {
  std::ostringstream s;
  s << R"({"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], )"
    << R"("anchoredPosition": [)" << x << ", " << y << R"(], "sizeDelta": [)" << w << ", " << h << "]}}";
  return s.str();
}

// `component` is spliced into the component list as it stands, so it must be a complete JSON
// object without commas around it. The name goes in unescaped, both as the last step of the
// object's path and as the label's text. The Label child gives the release tests something inside
// the button to let go over.
std::string Button(const std::string& name, float x, float y, const std::string& component) {
  return R"({"name": ")" + name + R"(", "components": [)" + Rect(x, y, 200, 100) +
         R"(, {"type": "Image"}, {"type": "Button"}, )" + component +
         R"(], "children": [{"name": "Label", "components": [)" + Rect(10, 10, 100, 40) +
         R"(, {"type": "Text", "fields": {"text": ")" + name + R"("}}]}]})";
}

// `children` is the inside of a JSON array: objects joined by commas, without the brackets. When
// it is empty the key is left out altogether.
std::string Panel(const std::string& name, float x, float y, const std::string& children = "") {
  return R"({"name": ")" + name + R"(", "components": [)" + Rect(x, y, 300, 60) + R"(, {"type": "Image"}])" +
         (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

// `selected` becomes the play button's starting map and `camX` is written twice, as the camera's x
// and as the tracker's currentCamPosition, so the two agree from the first frame. Nothing here
// ties the map to the camera: a caller that starts on the second map has to pass 10 as well, the x
// of its zombie.
std::string MenuText(AvailableMaps selected = AvailableMaps::TheGardenSceneV2, float camX = 0) {
  const std::string selectedName(game::NameOf(selected));
  std::ostringstream s;
  s << R"({"name": "CarouselMenu", "objects": [
  {"name": "GameController", "tag": "GameController", "components": [
    {"type": "AudioSource", "fields": {"playOnAwake": false}},
    {"type": "SoundBankLoader", "fields": {"bank": "Interface"}},
    {"type": "PlayerAudio", "fields": {"buttonUpClip": "Ui_ButtonUp", "buttonDownClip": "Ui_ButtonDown"}},
    {"type": "MainMenuAudio", "fields": {"unlockMapClip": "Ui_UnlockMap"}}]},
  {"name": "Main Camera", "position": [)"
    << camX << R"(, 1.5, -6], "components": [
    {"type": "Camera", "fields": {"isMain": true}}, {"type": "CameraTracker", "fields": {"currentCamPosition": )"
    << camX << R"(}}]},
  {"name": "GardenZombie", "position": [0, 0, 0]},
  {"name": "HallwayZombie", "position": [10, 0, 0]},
  {"name": "MapManager", "components": [{"type": "UnlockMapManager", "fields": {
    "play": "Canvas/Play", "playButtonLock": "Canvas/Play/Lock", "progressBar": "Canvas/ProgressBar",
    "disclaimerPanel": "Canvas/Disclaimer", "placeholderZombies": ["GardenZombie", "HallwayZombie"],
    "pointsBar": "Canvas/ProgressBar/Bar", "pointsTxt": "Canvas/ProgressBar/Points",
    "basePointsTxt": "Canvas/ProgressBar/BasePoints", "unlockMapButton": "Canvas/UnlockMap",
    "pointsToUnlock": [1, 25000], "playServicesCtn": "Canvas/PlayServices"}}]},
  {"name": "Canvas", "components": [
    {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
    {"type": "Canvas", "fields": {"scaleMode": "Fixed", "scaleFactor": 1}},
    {"type": "GraphicRaycaster"}],
   "children": [
    )"
    << Button("LeftArrow", 20, 500,
              R"({"type": "NextMapButton", "fields": {"playButton": "Canvas/Play", "isCycleRight": false,
                     "moveTime": 0.5, "unlockMapManager": "MapManager"}})")
    << ",\n"
    << R"({"name": "RightArrow", "components": [)" << Rect(1700, 500, 200, 100)
    << R"(, {"type": "Image"}, {"type": "Button"},
      {"type": "NextMapButton", "fields": {"playButton": "Canvas/Play", "isCycleRight": true,
        "moveTime": 0.5, "unlockMapManager": "MapManager"}}],
     "children": [{"name": "Hint", "components": [)"
    << Rect(10, 10, 100, 40) << R"(, {"type": "Text", "fields": {"text": ">"}},
        {"type": "Animator", "fields": {"controller": "button_pulse"}}]}]},
    {"name": "Play", "components": [)"
    << Rect(860, 100, 200, 100) << R"(, {"type": "Image"}, {"type": "Button"},
      {"type": "PlayButton", "fields": {"currentSelectedMap": ")"
    << selectedName << R"("}}],
     "children": [{"name": "Label", "components": [)"
    << Rect(10, 10, 100, 40) << R"(, {"type": "Text", "fields": {"text": "Play"}}]},
      {"name": "Lock", "components": [)"
    << Rect(150, 60, 40, 40) << R"(, {"type": "Image", "fields": {"raycastTarget": false}}]}]},
    )"
    << Panel("ProgressBar", 760, 250,
             R"({"name": "Bar", "components": [)" + Rect(0, 0, 300, 20) +
                 R"(, {"type": "Image"}, {"type": "Slider"}]},
                   {"name": "Points", "components": [)" +
                 Rect(0, 30, 100, 30) + R"(, {"type": "Text"}]},
                   {"name": "BasePoints", "components": [)" +
                 Rect(100, 30, 200, 30) + R"(, {"type": "Text"}]})")
    << ",\n"
    << Panel("Disclaimer", 760, 330) << ",\n"
    << Panel("PlayServices", 20, 950) << ",\n"
    << Button(
           "UnlockMap", 1100, 250,
           R"({"type": "UnlockMapButton", "fields": {"mapManager": "MapManager", "menuAudio": "GameController"}})")
    << R"(]}]})";
  return s.str();
}

// Inside this file a plain MenuWorld means this struct, which adds the carousel scene to the
// shared world of the same name. The scene is not loaded by the constructor, so LoadMenu has to
// come before CameraX or Tracker, which both look up the main camera.
struct MenuWorld : menu_test::MenuWorld {
  bool LoadMenu(const std::vector<std::pair<std::string, int>>& stored = {},
                AvailableMaps selected = AvailableMaps::TheGardenSceneV2, float camX = 0) {
    // The values go in before the scene is built, so the menu's components find them from their
    // first frame, as after an earlier session.
    Store(stored);
    return LoadText("CarouselMenu", MenuText(selected, camX));
  }
  float CameraX() const { return Find("Main Camera")->Position().x; }
  game::CameraTracker& Tracker() const { return *Get<game::CameraTracker>("Main Camera"); }
};

// Both cases start with nothing stored and with the camera already at the selected map, so the
// click is the one trace the press may leave. The settling second is twice the 0.5 s glide, long
// enough for an unwanted move to show in the camera's x.
TEST(MapCarousel, TheArrowsAtTheEndsOnlyClick) {
  const struct {
    const char* name;
    AvailableMaps start;
    float camX;
    const char* arrow;
  } cases[] = {
      {"the left arrow on the first map", AvailableMaps::TheGardenSceneV2, 0, kLeft},
      {"the right arrow on the last map", AvailableMaps::TheHallwayScene, 10, kRight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuWorld world;
    ASSERT_TRUE(world.LoadMenu({}, c.start, c.camX));
    world.TapAndSettle(c.arrow);
    EXPECT_EQ(world.Plays("Ui_ButtonUp"), 1u);
    EXPECT_EQ(world.Selected(), c.start);
    EXPECT_FLOAT_EQ(world.CameraX(), c.camX);
    // No refresh: no key written for the map, the menu still shows the unlocked state.
    EXPECT_FALSE(world.Has(kHallwayKey));
    // On the last map this tells a skipped refresh from a harmless one: with no key and no points
    // stored, a refresh of the second map would show the lock and hide the game-services buttons.
    EXPECT_FALSE(world.Shown("Canvas/Play/Lock"));
    EXPECT_TRUE(world.Shown("Canvas/PlayServices"));
    EXPECT_FALSE(world.Has("NeverCycledMaps"));
  }
}

TEST(MapCarousel, TheFirstRightPressStoresTheMarkerAndStopsTheHint) {
  MenuWorld world;
  ASSERT_TRUE(world.LoadMenu());
  auto* hint = world.Get<engine::Animator>("Canvas/RightArrow/Hint");
  // The hint has to be running before the press, or finding it disabled afterwards would prove
  // nothing.
  ASSERT_TRUE(hint->Enabled());
  world.TapAndSettle(kRight);
  EXPECT_EQ(world.Selected(), AvailableMaps::TheHallwayScene);
  ASSERT_TRUE(world.Has("NeverCycledMaps"));
  EXPECT_EQ(world.Stored("NeverCycledMaps"), 1);
  // Setting a value and saving it are separate steps in the store. No unsaved changes means the
  // marker was written out as well, so it is there at the next launch.
  EXPECT_FALSE(world.Prefs().HasUnsavedChanges());
  EXPECT_FALSE(hint->Enabled());
  // The left arrow has no hint of its own and stores nothing about it.
  EXPECT_EQ(world.Get<game::NextMapButton>(kLeft)->arrowAnim, nullptr);

  // A later launch with the marker stored leaves the hint alone.
  MenuWorld later;
  ASSERT_TRUE(later.LoadMenu({{"NeverCycledMaps", 1}}));
  later.TapAndSettle(kRight);
  EXPECT_TRUE(later.Get<engine::Animator>("Canvas/RightArrow/Hint")->Enabled());
}

// The bar is the total divided by the second map's price of 25000 and capped at 1: 12000 gives
// 0.48, 100 gives 0.004, and 40000 would give 1.6 but stops at 1. The unlock button needs both a
// locked map and a total of at least 25000. The stored key alone decides whether the map is open,
// so 25000 points without a key still leave it locked.
TEST(MapCarousel, TheSecondMapsLockFollowsTheStoredTotal) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, int>> stored;
    bool locked;
    bool unlockShown;
    float bar;
    const char* pointsText;
  } cases[] = {
      {"12000 of 25000, never selected", {{"Points", 12000}}, true, false, 0.48f, "12000"},
      {"25000 of 25000", {{"Points", 25000}}, true, true, 1.0f, "25000"},
      {"40000: the bar stops full", {{"Points", 40000}}, true, true, 1.0f, "40000"},
      {"no total stored", {}, true, false, 0.0f, "0"},
      {"unlocked earlier with 12000", {{"Points", 12000}, {kHallwayKey, 1}}, false, false, 0.48f, "12000"},
      {"a stored value other than 1 is still locked",
       {{"Points", 100}, {kHallwayKey, 2}},
       true,
       false,
       0.004f,
       "100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuWorld world;
    ASSERT_TRUE(world.LoadMenu(c.stored));
    // The menu opens unlocked, whatever the points.
    EXPECT_FALSE(world.Shown("Canvas/Play/Lock"));
    EXPECT_TRUE(world.Get<engine::Button>(kPlay)->IsUsable());
    world.TapAndSettle(kRight);
    ASSERT_EQ(world.Selected(), AvailableMaps::TheHallwayScene);
    // One state drives this whole group: the lock, the progress bar and the notice appear
    // together, while the game-services buttons, the zombie and a usable play button are their
    // opposite. The unlock button is checked apart from them because it depends on the points too.
    EXPECT_EQ(world.Shown("Canvas/Play/Lock"), c.locked);
    EXPECT_EQ(world.Shown("Canvas/ProgressBar"), c.locked);
    EXPECT_EQ(world.Shown("Canvas/Disclaimer"), c.locked);
    EXPECT_EQ(world.Shown("Canvas/PlayServices"), !c.locked);
    EXPECT_EQ(world.Shown("HallwayZombie"), !c.locked);
    EXPECT_EQ(world.Get<engine::Button>(kPlay)->IsUsable(), !c.locked);
    EXPECT_EQ(world.Shown(kUnlock), c.unlockShown);
    // The bar and the texts are filled in even when the map is open and their panel hidden, which
    // is why the case unlocked earlier still expects 0.48 and "12000".
    EXPECT_NEAR(world.Get<engine::Slider>("Canvas/ProgressBar/Bar")->value, c.bar, 1e-5f);
    EXPECT_EQ(world.Get<engine::Text>("Canvas/ProgressBar/Points")->GetText(), c.pointsText);
    // The price comes from the second entry of pointsToUnlock, and the text has two spaces after
    // the slash.
    EXPECT_EQ(world.Get<engine::Text>("Canvas/ProgressBar/BasePoints")->GetText(), "/  25000 points");
    ASSERT_TRUE(world.Has("Points"));  // written as 0 when absent
    EXPECT_TRUE(world.Has(kHallwayKey));

    // Back to the first map: open again, its zombie shown, nothing stored for it.
    world.TapAndSettle(kLeft);
    // The first map opens without regard to its own entry of 1 in pointsToUnlock: in the case with
    // no total stored the points are 0 here and it is still playable.
    EXPECT_EQ(world.Selected(), AvailableMaps::TheGardenSceneV2);
    EXPECT_FALSE(world.Shown("Canvas/Play/Lock"));
    EXPECT_TRUE(world.Shown("Canvas/PlayServices"));
    EXPECT_TRUE(world.Shown("GardenZombie"));
    EXPECT_TRUE(world.Get<engine::Button>(kPlay)->IsUsable());
    EXPECT_FALSE(world.Has("TheGardenSceneV2_Unlocked"));
  }
}

TEST(MapCarousel, TheFirstSelectionOfALockedMapStoresZero) {
  MenuWorld world;
  ASSERT_TRUE(world.LoadMenu({{"Points", 12000}}));
  EXPECT_FALSE(world.Has(kHallwayKey));
  world.TapAndSettle(kRight);
  // Presence is asserted before the value, since a 0 read back says something about the write only
  // when the key is known to exist.
  ASSERT_TRUE(world.Has(kHallwayKey));
  EXPECT_EQ(world.Stored(kHallwayKey), 0);
  EXPECT_FALSE(world.Prefs().HasUnsavedChanges());
  // The manager keeps the key of the map it last refreshed, here the second map's.
  EXPECT_EQ(world.Get<game::UnlockMapManager>("MapManager")->currentMapKey, kHallwayKey);
}

// The total is exactly the price, the smallest one that offers the unlock. Both cases must unlock
// the map and save it in the same way; the sign-in state may change nothing but the achievement
// report.
TEST(MapCarousel, UnlockingStoresTheMapKeepsTheTotalAndReportsTheAchievement) {
  const struct {
    const char* name;
    bool signedIn;
  } cases[] = {{"signed in", true}, {"signed out", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuWorld world;
    world.Social().authenticated = c.signedIn;
    ASSERT_TRUE(world.LoadMenu({{"Points", 25000}}));
    world.TapAndSettle(kRight);
    ASSERT_TRUE(world.Shown(kUnlock));
    // The right arrow has already clicked once, so the count is taken here and compared after the
    // unlock instead of being expected to be 0.
    const size_t clicks = world.Plays("Ui_ButtonUp");
    world.Tap(kUnlock);
    EXPECT_EQ(world.Stored(kHallwayKey), 1);
    EXPECT_FALSE(world.Prefs().HasUnsavedChanges());
    // Unlocking spends nothing: 25000 is a threshold to reach, not a price taken off the total.
    EXPECT_EQ(world.Stored("Points"), 25000);
    EXPECT_FALSE(world.Shown("Canvas/Play/Lock"));
    EXPECT_TRUE(world.Get<engine::Button>(kPlay)->IsUsable());
    EXPECT_TRUE(world.Shown("Canvas/PlayServices"));
    EXPECT_EQ(world.Plays("Ui_UnlockMap"), 1u);
    EXPECT_EQ(world.Plays("Ui_ButtonUp"), clicks);  // the unlock plays no click
    const std::string adventurer = game::GPGSIds::Resolve(world.GetEngine()).achievement_adventurer;
    size_t reports = 0;
    // Other progress reports may be in the list, so just those with this achievement's id and the
    // full value of 100 are counted. Signed in there must be exactly one, signed out none.
    for (const auto& r : world.Social().progress)
      if (r.id == adventurer && r.value == 100.0) ++reports;
    EXPECT_EQ(reports, c.signedIn ? 1u : 0u);

    // Away and back: still open.
    world.TapAndSettle(kLeft);
    // Selecting the map again must read the stored 1 and leave it in place, not write the 0 that a
    // first selection stores.
    world.TapAndSettle(kRight);
    EXPECT_EQ(world.Selected(), AvailableMaps::TheHallwayScene);
    EXPECT_FALSE(world.Shown("Canvas/Play/Lock"));
    EXPECT_EQ(world.Stored(kHallwayKey), 1);
  }
}

// The fraction is the elapsed time over moveTime, and the glide ends once it reaches 0.98. At 60
// frames a second, 29 frames make 0.483 s or 0.967, still short, and frame 30 makes 1.0. With
// 0.099 s frames, four make 0.792 and the fifth 0.99, so x is 9.9. With 0.245 s frames, two make
// 0.98 and x is 9.8.
TEST(MapCarousel, TheGlideEndsAtTheFractionOf098) {
  // moveTime 0.5: the glide from 0 to 10 ends in the first frame at or after 0.49 s, where
  // that frame puts the camera (up to 2 % short of the map).
  const struct {
    const char* name;
    float dt;
    int endFrame;  // frames after the release frame
    float endX;
  } cases[] = {
      {"60 frames a second: at 0.5 s, on the map", 1.0f / 60.0f, 30, 10.0f},
      {"frames of 0.099 s: at 0.495 s, 0.1 short", 0.099f, 5, 9.9f},
      {"frames of 0.245 s: at 0.49 s, 0.2 short", 0.245f, 2, 9.8f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuWorld world;
    ASSERT_TRUE(world.LoadMenu());
    auto* right = world.Get<game::NextMapButton>(kRight);
    world.Tap(kRight);  // down, a frame, up, a frame: the glide starts in the release frame
    ASSERT_TRUE(right->shouldMove);
    EXPECT_FLOAT_EQ(right->startPos, 0.0f);
    EXPECT_FLOAT_EQ(right->nextMapPreviewCamPosition, 10.0f);
    float lastX = world.CameraX();
    int frames = 0;
    // The limit of 200 frames ends the loop if the glide never does; the count below then differs
    // from endFrame and the case fails instead of hanging.
    while (right->shouldMove && frames < 200) {
      world.Frames(1, c.dt);
      ++frames;
      EXPECT_GE(world.CameraX(), lastX);
      lastX = world.CameraX();
    }
    EXPECT_EQ(frames, c.endFrame);
    // isMoving belongs to the tracker, which both arrows share, so it has to be down at the end of
    // the glide for the next one to start cleanly.
    EXPECT_FALSE(world.Tracker().isMoving);
    EXPECT_GE(right->lerpFraction, 0.98f);
    EXPECT_NEAR(world.CameraX(), c.endX, 1e-3f);
    EXPECT_FLOAT_EQ(world.Tracker().currentCamPosition, world.CameraX());
    // The camera stays where that step put it, its height and distance kept.
    const float endX = world.CameraX();
    world.Run(1.0f);
    // No late snap to 10: after the frames of 0.245 s the camera is still at 9.8 a second later.
    EXPECT_FLOAT_EQ(world.CameraX(), endX);
    EXPECT_FLOAT_EQ(world.Find("Main Camera")->Position().y, 1.5f);
    EXPECT_FLOAT_EQ(world.Find("Main Camera")->Position().z, -6.0f);
    // The glide back starts from there.
    world.Tap(kLeft);
    // The start is the camera's real x, for instance 9.8, and not the second map's 10, so the way
    // back begins without a jump.
    EXPECT_FLOAT_EQ(world.Get<game::NextMapButton>(kLeft)->startPos, endX);
  }
}

TEST(MapCarousel, ASecondArrowReleasedWhileAGlideStartsKeepsTheSelection) {
  MenuWorld world;
  ASSERT_TRUE(world.LoadMenu({{"Points", 12000}}));
  // Two fingers lifted in one frame: the right arrow starts the glide, the left one finds it
  // under way, changes nothing and refreshes the lock.
  world.Press(kRight, 0);
  world.Press(kLeft, 1);
  world.Frames(1);
  // Both lifts are queued before a single frame is run, so the two releases are handled in that
  // same frame. A frame between them would turn this into a press during a glide, which has a test
  // of its own below.
  world.Lift(0);
  world.Lift(1);
  world.Frames(1);
  // The click belongs to the release and not to the change of map, so the arrow that changes
  // nothing is heard too.
  EXPECT_EQ(world.Plays("Ui_ButtonUp"), 2u);
  EXPECT_EQ(world.Selected(), AvailableMaps::TheHallwayScene);
  EXPECT_TRUE(world.Shown("Canvas/Play/Lock"));
  EXPECT_FALSE(world.Get<game::NextMapButton>(kLeft)->shouldMove);
  world.Run(1.0f);
  // 0.2 is the 2 % of the 10 units that a glide may leave undone.
  EXPECT_NEAR(world.CameraX(), 10.0f, 0.2f);
}

TEST(MapCarousel, PlayLoadsTheSelectedArena) {
  {
    SCOPED_TRACE("the first map");
    MenuWorld world;
    ASSERT_TRUE(world.LoadMenu());
    world.Tap(kPlay);
    world.Frames(1);
    ASSERT_NE(world.GetEngine().ActiveScene(), nullptr);
    EXPECT_EQ(world.GetEngine().ActiveScene()->Name(), "TheGardenSceneV2");
  }
  {
    SCOPED_TRACE("the second map, unlocked");
    MenuWorld world;
    // No points are stored with the key: a map unlocked earlier is playable whatever the total.
    ASSERT_TRUE(world.LoadMenu({{kHallwayKey, 1}}));
    world.TapAndSettle(kRight);
    world.Tap(kPlay);
    world.Frames(1);
    EXPECT_EQ(world.GetEngine().ActiveScene()->Name(), "TheHallwayScene");
  }
  {
    SCOPED_TRACE("the second map, locked: the play button takes no press");
    MenuWorld world;
    ASSERT_TRUE(world.LoadMenu());
    world.TapAndSettle(kRight);
    // The capture starts after the arrow press, so it covers the tap on the locked play button
    // alone. A missing "unknown scene" message together with the unchanged scene shows that no
    // load was even tried.
    engine::LogCapture log;
    const size_t clicks = world.Plays("Ui_ButtonUp");
    world.Tap(kPlay);
    world.Frames(1);
    EXPECT_FALSE(log.Contains("unknown scene"));
    EXPECT_EQ(world.Plays("Ui_ButtonUp"), clicks);
    EXPECT_EQ(world.GetEngine().ActiveScene()->Name(), "CarouselMenu");
  }
}

// A release over a child, the Hint of the right arrow or the Label of the other two, still counts
// as over the button. The Disclaimer panel overlaps none of the three, so it stands for having
// slid off. A press that slid off must neither click nor act.
TEST(MapCarousel, ButtonsActOnlyOnAReleaseOverThemselves) {
  const struct {
    const char* name;
    const char* button;
    std::vector<std::pair<std::string, int>> stored;
  } cases[] = {
      {"right arrow", kRight, {}},
      {"left arrow", kLeft, {}},
      {"play", kPlay, {}},
  };
  for (const auto& c : cases) {
    for (bool over : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (over ? ": over its label" : ": slid off"));
      MenuWorld world;
      // The left arrow needs a map to its left.
      const bool left = std::string(c.button) == kLeft;
      ASSERT_TRUE(world.LoadMenu(c.stored,
                                 left ? AvailableMaps::TheHallwayScene : AvailableMaps::TheGardenSceneV2,
                                 left ? 10.0f : 0.0f));
      if (left) world.Prefs().SetInt(kHallwayKey, 1);
      engine::LogCapture log;
      world.Press(c.button);
      world.Frames(1);
      world.MoveTo(over ? std::string(c.button) + "/" + (std::string(c.button) == kRight ? "Hint" : "Label")
                        : std::string("Canvas/Disclaimer"));
      world.Frames(1);
      world.Lift();
      world.Frames(2);
      EXPECT_EQ(world.Plays("Ui_ButtonUp"), over ? 1u : 0u);
      if (std::string(c.button) == kPlay) {
        EXPECT_EQ(world.GetEngine().ActiveScene()->Name(), over ? "TheGardenSceneV2" : "CarouselMenu");
      } else {
        // The comparison folds four outcomes into one. Right arrow released over: true against
        // false gives the second map. Right slid off: false against false gives the first, where
        // it started. Left released over: true against true gives the first. Left slid off: false
        // against true leaves the second.
        EXPECT_EQ(world.Selected(),
                  over == left ? AvailableMaps::TheGardenSceneV2 : AvailableMaps::TheHallwayScene);
      }
    }
  }
}

TEST(MapCarousel, TheUnlockButtonActsOnAnyReleaseAndNeverClicks) {
  for (bool over : {true, false}) {
    SCOPED_TRACE(over ? "over its label" : "slid off");
    MenuWorld world;
    ASSERT_TRUE(world.LoadMenu({{"Points", 25000}, {kHallwayKey, 0}}, AvailableMaps::TheHallwayScene, 10));
    // A menu opens in the unlocked state even with the second map selected and a 0 stored, so the
    // unlock button is not offered yet. The refresh that an arrow press would bring is called by
    // hand.
    world.Get<game::UnlockMapManager>("MapManager")->UpdateMapLock();
    ASSERT_TRUE(world.Shown(kUnlock));
    world.Press(kUnlock);
    world.Frames(1);
    world.MoveTo(over ? std::string(kUnlock) + "/Label" : std::string("Canvas/Disclaimer"));
    world.Frames(1);
    world.Lift();
    world.Frames(1);
    // Unlike the other buttons, this one stores the unlock in both cases, wherever the finger is
    // lifted.
    EXPECT_EQ(world.Stored(kHallwayKey), 1);
    EXPECT_EQ(world.Plays("Ui_ButtonUp"), 0u);
    EXPECT_EQ(world.Plays("Ui_UnlockMap"), 1u);
  }
}

TEST(MapCarousel, APressTakenDuringAGlideTakesTheCameraOverFromWhereItIs) {
  // The arrow that is not gliding clears the shared flag in its next frame, so a press a few
  // frames into a glide is taken: the new glide starts from the camera's x and the first one
  // lets go, the camera never pulled back towards its target.
  MenuWorld world;
  ASSERT_TRUE(world.LoadMenu());
  world.Tap(kRight);
  world.Frames(10);
  const float midway = world.CameraX();
  // The bounds make sure the second press falls well inside the glide, away from both ends, or the
  // takeover would not be tested.
  ASSERT_GT(midway, 1.0f);
  ASSERT_LT(midway, 9.0f);
  world.Tap(kLeft);
  EXPECT_EQ(world.Selected(), AvailableMaps::TheGardenSceneV2);
  auto* left = world.Get<game::NextMapButton>(kLeft);
  auto* right = world.Get<game::NextMapButton>(kRight);
  EXPECT_FALSE(right->shouldMove);
  // The camera keeps gliding right in the frame between the press and the release, so the new
  // start may lie a little beyond `midway` but not before it.
  EXPECT_GE(left->startPos, midway);
  float lastX = world.CameraX();
  for (int i = 0; i < 60; ++i) {
    world.Frames(1);
    // The camera may stand still or go left but never right, which is what two arrows both
    // steering it would show.
    EXPECT_LE(world.CameraX(), lastX) << "frame " << i;
    lastX = world.CameraX();
  }
  EXPECT_FALSE(left->shouldMove);
  // The target is 0, so at a fraction of 0.98 at most 2 % of the starting x is left: from 4 the
  // camera ends at 0.08 or nearer. The small addition covers rounding.
  EXPECT_LE(world.CameraX(), 0.02f * left->startPos + 1e-4f);
  EXPECT_FALSE(world.Shown("Canvas/Play/Lock"));
}

}  // namespace
