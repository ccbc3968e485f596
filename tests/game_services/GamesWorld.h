#pragma once
// The world of the game-service tests: the engine host with the local game service answering
// its prompt as --sign-in would (or leaving it to a tap), dating scores by a fixed clock, with
// the store in memory or in a file; the boot through the loading scene, taps by path, and the
// service, its reports and its screens' texts by name.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/host/EngineHost.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/services/games/LocalGameService.h"

namespace games_test {

inline constexpr const char* kAchievementsBtn = "Canvas/PlayServices/AchievementsBtn";
inline constexpr const char* kLeaderBoardsBtn = "Canvas/PlayServices/LeaderBoardsBtn";
inline constexpr const char* kProfileBtn = "Canvas/PlayServices/ProfileBtn";
inline constexpr const char* kPromptPanel = "GameServices/Prompt/Panel";
inline constexpr const char* kLeaderboardPanel = "GameServices/Leaderboard/Panel";
inline constexpr const char* kAchievementsPanel = "GameServices/Achievements/Panel";
// 2026-03-14 09:26:40 UTC: the clock scores are dated by, one minute on per score.
inline constexpr std::int64_t kFirstScoreAt = 1773480400;

struct GamesWorldConfig {
  std::optional<engine::SignInAnswer> answer = engine::SignInAnswer::Accept;
  std::string gamesStorePath;  // empty: in memory
  std::string language = "en";
  std::uint64_t seed = 1;
};

class GamesWorld {
 public:
  static constexpr float kStep = 1.0f / 60.0f;
  explicit GamesWorld(const GamesWorldConfig& config = {});
  explicit GamesWorld(engine::SignInAnswer answer) : GamesWorld(GamesWorldConfig{answer, "", "en", 1}) {}

  engine::Engine& GetEngine() const { return host.GetEngine(); }
  engine::LocalGameService& Games() const;
  engine::PrefsStore& Prefs() const { return host.Prefs(); }
  bool SignedIn() const { return Games().LocalUserAuthenticated(); }

  bool Load(const std::string& scene);
  // An input script of content/scripts, as --input gives it.
  bool Play(const std::string& script);
  // The loading scene, then the menu it opens.
  bool Boot();
  void Frames(int count);
  bool RunUntil(const std::function<bool()>& condition, float maxSeconds);
  engine::SceneObject* Find(const std::string& path) const { return GetEngine().FindByPath(path); }
  bool Shown(const std::string& path) const;
  std::string TextOf(const std::string& path) const;
  // Down on the object's centre, a frame, up, two frames (the service's hook sees it).
  void Tap(const std::string& path);
  // A report through the social platform the game reports through, and the frame it completes in.
  std::optional<bool> ReportScore(std::int64_t score, const std::string& constantName);
  std::optional<bool> ReportProgress(const std::string& constantName, double progress);
  const std::string& Id(const std::string& constantName) const { return Games().Config().IdOf(constantName); }

  mutable engine::EngineHost host;

 private:
  std::int64_t clock_ = kFirstScoreAt;
};

}  // namespace games_test
