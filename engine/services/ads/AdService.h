#pragma once
// The video-ad service as the game sees it: initialise with a game id, ask whether a placement
// is ready, show a placement, and hear about it through listeners. Notifications are never
// delivered from inside a call: they are queued and handed to the listeners in the service's
// OnFrameBegin hook, on the main thread (see docs/ARCHITECTURE.md, services).
//
// Components find it with GetEngine().Service<AdService>().

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// How a shown video ended, as the service reports it.
enum class AdResult { Failed = 0, Skipped = 1, Finished = 2 };
const char* AdResultName(AdResult result);

// Override the notifications you need. A listener must be removed before it is destroyed.
class AdListener {
 public:
  virtual ~AdListener() = default;
  virtual void OnReady(const std::string& /*placementId*/) {}
  virtual void OnDidStart(const std::string& /*placementId*/) {}
  virtual void OnDidError(const std::string& /*message*/) {}
  virtual void OnDidFinish(const std::string& /*placementId*/, AdResult /*result*/) {}
};

// One platform's game id and placement names (configuration: content/services/ads.json).
struct AdPlatform {
  std::string name;    // "Android", "IOS": the value names of the game's platform enumeration
  std::string gameId;  // assigned by the ad service
  std::string rewarded;
  std::string interstitial;
  std::string banner;
  std::string defaultPlacement;  // what IsReady() without a placement asks about

  // The named placements in a fixed order (rewarded, interstitial, banner), empty ones left out.
  std::vector<std::string> Placements() const;
};

// How the local service plays its test videos, in seconds of unscaled time.
struct LocalVideoTimings {
  float readySeconds = 2;           // from initialisation to the placements' ready notifications
  float videoSeconds = 15;          // the length of a test video
  float skippableAfterSeconds = 5;  // the skip control appears after this long
  float reloadSeconds = 2;          // from the end of a video to its placement being ready again
};

struct AdsConfig {
  std::vector<AdPlatform> platforms;
  LocalVideoTimings local;

  const AdPlatform* FindPlatform(std::string_view name) const;
  const AdPlatform* FindByGameId(std::string_view gameId) const;

  // Reads the file; false with a message naming the file and the entry at fault.
  static bool Load(const std::string& path, AdsConfig& out, std::string& error);
  // The same from JSON text; `where` names its origin in messages.
  static bool Parse(std::string_view json, const std::string& where, AdsConfig& out, std::string& error);
};

class AdService {
 public:
  virtual ~AdService() = default;

  // A second call with the same game id changes nothing (each ad scene initialises again).
  virtual void Initialize(const std::string& gameId, bool testMode) = 0;
  virtual bool IsInitialized() const = 0;
  virtual bool IsReady(const std::string& placementId) const = 0;
  // The default placement of the initialised platform.
  virtual bool IsReady() const = 0;
  virtual void Show(const std::string& placementId) = 0;
  // A listener added while placements are ready hears OnReady for each of them first.
  virtual void AddListener(AdListener& listener) = 0;
  virtual void RemoveListener(AdListener& listener) = 0;
  // The platforms' game ids and placement names.
  virtual const AdsConfig& Config() const = 0;
};

}  // namespace engine
