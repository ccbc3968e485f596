/*
 * Adds the ad service and the end-of-run steps to the Garden world, so that a test can go from a
 * death to an offer and through its video in a few calls.
 */
#include "tests/game_services/AdWorld.h"

#include "engine/ui/Controls.h"

namespace ads_test {

// The base world is built first, because its host installs the service that is looked up and
// scripted here.
AdWorld::AdWorld(engine::AdScript script, std::uint64_t seed) : RunWorld(seed) {
  ads = dynamic_cast<engine::LocalAdService*>(engine.Service<engine::AdService>());
  EXPECT_NE(ads, nullptr) << "the host installs the local ad service";
  if (ads != nullptr) ads->SetScript(std::move(script));
}

bool AdWorld::Usable(const std::string& path) const {
  const engine::Button* button = Get<engine::Button>(path);
  return button != nullptr && button->IsUsable();
}

void AdWorld::KillPlayer() {
  PlayerHealth().DealDamage(100);
  Frames(1);
}

bool AdWorld::WaitUntilUsable(const std::string& path, float seconds) {
  return RunUntil([&] { return Usable(path); }, seconds);
}

void AdWorld::PressOffer(const std::string& path) {
  Press(path);
  Frames(1);
  Lift();
  Frames(1);
}

bool AdWorld::WaitForVideoEnd(float seconds) {
  return RunUntil([&] { return ads->NowPlaying() == nullptr; }, seconds);
}

void AdWorld::ReachDoubleUpOffer() {
  KillPlayer();
  // Declining the first offer leads to the statistics, where the double-up button is, so the order
  // of these steps matters.
  Tap(kKeepPlayingDecline);
  Press(kDoubleUpButton);
  Frames(1);
  Lift();
  Frames(1);
}

}  // namespace ads_test
