#pragma once
// The Garden with its ads: RunWorld (the shipped arena, the zombie schedule held back unless
// a test wants it) and the local ad service scripted as the runner's flags would, with the
// offers, the interstitial, the no-video notice and the test-video screen by name.

#include <string>
#include <vector>

#include "engine/services/ads/LocalAdService.h"
#include "game/arena/PlayerHealthManager.h"
#include "game/arena/SpawnManager.h"
#include "game/services/InterstitialAdOnEnable.h"
#include "game/services/MonetizationManager.h"
#include "game/services/RewardedOffers.h"
#include "tests/game_progression/RunWorld.h"

namespace ads_test {

inline const std::string kKeepPlayingAccept = run_test::kKeepPlaying + "/AcceptKeepPlaying";
inline const std::string kKeepPlayingDecline = run_test::kKeepPlaying + "/DeclineKeepPlaying";
inline const std::string kDoubleUpButton = run_test::kStats + "/DoubleUpButton";
inline const std::string kDoubleUpAccept = run_test::kDoubleUpOffer + "/AcceptDoubleUp";
inline const std::string kNotice = "Screens/NoVideoNotice";
inline const std::string kVideoPanel = "TestVideo/Panel";
inline const std::string kVideoClose = kVideoPanel + "/CloseButton";
inline const std::string kInvincible = "Canvas/InvincibleLabel";
// No interstitial at the statistics, for tests about the rewarded offers.
inline const std::string kNoInterstitial =
    "Screens/GameOverPanel/GameOverStatsPanel:InterstitialAdOnEnable.chanceToShowAd=0";
inline const std::string kAlwaysInterstitial =
    "Screens/GameOverPanel/GameOverStatsPanel:InterstitialAdOnEnable.chanceToShowAd=1";

class AdWorld : public run_test::RunWorld {
 public:
  explicit AdWorld(engine::AdScript script = {}, std::uint64_t seed = 1);

  engine::LocalAdService& Ads() const { return *ads; }
  game::PlayerHealthManager& PlayerHealth() const { return *Get<game::PlayerHealthManager>("Player"); }
  game::SpawnManager& Spawn() const { return *Get<game::SpawnManager>("GameManager"); }
  game::MonetizationManager& Monetization() const { return *Get<game::MonetizationManager>("MetaManager"); }
  game::AcceptKeepPlaying& KeepPlaying() const { return *Get<game::AcceptKeepPlaying>(kKeepPlayingAccept); }
  game::AcceptDoubleUp& DoubleUp() const { return *Get<game::AcceptDoubleUp>(kDoubleUpAccept); }
  game::InterstitialAdOnEnable& Interstitial() const {
    return *Get<game::InterstitialAdOnEnable>(run_test::kStats);
  }
  bool Usable(const std::string& path) const;  // the button there takes presses

  // The player's health reaches 0 (a zombie's swing at the back line), and a frame.
  void KillPlayer();
  // Runs until the button at `path` takes presses; true when it did within the time.
  bool WaitUntilUsable(const std::string& path, float seconds = 5);
  // A press on the offer's button (its handler acts on the press) and a release.
  void PressOffer(const std::string& path);
  // Runs until the test video is over; true when it ended within the time.
  bool WaitForVideoEnd(float seconds = 20);
  // Dies, declines the offer and opens the double-up offer.
  void ReachDoubleUpOffer();

 private:
  engine::LocalAdService* ads = nullptr;
};

}  // namespace ads_test
