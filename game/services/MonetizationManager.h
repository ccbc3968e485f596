#pragma once
// The ad placements of the platform a build is for. On the meta manager object of each scene
// that offers ads; when it is created it initialises the ad service with the platform's game
// id and test mode, and names the platform's placements for the offers and the interstitial
// to read. Game ids and placement names come from the ad configuration
// (content/services/ads.json, the row named after the platform's value name); the game ids
// are configuration and are neither logged nor shown in the state dump.

#include <string>

#include "engine/core/Component.h"
#include "game/shared/Enums.h"

namespace engine {
class AdService;
}

namespace game {

class MonetizationManager : public engine::Component {
 public:
  GameIDType currentGameID = GameIDType::Android;  // which platform's game id and placements
  bool testMode = true;                            // passed to the ad service's initialisation
  std::string rewardedID;                          // set when the component is created
  std::string interstitialID;
  std::string bannerID;  // stored only: nothing shows a banner

  void OnCreate() override;

  const std::string& AndroidGameId() const { return androidGameId; }
  const std::string& IosGameId() const { return iosGameId; }
  // The ad service found at creation (empty without one).
  engine::AdService* Ads() const { return ads; }

 private:
  engine::AdService* ads = nullptr;
  std::string androidGameId;
  std::string iosGameId;
};

}  // namespace game
