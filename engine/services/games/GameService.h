#pragma once
// The game-services client: set up once per process (Initialize, SetDebugLog, Activate), sign
// the player in and out, and open the achievements and leaderboards screens. Reports go
// through the social reporting interface (SocialPlatform.h) that Activate() serves.
//
// The leaderboard and achievement identifiers are configuration (content/services/games.json):
// each entry pairs the game's constant name ("achievement_adventurer") with the identifier the
// service assigned to it. The game looks them up with Config().IdOf(name).
//
// Callbacks never run inside the call that asks for them: they run in the client's
// OnFrameBegin hook (a refused report excepted, see SocialPlatform.h).
//
// Components find it with GetEngine().Service<GameService>().

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The client's options. The game builds it with none set and uses the defaults.
struct GameClientConfig {};

// Whether sign-in may show its prompt: at most once in the process, or every time.
enum class SignInPrompt { Once, Always };

enum class SignInStatus {
  Success,
  Canceled,           // the player declined the prompt
  Failed,             // the prompt could not complete the sign-in
  UiSignInRequired,   // prompt-once mode, and the prompt was already shown in this process
  AlreadyInProgress,  // a prompt is open
  NotInitialized,     // Initialize was not called
};
const char* SignInStatusName(SignInStatus status);

struct GameEntry {
  std::string name;  // the game's constant name: "leaderboard_points_world_records"
  std::string id;    // assigned by the service
  std::string title;
  std::string description;
};

struct GamesConfig {
  std::vector<GameEntry> leaderboards;
  std::vector<GameEntry> achievements;

  // The identifier for a constant name; "" when there is none.
  const std::string& IdOf(std::string_view name) const;
  const GameEntry* FindLeaderboard(std::string_view id) const;
  const GameEntry* FindAchievement(std::string_view id) const;

  // Reads the file; false with a message naming the file and the entry at fault.
  static bool Load(const std::string& path, GamesConfig& out, std::string& error);
  static bool Parse(std::string_view json, const std::string& where, GamesConfig& out, std::string& error);
};

class GameService {
 public:
  virtual ~GameService() = default;

  virtual void Initialize(const GameClientConfig& config) = 0;
  virtual bool IsInitialized() const = 0;
  virtual void SetDebugLog(bool on) = 0;
  // Makes this client the platform behind Social::Active().
  virtual void Activate() = 0;
  virtual void Authenticate(SignInPrompt prompt, std::function<void(SignInStatus)> callback) = 0;
  virtual void SignOut() = 0;
  // Open the screens; they need a signed-in player.
  virtual void ShowAchievements() = 0;
  virtual void ShowLeaderboards() = 0;
  virtual const GamesConfig& Config() const = 0;
};

}  // namespace engine
