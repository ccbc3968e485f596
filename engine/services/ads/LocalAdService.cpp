/*
 * Plays test videos as a small state machine driven by the frame clock. Initialize picks the
 * platform and starts its placements loading; OnFrameBegin makes them ready, advances the playing
 * video and ends it by script, by length or not at all while a presenter waits. Show, Close and
 * Skip change state at once but only queue notices in pending_, which Deliver hands out at the end
 * of OnFrameBegin. After a video, Finish starts the reload that makes its placement ready again.
 * The Parse functions fill the script and configuration beforehand.
 */
#include "engine/services/ads/LocalAdService.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Slack for rounding in summed frame times, so that a deadline is not missed by a hair and put off
// for a frame.
constexpr double kEpsilon = 1e-6;

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

}  // namespace

bool ParseAdReadyDelay(std::string_view text, AdScript& script, std::string& error) {
  if (text == "never") {
    script.neverReady = true;
    return true;
  }
  double seconds = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The whole text must be consumed, so "2s" is refused. from_chars also accepts "inf" and "nan",
  // hence the finiteness test.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) || seconds < 0 ||
      seconds > 3600) {
    error = "--ad-ready-delay: " + Quoted(text) + " is not a number of seconds from 0 to 3600, nor \"never\"";
    return false;
  }
  script.neverReady = false;
  script.readySeconds = static_cast<float>(seconds);
  return true;
}

bool ParseAdResult(std::string_view text, AdScript& script, std::string& error) {
  if (text == "finished")
    script.outcome = AdScript::Outcome::Finished;
  else if (text == "skipped")
    script.outcome = AdScript::Outcome::Skipped;
  else if (text == "failed")
    script.outcome = AdScript::Outcome::Failed;
  else {
    error = "--ad-result: " + Quoted(text) + " is not one of finished, skipped, failed";
    return false;
  }
  return true;
}

bool ParseAdError(std::string_view text, AdScript& script, std::string& error) {
  if (text.empty()) {
    error = "--ad-error: needs the error message to report";
    return false;
  }
  script.showError = std::string(text);
  return true;
}

bool ParseAdGameId(std::string_view text, AdsConfig& config, std::string& error) {
  size_t eq = text.find('=');
  // Both sides of the first '=' must be non-empty. A further '=' belongs to the id: "Android=a=b"
  // sets "a=b".
  if (eq == std::string_view::npos || eq == 0 || eq + 1 == text.size()) {
    error = "--ad-game-id: " + Quoted(text) + " is not PLATFORM=ID";
    return false;
  }
  std::string_view name = text.substr(0, eq), id = text.substr(eq + 1);
  auto it = std::find_if(config.platforms.begin(), config.platforms.end(),
                         [&](const AdPlatform& p) { return p.name == name; });
  if (it == config.platforms.end()) {
    std::string known;
    for (const AdPlatform& p : config.platforms) known += (known.empty() ? "" : ", ") + p.name;
    error = "--ad-game-id: no platform " + Quoted(name) + " in the ad configuration (it has " + known + ")";
    return false;
  }
  // Giving a platform the id it already has is allowed; only another platform's id is a clash, as
  // Initialize finds the platform by id alone.
  if (const AdPlatform* other = config.FindByGameId(id); other != nullptr && other != &*it) {
    error = "--ad-game-id: that id is already the game id of " + other->name;
    return false;
  }
  it->gameId = std::string(id);
  return true;
}

LocalAdService::LocalAdService(AdsConfig config, AdScript script)
    : config_(std::move(config)), script_(std::move(script)) {
  // Swapping and clearing keep these buffers' capacity, so the lists need not grow again for up to
  // 16 entries.
  pending_.reserve(16);
  delivering_.reserve(16);
  snapshot_.reserve(16);
}

LocalAdService::Placement* LocalAdService::Find(std::string_view id) {
  for (Placement& p : placements_)
    if (p.id == id) return &p;
  return nullptr;
}

const LocalAdService::Placement* LocalAdService::Find(std::string_view id) const {
  for (const Placement& p : placements_)
    if (p.id == id) return &p;
  return nullptr;
}

void LocalAdService::Initialize(const std::string& gameId, bool testMode) {
  const AdPlatform* platform = config_.FindByGameId(gameId);
  if (platform_ != nullptr) {
    if (platform != platform_)
      Log::Main().Warning("ads: already initialised for " + platform_->name + "; another game id is ignored");
    return;
  }
  // platform_ stays null on this path, so a later call with a configured id can still succeed.
  if (gameId.empty() || platform == nullptr) {
    std::string message = gameId.empty() ? "ads: initialisation needs a game id"
                                         : "ads: no configured platform has this game id";
    Log::Main().Error(message);
    pending_.push_back({Notice::Kind::Error, {}, message, AdResult::Failed, nullptr, false, {}});
    return;
  }
  // Points into config_.platforms, so that vector must not change from here on.
  platform_ = platform;
  for (const std::string& id : platform->Placements()) placements_.push_back({id, false, false, 0});
  if (!testMode) Log::Main().Plain("ads: the local service serves test videos only");
  if (script_.neverReady) return;
  float delay = script_.readySeconds.value_or(config_.local.readySeconds);
  for (Placement& p : placements_) Load(p, delay);
}

void LocalAdService::Load(Placement& p, float delay) {
  if (script_.neverReady) return;
  p.loading = true;
  p.readyAt = clock_ + delay;
}

bool LocalAdService::IsReady(const std::string& placementId) const {
  const Placement* p = Find(placementId);
  return p != nullptr && p->ready;
}

bool LocalAdService::IsReady() const {
  return platform_ != nullptr && IsReady(platform_->defaultPlacement);
}

// A refused show reports two notices, the error first and then a Failed finish. Neither is marked
// as played, so the presenter is not told of a video that never started.
void LocalAdService::FailShow(const std::string& placement, const std::string& message) {
  pending_.push_back({Notice::Kind::Error, {}, message, AdResult::Failed, nullptr, false, {}});
  pending_.push_back({Notice::Kind::Finish, placement, {}, AdResult::Failed, nullptr, false, {}});
}

void LocalAdService::Show(const std::string& placementId) {
  if (platform_ == nullptr) return FailShow(placementId, "ads: not initialised");
  Placement* p = Find(placementId);
  if (p == nullptr)
    return FailShow(placementId, "ads: no placement " + Quoted(placementId) + " for " + platform_->name);
  if (playing_) return FailShow(placementId, "ads: a video is already showing");
  // Tested before readiness, so a scripted error is reported for a known placement even while it
  // is still loading.
  if (!script_.showError.empty()) return FailShow(placementId, script_.showError);
  if (!p->ready) return FailShow(placementId, "ads: placement " + Quoted(placementId) + " is not ready");
  p->ready = false;
  playing_ = true;
  video_.placement = placementId;
  video_.elapsed = 0;
  video_.length = config_.local.videoSeconds;
  // Capped at the length: with a 3 second video and a skip time of 5, skipping opens at 3.
  video_.skippableAfter = std::min(config_.local.skippableAfterSeconds, video_.length);
  // The notice carries its own copy of the video, so the presenter sees it at elapsed 0 although
  // video_ may have advanced by delivery time.
  pending_.push_back({Notice::Kind::Start, placementId, {}, AdResult::Failed, nullptr, true, video_});
}

bool LocalAdService::Close() {
  if (!playing_) return false;
  // Must come before Skip: a video that has played out is also skippable and would otherwise be
  // reported as Skipped.
  if (video_.PlayedOut()) {
    Finish(AdResult::Finished);
    return true;
  }
  return Skip();
}

bool LocalAdService::Skip() {
  if (!CanSkip()) return false;
  Finish(AdResult::Skipped);
  return true;
}

// Clears playing_ at once, so a new Show is possible before the listeners hear of the end; that
// notice goes out with the next Deliver. The placement itself must first reload.
void LocalAdService::Finish(AdResult result) {
  playing_ = false;
  if (result == AdResult::Failed)
    pending_.push_back({Notice::Kind::Error,
                        {},
                        "ads: the test video failed to play",
                        AdResult::Failed,
                        nullptr,
                        false,
                        {}});
  pending_.push_back({Notice::Kind::Finish, video_.placement, {}, result, nullptr, true, {}});
  if (Placement* p = Find(video_.placement)) Load(*p, config_.local.reloadSeconds);
}

void LocalAdService::AddListener(AdListener& listener) {
  if (Listening(&listener)) return;
  listeners_.push_back(&listener);
  // Addressed to the new listener alone, so the others do not hear a second OnReady for the same
  // placement.
  for (const Placement& p : placements_)
    if (p.ready) pending_.push_back({Notice::Kind::Ready, p.id, {}, AdResult::Failed, &listener, false, {}});
}

void LocalAdService::RemoveListener(AdListener& listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

bool LocalAdService::Listening(const AdListener* listener) const {
  return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void LocalAdService::OnFrameBegin(Engine& engine) {
  clock_ += engine.GetTime().unscaledDeltaTime;
  // Runs before the video step, so a placement whose video ends in this frame is ready in the next
  // one at the earliest, even with a reload time of 0.
  for (Placement& p : placements_) {
    if (!p.loading || clock_ + kEpsilon < p.readyAt) continue;
    p.loading = false;
    p.ready = true;
    pending_.push_back({Notice::Kind::Ready, p.id, {}, AdResult::Failed, nullptr, false, {}});
  }
  if (playing_) {
    video_.elapsed += engine.GetTime().unscaledDeltaTime;
    // A scripted outcome is tested before the normal end. With a 15 second video skippable after
    // 5, Skipped ends it at 5 seconds and Failed at 7.5.
    if (script_.outcome == AdScript::Outcome::Skipped && CanSkip())
      Finish(AdResult::Skipped);
    else if (script_.outcome == AdScript::Outcome::Failed && video_.elapsed + kEpsilon >= video_.length / 2)
      Finish(AdResult::Failed);
    else if (video_.elapsed + kEpsilon >= video_.length) {
      // With a presenter and no scripted outcome the player closes it (Close); meanwhile the
      // countdown stays at 0.
      if (WaitsForClose())
        video_.elapsed = video_.length;
      else
        Finish(AdResult::Finished);
    }
  }
  Deliver();
}

void LocalAdService::Deliver() {
  if (pending_.empty()) return;
  // Handlers may show, add or remove listeners: what they cause waits for the next frame, and
  // a listener removed by an earlier handler hears nothing more.
  delivering_.swap(pending_);
  for (const Notice& n : delivering_) {
    // The presenter is told before the listeners, and only of videos that really played.
    if (presenter_ != nullptr && n.played) {
      if (n.kind == Notice::Kind::Start) presenter_->OnVideoShown(n.video);
      if (n.kind == Notice::Kind::Finish) presenter_->OnVideoEnded(n.placement, n.result);
    }
    // Handlers may change listeners_, so the loop walks a copy. A listener added by a handler
    // misses the current notice but is included from the next one in this batch.
    snapshot_.clear();
    if (n.only != nullptr) {
      if (IsReady(n.placement)) snapshot_.push_back(n.only);  // unless it was shown meanwhile
    } else {
      snapshot_.insert(snapshot_.end(), listeners_.begin(), listeners_.end());
    }
    for (AdListener* l : snapshot_) {
      // The copy can still hold a listener that an earlier handler removed and perhaps destroyed,
      // so membership is checked before the pointer is used.
      if (!Listening(l)) continue;
      switch (n.kind) {
        case Notice::Kind::Ready:
          l->OnReady(n.placement);
          break;
        case Notice::Kind::Start:
          l->OnDidStart(n.placement);
          break;
        case Notice::Kind::Error:
          l->OnDidError(n.message);
          break;
        case Notice::Kind::Finish:
          l->OnDidFinish(n.placement, n.result);
          break;
      }
    }
  }
  // Must be empty before the next swap, or delivered notices would return to pending_ and go out
  // again.
  delivering_.clear();
}

}  // namespace engine
