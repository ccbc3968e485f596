#pragma once
// The social reporting interface: a local user (authenticated or not), score reports to
// leaderboards and progress reports on achievements. The game reports through Social::Active(),
// which is whichever game-services client has been activated, or, until one is, a platform
// with no user that refuses every report.
//
// Every report first checks that the local user is authenticated; while not, it is refused at
// once (callback false) and nothing is queued for later. Accepted reports complete later, in
// the client's frame hook.
//
// Install (before the Engine): Social social; engine.SetService<Social>(&social);
// Components: GetEngine().Service<Social>()->Active().ReportScore(points, id, callback).

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class SocialPlatform {
 public:
  using Done = std::function<void(bool success)>;
  virtual ~SocialPlatform() = default;
  virtual bool LocalUserAuthenticated() const = 0;
  virtual void ReportScore(std::int64_t score, const std::string& leaderboardId, Done callback) = 0;
  // progress in percent: 100 completes the achievement.
  virtual void ReportProgress(const std::string& achievementId, double progress, Done callback) = 0;
};

class Social {
 public:
  SocialPlatform& Active() const;
  // nullptr goes back to the platform with no user.
  void SetActive(SocialPlatform* platform) { active_ = platform; }
  bool HasActivePlatform() const { return active_ != nullptr; }

 private:
  SocialPlatform* active_ = nullptr;
};

}  // namespace engine
