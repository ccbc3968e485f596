/*
 * Starts the game service client with its scene and lets three menu buttons act on it. The start
 * has an order: set the client up if needed, ask for the sign-in, then try the adventurer report.
 * The buttons read the sign-in state from the social platform but send their requests to the game
 * service. Both are looked up again at each use, so no component here keeps a pointer to them.
 */
#include "game/services/PlayServices.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/services/games/GameService.h"
#include "engine/services/games/SocialPlatform.h"
#include "game/menus/PointerUpFunc.h"
#include "game/shared/GPGSIds.h"

namespace game {

namespace {

constexpr const char* kHallwayUnlockedKey = "TheHallwayScene_Unlocked";

// Null when the engine has no social service; callers treat that the same as a signed-out player.
engine::SocialPlatform* PlatformOf(engine::Engine& engine) {
  auto* social = engine.Service<engine::Social>();
  return social != nullptr ? &social->Active() : nullptr;
}

}  // namespace

bool PlayServices::platformIsCreated = false;

BACKLINE_COMPONENT(PlayServices) {}
BACKLINE_COMPONENT(AchievementsBtn) {}
BACKLINE_COMPONENT(LeaderBoardsBtn) {}
BACKLINE_COMPONENT(ProfileBtn) {}

void PlayServices::OnCreate() {
  GetEngine().MarkSurvivesLoads(Object());
}

void PlayServices::OnSceneStart() {
  auto* games = GetEngine().Service<engine::GameService>();
  if (games == nullptr) {
    engine::Log::Main().Error("PlayServices: the engine has no game service");
    return;
  }
  // Once per process. A process that runs several engines one after another (the tests) has
  // one client per engine, so a client that was never initialised is set up as well.
  if (!platformIsCreated || !games->IsInitialized()) InitializePlayServices(*games);
  // The callback captures nothing, so it does not depend on this component when the sign-in
  // completes.
  games->Authenticate(engine::SignInPrompt::Once, [](engine::SignInStatus status) {
    engine::Log::Main().Plain(engine::SignInStatusName(status));
  });
  // Sees the sign-in state from before the sign-in above, which completes later.
  UnlockAdventurerAchievement();
}

// The flag is set last, after the client is configured and activated, so it never stands for a
// half-finished setup. OnSceneStart skips this call only when the flag is set and the client also
// reports itself initialised.
void PlayServices::InitializePlayServices(engine::GameService& games) {
  games.Initialize(engine::GameClientConfig{});
  games.SetDebugLog(true);
  games.Activate();
  platformIsCreated = true;
}

// Reports only when the player is signed in and the stored key exists with the value 1; a missing
// key or another number ends it quietly. A player whose sign-in is still pending gets the report
// at a later start of this component's scene.
void PlayServices::UnlockAdventurerAchievement() {
  engine::SocialPlatform* platform = PlatformOf(GetEngine());
  if (platform == nullptr || !platform->LocalUserAuthenticated()) return;
  auto* prefs = GetEngine().Service<engine::PrefsStore>();
  if (prefs == nullptr || !prefs->HasKey(kHallwayUnlockedKey) || prefs->GetInt(kHallwayUnlockedKey) != 1)
    return;
  // 100.0 is the full percentage, so one report completes the achievement. The outcome is ignored,
  // and since nothing records it, the report is repeated on each later start that meets the
  // conditions.
  platform->ReportProgress(GPGSIds::Resolve(GetEngine()).achievement_adventurer, 100.0, [](bool) {});
}

engine::GameService* GameServiceButton::Games() const {
  return GetEngine().Service<engine::GameService>();
}

bool GameServiceButton::SignedIn() const {
  engine::SocialPlatform* platform = PlatformOf(GetEngine());
  return platform != nullptr && platform->LocalUserAuthenticated();
}

void GameServiceButton::ManualSignIn() const {
  if (engine::GameService* games = Games())
    games->Authenticate(engine::SignInPrompt::Always, [](engine::SignInStatus) {});
}

void AchievementsBtn::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  // The state is read at the moment of release. The sign-in started by the other branch opens no
  // screen when it succeeds; the player has to use the button again.
  if (SignedIn())
    ShowAchievements();
  else
    ManualSignIn();
}

void AchievementsBtn::ShowAchievements() const {
  if (engine::GameService* games = Games()) games->ShowAchievements();
}

void LeaderBoardsBtn::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  if (SignedIn())
    ShowLeaderboard();
  else
    ManualSignIn();
}

void LeaderBoardsBtn::ShowLeaderboard() const {
  if (engine::GameService* games = Games()) games->ShowLeaderboards();
}

void ProfileBtn::OnRelease(const engine::PointerEvent& event) {
  if (!PointerUpFunc::PointerUpOnButton(event, Object())) return;
  if (SignedIn())
    ManualSignOut();
  else
    ManualSignIn();
}

void ProfileBtn::ManualSignOut() const {
  if (engine::GameService* games = Games()) games->SignOut();
}

}  // namespace game
