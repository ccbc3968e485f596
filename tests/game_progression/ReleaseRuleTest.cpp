// The release rule and the interface sounds: a button acts (and clicks) only when the finger
// is lifted over it or something inside it; a disabled button takes no press at all; the
// cached sound component survives a scene change; the Garden's interface sounds play.

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "game/arsenal/WeaponManager.h"
#include "game/menus/PlayerAudio.h"
#include "game/menus/PointerUpFunc.h"
#include "tests/game_progression/RunWorld.h"

namespace {

using run_test::kClose;
using run_test::kSettings;
using run_test::kSettingsButton;
using run_test::RunWorld;

TEST(ReleaseRule, OnlyAReleaseOverTheSameButtonActsAndClicks) {
  const struct {
    const char* name;
    std::string releaseOver;  // an object's path, or "" for a point over nothing
    bool acts;
  } cases[] = {
      {"over the button itself", kClose, true},
      {"over its label", kClose + "/Label", true},
      {"over its icon", kClose + "/Icon", true},
      {"slid onto another part of the panel", kSettings + "/Panel/Title", false},
      {"slid onto the backdrop", kSettings + "/Backdrop", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunWorld world;
    ASSERT_TRUE(world.LoadGarden());
    world.Tap(kSettingsButton);
    ASSERT_TRUE(world.Shown(kSettings));
    world.ClearSounds();
    world.Press(kClose);
    world.Frames(1);
    world.MoveTo(c.releaseOver);
    world.Frames(1);
    world.Lift();
    world.Frames(1);
    EXPECT_EQ(!world.Shown(kSettings), c.acts);
    EXPECT_EQ(world.Plays("Ui_ButtonUp"), c.acts ? 1u : 0u);
    EXPECT_EQ(world.engine.TimeScale(), c.acts ? 1.0f : 0.0f);
  }
}

TEST(ReleaseRule, AReleaseOverNothingOrOnADisabledButtonDoesNothing) {
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden());
  auto& progression = world.Progression();
  auto* guns = world.Get<game::WeaponManager>("Player");
  for (int i = 0; i < 5; ++i) progression.IncrementKillCount();

  // Ready, pressed, then slid off to the empty middle of the screen.
  world.ClearSounds();
  world.Press(run_test::kUnlock);
  world.Frames(1);
  world.MoveTo(engine::Vec2(world.engine.ScreenWidth() * 0.5f, world.engine.ScreenHeight() * 0.75f));
  world.Frames(1);
  world.Lift();
  world.Frames(1);
  EXPECT_EQ(guns->UnlockedCount(), 1);
  EXPECT_EQ(world.Plays("Ui_ButtonUp"), 0u);

  // Used, so filling again: its control is disabled and takes no press.
  world.Tap(run_test::kUnlock);
  ASSERT_EQ(guns->UnlockedCount(), 2);
  world.Run(1);
  world.ClearSounds();
  world.Tap(run_test::kUnlock);
  EXPECT_EQ(guns->UnlockedCount(), 2);
  EXPECT_EQ(world.Plays("Ui_ButtonUp"), 0u);
}

TEST(ReleaseRule, TheFirstReleaseAfterASceneChangeStillClicks) {
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden());
  world.Tap(kSettingsButton);
  world.Tap(kClose);
  game::PlayerAudio* first = game::PointerUpFunc::playerAudio.Get();
  ASSERT_NE(first, nullptr);

  ASSERT_TRUE(world.LoadGarden());
  EXPECT_EQ(game::PointerUpFunc::playerAudio.Get(), nullptr) << "the cached component went with its scene";
  world.Tap(kSettingsButton);
  world.ClearSounds();
  world.Tap(kClose);
  EXPECT_EQ(world.Plays("Ui_ButtonUp"), 1u);
  EXPECT_EQ(game::PointerUpFunc::playerAudio.Get(), world.Get<game::PlayerAudio>("GameManager"));
}

TEST(InterfaceSounds, TheGardenHasItsClipsAndPlaysTheStartAndHeadShotSounds) {
  RunWorld world;
  ASSERT_TRUE(world.LoadGarden());
  world.Frames(1);
  EXPECT_EQ(world.Plays("Ui_StartGame"), 1u) << "an arena plays the start-of-run sound";
  auto* audio = world.Get<game::PlayerAudio>("GameManager");
  for (const auto* clip : {&audio->powerUpClip, &audio->headshotClip, &audio->buttonDownClip,
                           &audio->buttonUpClip, &audio->startGameClip})
    EXPECT_NE(*clip, nullptr);
  audio->PlayerHeadShotClip();
  audio->PlayPowerUpClip();
  world.Frames(1);
  EXPECT_EQ(world.Plays("Ui_HeadShot"), 1u);
  EXPECT_EQ(world.Plays("Ui_PowerUp"), 1u);
}

}  // namespace
