#pragma once
// An interstitial by chance: every time its object is activated it draws a number from
// [0, 1] and, before the run's second death (deathCountThisSession at most 1) and with the
// draw at most chanceToShowAd, shows the platform's interstitial placement when the ad
// service has its default placement ready; otherwise it logs that none is ready.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class AdService;
class SceneObject;
}  // namespace engine

namespace game {

class DeathManager;
class MonetizationManager;

class InterstitialAdOnEnable : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> metaManager;  // carries the MonetizationManager
  engine::Handle<DeathManager> deathManager;
  std::string adUnitID;         // the interstitial placement, read when the component is created
  float chanceToShowAd = 0.5f;  // 0..1
  float randUnif = 0;           // the last draw

  void ShowInterstitialAd();

  void OnCreate() override;
  void OnActivate() override;

 private:
  MonetizationManager* monetizationManager = nullptr;
  engine::AdService* ads = nullptr;
};

}  // namespace game
