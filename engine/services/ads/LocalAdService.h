#pragma once
// The local ad service: serves test videos with no network. Everything runs on unscaled time,
// so placements get ready and videos play while the game is paused (time scale 0).
//
//   Initialize(gameId)  the platform whose game id it is; its placements become ready
//                       `readySeconds` later (OnReady for each, in the order rewarded,
//                       interstitial, banner)
//   Show(placement)     OnDidStart; the video plays `videoSeconds` and ends Finished, or
//                       Skipped when Skip() is called once `skippableAfterSeconds` have passed;
//                       its placement is ready again `reloadSeconds` after the end
//   a show that cannot play (not initialised, unknown or not ready placement, a video already
//   playing, a forced error): OnDidError(message), then OnDidFinish(placement, Failed)
//
// Notifications queued by calls and by the clock are delivered in OnFrameBegin, in the order
// they arose. A presenter (AttachPresenter; the game's test-video screen) shows NowPlaying()
// with its countdown and a close control that calls Close(): while one is attached and no
// outcome is scripted, a video that has played its length waits for the player to close it.
// A scripted outcome (AdScript, the runner's --ad-result) ends videos by itself, as does a
// service with no presenter (Finished at the end).
//
// Install (before the Engine, so it outlives the components that listen):
//   LocalAdService ads(config, script);  Engine engine;
//   engine.SetService<AdService>(&ads); engine.AddSystem(&ads);

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"  // Engine.h needs it complete
#include "engine/services/ads/AdService.h"

namespace engine {

// Headless scripting of the test videos (runner flags --ad-ready-delay, --ad-result, --ad-error).
struct AdScript {
  enum class Outcome { Finished, Skipped, Failed };
  std::optional<float> readySeconds;  // replaces the configured delay
  bool neverReady = false;            // placements never become ready
  // Finished: plays to the end; Skipped: skipped as soon as it may be; Failed: fails half-way.
  // Not scripted: the player closes it when a presenter shows it, else it plays to the end.
  std::optional<Outcome> outcome;
  std::string showError;  // when set, every show fails at once with this message
};

// One function per runner flag; false with a message naming the flag and the bad value.
bool ParseAdReadyDelay(std::string_view text, AdScript& script, std::string& error);  // seconds, or "never"
bool ParseAdResult(std::string_view text, AdScript& script, std::string& error);   // finished|skipped|failed
bool ParseAdError(std::string_view text, AdScript& script, std::string& error);    // the error message
bool ParseAdGameId(std::string_view text, AdsConfig& config, std::string& error);  // PLATFORM=ID

class LocalAdService : public System, public AdService {
 public:
  explicit LocalAdService(AdsConfig config, AdScript script = {});

  int Order() const override { return -800; }
  void OnFrameBegin(Engine& engine) override;

  void Initialize(const std::string& gameId, bool testMode) override;
  bool IsInitialized() const override { return platform_ != nullptr; }
  bool IsReady(const std::string& placementId) const override;
  bool IsReady() const override;
  void Show(const std::string& placementId) override;
  void AddListener(AdListener& listener) override;
  void RemoveListener(AdListener& listener) override;
  const AdsConfig& Config() const override { return config_; }

  // The video on screen, for its presenter.
  using Video = AdVideo;
  const AdVideo* NowPlaying() const override { return playing_ ? &video_ : nullptr; }
  bool CanSkip() const { return playing_ && video_.Skippable(); }
  // Ends the video Skipped; false (and nothing happens) before it may be skipped.
  bool Skip();
  bool Close() override;
  void AttachPresenter(AdPresenter& presenter) override { presenter_ = &presenter; }
  void DetachPresenter(AdPresenter& presenter) override {
    if (presenter_ == &presenter) presenter_ = nullptr;
  }
  // A video that has played its length and waits to be closed.
  bool WaitsForClose() const {
    return playing_ && video_.PlayedOut() && !script_.outcome && presenter_ != nullptr;
  }

  void SetScript(AdScript script) { script_ = std::move(script); }
  const AdPlatform* InitializedPlatform() const { return platform_; }

 private:
  struct Notice {
    enum class Kind { Ready, Start, Error, Finish } kind;
    std::string placement;
    std::string message;
    AdResult result = AdResult::Failed;
    AdListener* only = nullptr;  // for the ready notices of a listener just added
    bool played = false;         // a start, or the end of a video that was playing
    AdVideo video;               // for the presenter (starts only)
  };
  struct Placement {
    std::string id;
    bool ready = false;
    bool loading = false;
    double readyAt = 0;
  };

  Placement* Find(std::string_view id);
  const Placement* Find(std::string_view id) const;
  void Load(Placement& p, float delay);
  void Finish(AdResult result);
  void FailShow(const std::string& placement, const std::string& message);
  void Deliver();
  bool Listening(const AdListener* listener) const;

  AdsConfig config_;
  AdScript script_;
  const AdPlatform* platform_ = nullptr;
  std::vector<Placement> placements_;
  double clock_ = 0;  // unscaled seconds seen by this service
  bool playing_ = false;
  AdVideo video_;
  AdPresenter* presenter_ = nullptr;
  std::vector<AdListener*> listeners_;
  std::vector<Notice> pending_;
  std::vector<Notice> delivering_;
  std::vector<AdListener*> snapshot_;
};

}  // namespace engine
