/*
 * Decides on each activation, from a random draw and the session's death count, whether to request
 * an interstitial. The placement name is copied once, in OnCreate, from the MonetizationManager,
 * so that manager's own OnCreate has to run first for the copy to hold a name.
 */
#include "game/services/InterstitialAdOnEnable.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/services/ads/AdService.h"
#include "game/progression/DeathManager.h"
#include "game/services/MonetizationManager.h"

namespace game {

BACKLINE_COMPONENT(InterstitialAdOnEnable) {
  type.Field("metaManager", &InterstitialAdOnEnable::metaManager);
  type.Field("deathManager", &InterstitialAdOnEnable::deathManager);
  type.ReadOnly("adUnitID", &InterstitialAdOnEnable::adUnitID);
  type.Field("chanceToShowAd", &InterstitialAdOnEnable::chanceToShowAd).AtLeast(0).AtMost(1);
  type.ReadOnly("randUnif", &InterstitialAdOnEnable::randUnif);
  type.Operation("ShowInterstitialAd", &InterstitialAdOnEnable::ShowInterstitialAd);
}

void InterstitialAdOnEnable::OnCreate() {
  if (engine::SceneObject* meta = metaManager.Get())
    monetizationManager = meta->FindComponent<MonetizationManager>();
  ads = GetEngine().Service<engine::AdService>();
  if (monetizationManager != nullptr) adUnitID = monetizationManager->interstitialID;
}

void InterstitialAdOnEnable::OnActivate() {
  randUnif = GetEngine().GetRandom().Range(0.0f, 1.0f);
  const DeathManager* deaths = deathManager.Get();
  const int deathCount = deaths != nullptr ? deaths->deathCountThisSession : 0;
  // Both conditions must hold: with chanceToShowAd 0.5 and one death, a draw of 0.3 asks for the
  // ad and 0.7 does not, while at two deaths no draw does. Without a DeathManager the count is
  // taken as 0.
  if (deathCount <= 1 && randUnif <= chanceToShowAd) ShowInterstitialAd();
}

void InterstitialAdOnEnable::ShowInterstitialAd() {
  if (ads != nullptr && ads->IsReady()) {
    ads->Show(adUnitID);
    return;
  }
  engine::Log::Main().Plain("Interstitial ad not ready at the moment! Please try again later!");
}

}  // namespace game
