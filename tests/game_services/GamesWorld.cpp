/*
 * Puts a real engine host under a test: the test's configuration becomes a host configuration, the
 * constructor opens the host, and scenes and input scripts are then loaded into it. Taps, reports
 * and waits all advance the engine through Frames(), in steps of kStep, so a test depends on
 * frames counted and not on real time. Objects are looked up by path at each call. Loading marks a
 * failure in gtest and also returns false, so that the caller can stop.
 */
#include "tests/game_services/GamesWorld.h"

#include <cmath>

#include "engine/input/TouchInput.h"
#include "engine/services/games/SocialPlatform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"

namespace games_test {

namespace {

engine::HostConfig HostFor(const GamesWorldConfig& config, std::int64_t* clock) {
  engine::HostConfig host;
  host.seed = config.seed;
  host.signInAnswer = config.answer;
  host.gamesStorePath = config.gamesStorePath;
  host.systemLanguage = config.language;
  host.readLanguageEnvironment = false;
  // Hands out the time before adding the minute: the first call gives 1773480400, the second
  // 1773480460. The pointer leads into the GamesWorld, which must stay in place while the host
  // uses the clock.
  host.gamesClock = [clock] { return (*clock += 60) - 60; };
  host.gamesUtcOffsetMinutes = 0;
  return host;
}

}  // namespace

GamesWorld::GamesWorld(const GamesWorldConfig& config) : host(HostFor(config, &clock_)) {
  std::string error;
  EXPECT_TRUE(host.Open(error)) << error;
  // A returning player: the first-run tutorial does not cover the menu.
  if (error.empty()) host.Prefs().SetInt("FirstGame", 1);
}

engine::LocalGameService& GamesWorld::Games() const {
  return *static_cast<engine::LocalGameService*>(GetEngine().Service<engine::GameService>());
}

bool GamesWorld::Load(const std::string& scene) {
  std::string error;
  const bool loaded = host.LoadScene(scene, &error);
  EXPECT_TRUE(loaded) << error;
  return loaded;
}

bool GamesWorld::Play(const std::string& script) {
  std::string error;
  const bool loaded = engine::LoadInputScript(host.ContentDir() + "/scripts/" + script, host.Touch(), error);
  EXPECT_TRUE(loaded) << error;
  return loaded;
}

bool GamesWorld::Boot() {
  if (!Load("LoadingScene")) return false;
  return RunUntil([&] { return GetEngine().ActiveScene()->Name() == "MainMenuScene"; }, 3);
}

void GamesWorld::Frames(int count) {
  host.Step(count, kStep);
}

bool GamesWorld::RunUntil(const std::function<bool()>& condition, float maxSeconds) {
  // Seconds become whole frames: 3 s at 1/60 is 180 frames. The condition is tested before each of
  // them.
  for (long i = std::lround(maxSeconds / kStep); i > 0; --i) {
    if (condition()) return true;
    Frames(1);
  }
  // One last test, for a condition that the final frame made true.
  return condition();
}

bool GamesWorld::Shown(const std::string& path) const {
  const engine::SceneObject* o = Find(path);
  return o != nullptr && o->ActiveInHierarchy();
}

std::string GamesWorld::TextOf(const std::string& path) const {
  const engine::SceneObject* o = Find(path);
  EXPECT_NE(o, nullptr) << "no object at " << path;
  const auto* text = o != nullptr ? o->FindComponent<engine::Text>() : nullptr;
  // A missing object fails here as well as above; the test goes on with an empty text.
  EXPECT_NE(text, nullptr) << "no text at " << path;
  return text != nullptr ? text->GetText() : std::string();
}

void GamesWorld::Tap(const std::string& path) {
  const engine::SceneObject* o = Find(path);
  const auto* rect = o != nullptr ? o->FindComponent<engine::UiRect>() : nullptr;
  ASSERT_NE(rect, nullptr) << "nothing to tap at " << path;
  host.Touch().PushDown(0, rect->WorldCenter());
  Frames(1);
  host.Touch().PushUp(0, rect->WorldCenter());
  Frames(2);
}

std::optional<bool> GamesWorld::ReportScore(std::int64_t score, const std::string& constantName) {
  // Stays empty if the callback has not run by the end of the frame, which callers can tell from a
  // refusal (false).
  std::optional<bool> result;
  GetEngine().Service<engine::Social>()->Active().ReportScore(score, Id(constantName),
                                                              [&](bool ok) { result = ok; });
  Frames(1);
  return result;
}

std::optional<bool> GamesWorld::ReportProgress(const std::string& constantName, double progress) {
  std::optional<bool> result;
  GetEngine().Service<engine::Social>()->Active().ReportProgress(Id(constantName), progress,
                                                                 [&](bool ok) { result = ok; });
  Frames(1);
  return result;
}

}  // namespace games_test
