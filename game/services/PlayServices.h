#pragma once
// The game service as the game starts it, and the main menu's three game-service buttons.
//
// PlayServices sits in the loading scene, which shows once per launch, so one instance lives
// per process; its object survives scene loads. When its scene starts it sets the client up
// (once per process: platformIsCreated), signs the player in with the prompt-once mode
// (logging the status name the sign-in ends with) and, for a player already signed in, reports
// the adventurer achievement when the second map is unlocked in the store.
//
// The buttons act on a release under the release rule (which plays the click): signed in, the
// achievements and leaderboard buttons open the service's screens and the profile button signs
// out; signed out, each of them starts a sign-in in the prompt-always mode and shows nothing.

#include "engine/core/Component.h"

namespace engine {
class GameService;
class SocialPlatform;
}  // namespace engine

namespace game {

class PlayServices : public engine::Component {
 public:
  // Set once the client has been initialised and activated; never cleared in the process.
  static bool platformIsCreated;

  void OnCreate() override;
  void OnSceneStart() override;

 private:
  void InitializePlayServices(engine::GameService& games);
  void UnlockAdventurerAchievement();
};

// What the buttons share: the engine's client and the social platform it serves.
class GameServiceButton : public engine::Component {
 protected:
  engine::GameService* Games() const;
  bool SignedIn() const;
  // Prompt-always sign-in whose result is ignored.
  void ManualSignIn() const;
};

class AchievementsBtn : public GameServiceButton {
 public:
  void OnRelease(const engine::PointerEvent& event) override;

 private:
  void ShowAchievements() const;
};

class LeaderBoardsBtn : public GameServiceButton {
 public:
  void OnRelease(const engine::PointerEvent& event) override;

 private:
  void ShowLeaderboard() const;
};

class ProfileBtn : public GameServiceButton {
 public:
  void OnRelease(const engine::PointerEvent& event) override;

 private:
  void ManualSignOut() const;
};

}  // namespace game
