/*
 * Signs the local player in and out and takes score and progress reports, checking them against
 * the configured identifiers before they go to the store. Requests change state at once, but their
 * callbacks wait in a queue that OnFrameBegin empties after settling the sign-in prompt; a report
 * made while signed out is answered inside the call instead. The sign-in lives in two places:
 * signedIn_ gates this run's reports and screens, and the store's flag lets the next run skip the
 * prompt. Initialize has to come before Activate and Authenticate.
 */
#include "engine/services/games/LocalGameService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

std::string Percent(double progress) {
  // ReportProgress passes its value from before the clamp to 100, so the text can be long;
  // snprintf cuts it to fit. 33.333 gives "33.3%".
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", progress);
  return text;
}

}  // namespace

// The match is exact, case included. On failure `out` keeps its old value; on success `error` is
// not cleared.
bool ParseSignInAnswer(std::string_view text, SignInAnswer& out, std::string& error) {
  if (text == "accept")
    out = SignInAnswer::Accept;
  else if (text == "decline")
    out = SignInAnswer::Decline;
  else if (text == "fail")
    out = SignInAnswer::Fail;
  else if (text == "wait")
    out = SignInAnswer::Wait;
  else {
    error = "--sign-in: " + Quoted(text) + " is not one of accept, decline, fail, wait";
    return false;
  }
  return true;
}

std::string GamesStorePathBeside(const std::string& prefsPath) {
  // An empty result makes the store work in memory only. "saves/prefs.db" gives "saves/games.db",
  // and a bare "prefs.db" gives "games.db" in the working directory.
  if (prefsPath.empty()) return {};
  return (std::filesystem::path(prefsPath).parent_path() / "games.db").string();
}

LocalGameService::LocalGameService(LocalGameServiceConfig config, Social& social)
    : config_(std::move(config)), social_(social) {
  std::string problem;
  store_ = GamesStore::Open(config_.storePath, problem);
  // A problem is only logged: Open never returns null, so the other methods use store_ without a
  // check. signedIn_ stays false here even if the store remembers a sign-in; Authenticate restores
  // it.
  if (!problem.empty()) Log::Main().Error(problem);
  later_.reserve(8);
  running_.reserve(8);
}

LocalGameService::~LocalGameService() {
  // Another platform may have been activated since, and that one must stay. The Social object has
  // to outlive this service.
  if (social_.HasActivePlatform() && &social_.Active() == this) social_.SetActive(nullptr);
}

bool LocalGameService::StoreOnDisk() const {
  return store_->OnDisk();
}

void LocalGameService::Debug(const std::string& line) const {
  if (debugLog_) Log::Main().Plain("games: " + line);
}

void LocalGameService::Later(std::function<void()> call) {
  later_.push_back(std::move(call));
}

void LocalGameService::Initialize(const GameClientConfig&) {
  if (initialized_) {
    Log::Main().Warning("games: the client is already initialised");
    return;
  }
  initialized_ = true;
  Debug("initialised");
}

void LocalGameService::Activate() {
  if (!initialized_) {
    Log::Main().Error("games: Activate needs Initialize first; the client is not active");
    return;
  }
  social_.SetActive(this);
  Debug("active as the social platform");
}

void LocalGameService::Authenticate(SignInPrompt prompt, std::function<void(SignInStatus)> callback) {
  // `callback` is captured by reference and moved out, so reply may run once at most and only
  // before Authenticate returns.
  auto reply = [this, &callback](SignInStatus status) {
    Later([callback = std::move(callback), status] {
      if (callback) callback(status);
    });
  };
  if (!initialized_) {
    Log::Main().Warning("games: sign-in before the client is initialised");
    return reply(SignInStatus::NotInitialized);
  }
  if (signedIn_) return reply(SignInStatus::Success);
  // The open prompt keeps the first caller's callback; the second caller only gets this status.
  if (prompt_) return reply(SignInStatus::AlreadyInProgress);
  if (store_->SignedIn()) {
    // Signed in last time and not signed out since: no prompt.
    Debug("signing " + config_.playerName + " in again");
    // SignOut may run before the queue does. It clears the store's flag, so the flag is read again
    // here, and the caller then gets Failed.
    Later([this, callback = std::move(callback)] {
      if (store_->SignedIn()) SetSignedIn(true);  // unless signed out meanwhile
      if (callback) callback(signedIn_ ? SignInStatus::Success : SignInStatus::Failed);
    });
    return;
  }
  // What the first prompt's answer was makes no difference: in this mode one shown prompt is
  // enough to stop a second.
  if (prompt == SignInPrompt::Once && promptsShown_ > 0) {
    Debug("sign-in needs the prompt, which was already shown once");
    return reply(SignInStatus::UiSignInRequired);
  }
  ++promptsShown_;
  // The prompt starts with the configured answer. Anything but Wait is settled by the next
  // ResolvePrompt; Wait holds it open until AnswerPrompt replaces the answer.
  prompt_ = Prompt{config_.promptAnswer, std::move(callback)};
  Debug("sign-in prompt open for " + config_.playerName);
}

void LocalGameService::AnswerPrompt(SignInAnswer answer) {
  // Only records the answer, so the last one given before the next frame counts. Without an open
  // prompt it is dropped.
  if (prompt_) prompt_->answer = answer;
}

void LocalGameService::ResolvePrompt() {
  if (!prompt_ || prompt_->answer == SignInAnswer::Wait) return;
  // The prompt is taken out and cleared before its callback runs, so that the callback can call
  // Authenticate again without getting AlreadyInProgress or losing a newly opened prompt.
  Prompt prompt = std::move(*prompt_);
  prompt_.reset();
  SignInStatus status = SignInStatus::Canceled;
  if (prompt.answer == SignInAnswer::Accept) {
    SetSignedIn(true);
    status = signedIn_ ? SignInStatus::Success : SignInStatus::Failed;
  } else if (prompt.answer == SignInAnswer::Fail) {
    status = SignInStatus::Failed;
  }
  Debug(std::string("sign-in prompt answered: ") + SignInStatusName(status));
  if (prompt.callback) prompt.callback(status);
}

// The run's state changes even when the write fails: the player can still sign in, but the next
// run will not know of it.
void LocalGameService::SetSignedIn(bool signedIn) {
  std::string error;
  if (!store_->SetSignedIn(signedIn, error))
    Log::Main().Warning("games: cannot remember the sign-in in " + store_->Path() + ": " + error);
  signedIn_ = signedIn;
  Debug(signedIn ? "signed in as " + config_.playerName : "signed out");
}

void LocalGameService::SignOut() {
  // The store is asked too, because a sign-in remembered from an earlier run can be forgotten
  // before Authenticate has restored it.
  if (!signedIn_ && !store_->SignedIn()) return;
  SetSignedIn(false);
  screen_ = Screen::None;
}

// True means refused and already answered, so the caller must return without queuing the callback
// again.
bool LocalGameService::Refuse(const char* what, const std::string& id, const Done& callback) const {
  if (signedIn_) return false;
  Log::Main().Warning(std::string("games: ") + what + " " + Quoted(id) +
                      " refused: the player is not signed in");
  if (callback) callback(false);
  return true;
}

void LocalGameService::ReportScore(std::int64_t score, const std::string& leaderboardId, Done callback) {
  // `accepted` starts as the sign-in state, which is already right for a report that Refuse turns
  // away. The double is for the record only; the store gets the exact integer.
  reports_.push_back({ReportRecord::Kind::Score, leaderboardId, static_cast<double>(score), signedIn_});
  if (Refuse("score for", leaderboardId, callback)) return;
  bool ok = true;
  if (config_.games.FindLeaderboard(leaderboardId) == nullptr) {
    Log::Main().Error("games: no leaderboard with the id " + Quoted(leaderboardId) + " is configured");
    ok = false;
  } else {
    std::string error;
    // An equal score writes nothing: with a best of 500, another 500 leaves it and 501 replaces
    // it.
    if (auto best = store_->BestScore(leaderboardId); !best || score > *best)
      ok = store_->SetBestScore(leaderboardId, score, error);
    const std::int64_t now = config_.clock ? config_.clock()
                                           : std::chrono::duration_cast<std::chrono::seconds>(
                                                 std::chrono::system_clock::now().time_since_epoch())
                                                 .count();
    // Runs even when the best score stands, since a 300 under a best of 500 may still belong among
    // the top runs.
    if (ok) ok = store_->AddScore(leaderboardId, score, now, error);
    if (!ok) Log::Main().Warning("games: cannot keep the score in " + store_->Path() + ": " + error);
  }
  if (!ok) reports_.back().accepted = false;
  if (ok) Debug("score " + std::to_string(score) + " reported to " + leaderboardId);
  // An unknown identifier or a failed write is also reported through the queue, not inside the
  // call.
  Later([callback = std::move(callback), ok] {
    if (callback) callback(ok);
  });
}

void LocalGameService::ReportProgress(const std::string& achievementId, double progress, Done callback) {
  reports_.push_back({ReportRecord::Kind::Progress, achievementId, progress, signedIn_});
  if (Refuse("progress on", achievementId, callback)) return;
  bool ok = true;
  if (config_.games.FindAchievement(achievementId) == nullptr) {
    Log::Main().Error("games: no achievement with the id " + Quoted(achievementId) + " is configured");
    ok = false;
  } else if (!std::isfinite(progress) || progress < 0) {
    // NaN is not below zero, and infinity would be clamped to 100 and unlock the achievement, so
    // the finite test is needed beside the sign test.
    Log::Main().Error("games: progress " + std::to_string(progress) + " on " + Quoted(achievementId) +
                      " is not a percentage");
    ok = false;
  } else {
    double value = std::min(progress, 100.0);
    // A lower value is no error: with 40 stored, a report of 30 writes nothing and still succeeds.
    if (auto now = store_->Progress(achievementId); !now || value > *now) {
      std::string error;
      ok = store_->SetProgress(achievementId, value, error);
      if (!ok) Log::Main().Warning("games: cannot keep the progress in " + store_->Path() + ": " + error);
    }
  }
  if (!ok) reports_.back().accepted = false;
  if (ok) Debug("progress " + Percent(progress) + " reported on " + achievementId);
  Later([callback = std::move(callback), ok] {
    if (callback) callback(ok);
  });
}

std::vector<AchievementRow> LocalGameService::AchievementRows() const {
  std::vector<AchievementRow> rows;
  for (const GameEntry& e : config_.games.achievements) {
    // An achievement without stored progress still gets a row, at 0 percent.
    double progress = store_->Progress(e.id).value_or(0);
    rows.push_back({e.name, e.id, e.title, e.description, progress, progress >= 100});
  }
  return rows;
}

std::vector<LeaderboardRow> LocalGameService::LeaderboardRows() const {
  std::vector<LeaderboardRow> rows;
  for (const GameEntry& e : config_.games.leaderboards)
    rows.push_back(
        {e.name, e.id, e.title, store_->BestScore(e.id), config_.playerName, store_->TopScores(e.id)});
  return rows;
}

void LocalGameService::ShowAchievements() {
  if (!signedIn_) {
    Log::Main().Warning("games: the achievements screen needs a signed-in player");
    return;
  }
  // Set whether or not rows are logged; logScreens affects only the log.
  screen_ = Screen::Achievements;
  if (!config_.logScreens) return;
  Log::Main().Plain("games: achievements screen");
  for (const AchievementRow& r : AchievementRows())
    Log::Main().Plain("games:   " + r.title + ": " +
                      (r.unlocked ? std::string("unlocked") : Percent(r.progress)));
}

void LocalGameService::ShowLeaderboards() {
  if (!signedIn_) {
    Log::Main().Warning("games: the leaderboards screen needs a signed-in player");
    return;
  }
  screen_ = Screen::Leaderboards;
  if (!config_.logScreens) return;
  Log::Main().Plain("games: leaderboards screen");
  for (const LeaderboardRow& r : LeaderboardRows())
    Log::Main().Plain(
        "games:   " + r.title + ": " +
        (r.best ? std::to_string(*r.best) + " (" + r.playerName + ")" : std::string("no score yet")));
}

void LocalGameService::OnFrameBegin(Engine& engine) {
  // Comes before the queue, so a call queued by the prompt's callback still runs in this frame.
  ResolvePrompt();
  if (!later_.empty()) {
    // Callbacks may ask for more; those run in the next frame.
    running_.swap(later_);
    // later_ now holds the emptied vector of the previous round, so callbacks can add to it
    // without disturbing this loop.
    for (auto& call : running_) call();
    running_.clear();
  }
  // Comes last, so that a screen opened or closed by a callback is seen in the same frame.
  screens_.Sync(engine, *this);
}

}  // namespace engine
