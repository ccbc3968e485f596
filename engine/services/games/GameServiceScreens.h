#pragma once
// The local game service's screens, drawn with the interface layer above whatever scene is
// loaded: the sign-in prompt (accept, decline, close), the leaderboard (the best run scores
// kept in the store, with their dates) and the achievements (each one's progress and whether
// it is unlocked), each with a close button. They are scene objects of the scene of survivors,
// on a canvas of their own above every other ("GameServices", sort order 1000), so input
// scripts tap them by path:
//
//   GameServices/Prompt/Panel/AcceptButton, .../DeclineButton, .../CloseButton
//   GameServices/Leaderboard/Panel/Row0 ... (Rank, Score, Date), .../Empty, .../CloseButton
//   GameServices/Achievements/Panel/Row0 ... (Title, Description, Bar/Fill, State), .../CloseButton
//
// The objects exist only while a screen shows: the service builds them in its frame hook when
// one opens and destroys them when it closes (and builds them again when the locale changes).
// The prompt is built only while it waits for the player (SignInAnswer::Wait); a scripted
// answer closes it in the same hook. Texts come from one localization table (the service's
// `l10nTable`, "Services"), the achievements' and the leaderboard's titles from it by their
// constant names, else from the games configuration. Nothing is built without the interface
// (no EventSystem service).

#include <cstdint>
#include <string>

#include "engine/core/Handle.h"

namespace engine {

class Engine;
class LocalGameService;
class SceneObject;

// "2026-12-24 14:57": the date and time of a score, `utcOffsetMinutes` east of UTC.
std::string ScoreDateText(std::int64_t secondsSince1970, int utcOffsetMinutes);
// This machine's offset from UTC at that moment, in minutes.
int LocalUtcOffsetMinutes(std::int64_t secondsSince1970);

class GameServiceScreens {
 public:
  static constexpr const char* kRootName = "GameServices";

  // Builds or destroys the screen objects to match the service's state.
  void Sync(Engine& engine, LocalGameService& service);

 private:
  enum class Shown { None, Prompt, Leaderboards, Achievements };
  void Build(Engine& engine, LocalGameService& service, Shown what);

  Handle<SceneObject> root_;
  Shown shown_ = Shown::None;
  int locale_ = -2;
};

}  // namespace engine
