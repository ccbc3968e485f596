// The skin offer (UnlockSkinButton) on the small skins scene of SkinsWorld, paid through the
// local ad service scripted as the runner's --ad-result and --ad-ready-delay flags do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/settings/PrefKeys.h"
#include "game/skins/UnlockSkinButton.h"
#include "tests/game_skins/SkinsWorld.h"

namespace {

using engine::AdScript;
using skins_test::SkinsWorld;

// Walks guns 0 to 6 and skins 1 and 2, so 14 owned keys; skin 0, the default, is left out. Only a
// stored value of exactly 1 counts, so a broken value adds nothing.
int OwnedCount(const SkinsWorld& world) {
  int owned = 0;
  for (int g = 0; g < 7; ++g)
    for (int s = 1; s < 3; ++s)
      owned += world.Stored(game::SkinKey(static_cast<game::WeaponName>(g), static_cast<game::SkinType>(s),
                                          game::VarType::Owned)) == 1;
  return owned;
}

// Waits for the offer to come on, presses it and waits for the video to end.
void WatchVideo(SkinsWorld& world) {
  // A failed ASSERT leaves this helper only, not the test that called it, so the expectations
  // after a WatchVideo call still run.
  ASSERT_TRUE(world.RunUntil([&] { return world.Usable(skins_test::kUnlock); }, 10));
  world.PressAndLift(skins_test::kUnlock);
  ASSERT_NE(world.Ads().NowPlaying(), nullptr) << "the video started";
  ASSERT_TRUE(world.RunUntil([&] { return world.Ads().NowPlaying() == nullptr; }, 30));
  world.Frames(1);
}

TEST(SkinsOffer, AVideoUnlocksARandomSkinAndTheOfferStaysForTheNext) {
  struct Case {
    AdScript::Outcome outcome;
    bool pays;
    const char* logged;
    engine::LogLevel level;
  };
  // A skipped video pays just as a finished one does; a failed one pays nothing and logs a warning
  // rather than a plain line.
  const std::vector<Case> cases = {
      {AdScript::Outcome::Finished, true, "Ad did start", engine::LogLevel::Plain},
      {AdScript::Outcome::Skipped, true, "Ad finished on skip", engine::LogLevel::Plain},
      {AdScript::Outcome::Failed, false, "The ad did not finish due to an error.", engine::LogLevel::Warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    AdScript script;
    script.outcome = c.outcome;
    SkinsWorld world(script);
    // Capturing starts before the scene loads, because the placement line checked below is written
    // at scene start.
    engine::LogCapture log;
    ASSERT_TRUE(world.LoadSkins());
    world.Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Plain, "Rewarded_Android")) << "the placement, at scene start";
    EXPECT_FALSE(world.Usable(skins_test::kUnlock)) << "off until the video is ready";
    WatchVideo(world);
    EXPECT_TRUE(log.Contains(c.level, c.logged));
    EXPECT_EQ(OwnedCount(world), c.pays ? 1 : 0);
    EXPECT_EQ(world.Shown(skins_test::kUnlockPopUp), c.pays);
    EXPECT_TRUE(world.Get<game::UnlockSkinButton>(skins_test::kUnlock)->Listening());
    // Another video, at once: the pop-up closed first.
    if (c.pays) world.Tap(std::string(skins_test::kContinue));
    // The world is new for each case, so the count goes 0, 1, 2. Reaching 2 also shows that the
    // second video picked a different skin, since a repeat would leave 1.
    WatchVideo(world);
    EXPECT_EQ(OwnedCount(world), c.pays ? 2 : 0);
    EXPECT_TRUE(world.Get<game::UnlockSkinButton>(skins_test::kUnlock)->Listening());
  }
}

TEST(SkinsOffer, APressBeforeTheVideoIsReadyShowsTheNotice) {
  AdScript script;
  // With 30 seconds to wait and one frame run before the press, the video cannot be ready yet.
  script.readySeconds = 30;  // --ad-ready-delay 30
  SkinsWorld world(script);
  engine::LogCapture log;
  ASSERT_TRUE(world.LoadSkins());
  world.Frames(1);
  world.PressAndLift(skins_test::kUnlock);
  EXPECT_TRUE(world.Shown(skins_test::kNoVideo));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Plain,
                           "Rewarded video is not ready at the moment! Please try again later!"));
  EXPECT_EQ(world.Ads().NowPlaying(), nullptr);
  EXPECT_EQ(OwnedCount(world), 0);
}

TEST(SkinsOffer, AVideoWithEverySkinOwnedShowsTheFullUnlockPopUp) {
  AdScript script;
  script.outcome = AdScript::Outcome::Finished;
  SkinsWorld world(script);
  std::vector<std::pair<std::string, int>> stored;
  for (int g = 0; g < 7; ++g)
    for (int s = 1; s < 3; ++s)
      stored.emplace_back(game::SkinKey(static_cast<game::WeaponName>(g), static_cast<game::SkinType>(s),
                                        game::VarType::Owned),
                          1);
  ASSERT_TRUE(world.LoadSkins(stored));
  world.Frames(1);
  // The snapshot is taken after the first frame, because scene start may itself store equipped
  // keys for the default skins. From here on, an equal text means the video wrote nothing.
  const std::string before = world.StoredText();
  WatchVideo(world);
  EXPECT_TRUE(world.Shown(skins_test::kFullUnlockPopUp));
  EXPECT_FALSE(world.Shown(skins_test::kUnlockPopUp));
  EXPECT_EQ(world.StoredText(), before);
}

}  // namespace
