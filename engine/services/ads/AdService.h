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

// The test video a test-mode service has on screen, for whatever shows it to a player.
struct AdVideo {
  std::string placement;
  float elapsed = 0;         // seconds of unscaled time since it started
  float length = 0;          // how long it plays
  float skippableAfter = 0;  // it may be closed early (skipped) from then on
  float Remaining() const { return length > elapsed ? length - elapsed : 0; }
  bool PlayedOut() const { return elapsed + 1e-4f >= length; }
  bool Skippable() const { return elapsed + 1e-4f >= skippableAfter; }
};

// Shows the test videos of a test-mode service to a player (a real video SDK shows its own
// and takes no presenter). Told in OnFrameBegin, with the notifications: a video started
// (before the listeners hear OnDidStart) and one that was playing ended (before they hear
// OnDidFinish). While a presenter is attached and no outcome is scripted, a video that has
// played its length stays on screen until the player closes it (AdService::Close).
class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  virtual void OnVideoShown(const AdVideo& /*video*/) {}
  virtual void OnVideoEnded(const std::string& /*placementId*/, AdResult /*result*/) {}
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

  // The presentation of test videos; a service whose videos show themselves keeps these
  // defaults. The test video on screen, or nothing.
  virtual const AdVideo* NowPlaying() const { return nullptr; }
  // The player closes the test video: it ends Finished once it has played its length, Skipped
  // before that once it may be skipped; false, and nothing happens, otherwise.
  virtual bool Close() { return false; }
  // One presenter at a time; attaching another replaces it, detaching one that is not
  // attached changes nothing.
  virtual void AttachPresenter(AdPresenter& /*presenter*/) {}
  virtual void DetachPresenter(AdPresenter& /*presenter*/) {}
};

}  // namespace engine
