#pragma once
// The local game service: a local player profile, a sign-in prompt, and the best score per
// leaderboard and the progress per achievement kept in a SQLite file (games.db beside the
// preferences).
//
// Sign-in: Authenticate succeeds without a prompt when the player is signed in, or was signed
// in when the game last ran and has not signed out since. Otherwise it opens the prompt, in
// prompt-once mode only if no prompt has been shown yet by this service (one service per
// process, so at most once per process). The window draws PromptOpen() and calls
// AnswerPrompt(); headless, the configured answer is given. Answers take effect, and every
// callback runs, in OnFrameBegin.
//
// Reports: refused at once while signed out (callback false). Unknown identifiers and bad
// progress are refused with an error. A score is kept when it beats the best one (higher is
// better); progress is clamped to [0, 100] and never goes down; an achievement is unlocked at
// 100. A report that cannot be written fails (callback false).
//
// Screens: the prompt while it waits for the player, and ShowAchievements / ShowLeaderboards,
// show as interface objects above every scene (GameServiceScreens.h) built from the rows
// below; with logScreens each row is also written to the log.
//
// Install (Social first, then this, both before the Engine):
//   Social social;  LocalGameService games(config, social);  Engine engine;
//   engine.SetService<Social>(&social); engine.SetService<GameService>(&games);
//   engine.AddSystem(&games);

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"  // Engine.h needs it complete
#include "engine/services/games/GameService.h"
#include "engine/services/games/GameServiceScreens.h"
#include "engine/services/games/GamesStore.h"
#include "engine/services/games/SocialPlatform.h"

namespace engine {

// How the sign-in prompt is answered: headless by the script, Wait for the window.
enum class SignInAnswer { Accept, Decline, Fail, Wait };

// Runner flag --sign-in accept|decline|fail|wait.
bool ParseSignInAnswer(std::string_view text, SignInAnswer& out, std::string& error);
// games.db in the folder of the given preferences file.
std::string GamesStorePathBeside(const std::string& prefsPath);

struct LocalGameServiceConfig {
  GamesConfig games;      // identifiers and titles (content/services/games.json)
  std::string storePath;  // empty keeps everything in memory for this run
  std::string playerName = "Player";
  SignInAnswer promptAnswer = SignInAnswer::Accept;
  bool logScreens = true;
  // The localization table of the screens' texts; the achievements' and the leaderboard's
  // titles are its keys by constant name (descriptions: name + "_description").
  std::string l10nTable = "Services";
  // When a score is reported, in seconds since 1970 (UTC); empty: the system clock.
  std::function<std::int64_t()> clock;
  // The screens' dates, minutes east of UTC; empty: this machine's local time.
  std::optional<int> utcOffsetMinutes;
};

// A report as the service received it in this run, accepted or refused.
struct ReportRecord {
  enum class Kind { Score, Progress };
  Kind kind = Kind::Score;
  std::string id;
  double value = 0;
  bool accepted = false;
};

struct AchievementRow {
  std::string name, id, title, description;
  double progress = 0;  // percent
  bool unlocked = false;
};

struct LeaderboardRow {
  std::string name, id, title;
  std::optional<std::int64_t> best;  // the player's best score
  std::string playerName;
  std::vector<ScoreEntry> top;  // the best run scores with their dates, best first
};

class LocalGameService : public System, public GameService, public SocialPlatform {
 public:
  LocalGameService(LocalGameServiceConfig config, Social& social);
  ~LocalGameService() override;
  LocalGameService(const LocalGameService&) = delete;
  LocalGameService& operator=(const LocalGameService&) = delete;

  int Order() const override { return -700; }
  void OnFrameBegin(Engine& engine) override;

  // GameService
  void Initialize(const GameClientConfig& config) override;
  bool IsInitialized() const override { return initialized_; }
  void SetDebugLog(bool on) override { debugLog_ = on; }
  void Activate() override;
  void Authenticate(SignInPrompt prompt, std::function<void(SignInStatus)> callback) override;
  void SignOut() override;
  void ShowAchievements() override;
  void ShowLeaderboards() override;
  const GamesConfig& Config() const override { return config_.games; }

  // SocialPlatform
  bool LocalUserAuthenticated() const override { return signedIn_; }
  void ReportScore(std::int64_t score, const std::string& leaderboardId, Done callback) override;
  void ReportProgress(const std::string& achievementId, double progress, Done callback) override;

  // The prompt, for the window.
  bool PromptOpen() const { return prompt_.has_value(); }
  // Open and left to the player (SignInAnswer::Wait): the prompt screen shows.
  bool PromptWaiting() const { return prompt_.has_value() && prompt_->answer == SignInAnswer::Wait; }
  const std::string& PlayerName() const { return config_.playerName; }
  void AnswerPrompt(SignInAnswer answer);
  int PromptsShown() const { return promptsShown_; }

  // The screens, for the window.
  enum class Screen { None, Achievements, Leaderboards };
  Screen OpenScreen() const { return screen_; }
  void CloseScreen() { screen_ = Screen::None; }
  std::vector<AchievementRow> AchievementRows() const;
  std::vector<LeaderboardRow> LeaderboardRows() const;

  // Every report of this run, in order.
  const std::vector<ReportRecord>& Reports() const { return reports_; }
  const LocalGameServiceConfig& Settings() const { return config_; }

  // Whether scores reach the file (false: in memory only, see the log).
  bool StoreOnDisk() const;

 private:
  struct Prompt {
    SignInAnswer answer;
    std::function<void(SignInStatus)> callback;
  };
  void Later(std::function<void()> call);
  void Debug(const std::string& line) const;
  bool Refuse(const char* what, const std::string& id, const Done& callback) const;
  void SetSignedIn(bool signedIn);
  void ResolvePrompt();

  LocalGameServiceConfig config_;
  Social& social_;
  std::unique_ptr<GamesStore> store_;
  bool initialized_ = false;
  bool debugLog_ = false;
  bool signedIn_ = false;
  std::optional<Prompt> prompt_;
  int promptsShown_ = 0;
  Screen screen_ = Screen::None;
  std::vector<std::function<void()>> later_;
  std::vector<std::function<void()>> running_;
  std::vector<ReportRecord> reports_;
  GameServiceScreens screens_;
};

}  // namespace engine
