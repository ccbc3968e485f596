/*
 * Picks the selected platform's row from the ad configuration, starts the ad service with it and
 * publishes the placement names as plain strings for other components to copy. All of it happens
 * in OnCreate, and each early return leaves the three names empty; RewardedVideoButton takes an
 * empty name as having no video to show.
 */
#include "game/services/MonetizationManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/services/ads/AdService.h"

namespace game {

BACKLINE_COMPONENT(MonetizationManager) {
  type.Field("currentGameID", &MonetizationManager::currentGameID);
  type.Field("testMode", &MonetizationManager::testMode);
  type.ReadOnly("rewardedID", &MonetizationManager::rewardedID);
  type.ReadOnly("interstitialID", &MonetizationManager::interstitialID);
  type.ReadOnly("bannerID", &MonetizationManager::bannerID);
}

void MonetizationManager::OnCreate() {
  ads = GetEngine().Service<engine::AdService>();
  engine::Log& log = engine::Log::Main();
  if (ads == nullptr) {
    log.Error(Object().Path() + ": MonetizationManager finds no ad service; no ads in this scene");
    return;
  }
  const engine::AdsConfig& config = ads->Config();
  // Both rows are looked up whichever platform is selected, so the two game id accessors can
  // answer for either; a missing row gives an empty id.
  const engine::AdPlatform* android = config.FindPlatform(NameOf(GameIDType::Android));
  const engine::AdPlatform* ios = config.FindPlatform(NameOf(GameIDType::IOS));
  androidGameId = android != nullptr ? android->gameId : std::string();
  iosGameId = ios != nullptr ? ios->gameId : std::string();

  const engine::AdPlatform* platform = nullptr;
  // Set together with platform in each case below. It points at a member string, so it is valid
  // whenever the switch is left by a break, even when platform is null.
  const std::string* gameId = nullptr;
  switch (currentGameID) {
    case GameIDType::IOS:
      platform = ios;
      gameId = &iosGameId;
      break;
    case GameIDType::Android:
      platform = android;
      gameId = &androidGameId;
      break;
    default:
      log.Error("gameID not found for adverstisement service initialization");
      return;
  }
  if (platform == nullptr) {
    // The value is known but the configuration has no row for it: the same error, and which
    // row is missing (the game id itself is never written out).
    log.Error(
        "gameID not found for adverstisement service initialization: the ad configuration has no platform " +
        std::string(NameOf(currentGameID)));
    return;
  }
  ads->Initialize(*gameId, testMode);
  rewardedID = platform->rewarded;
  interstitialID = platform->interstitial;
  bannerID = platform->banner;
}

}  // namespace game
