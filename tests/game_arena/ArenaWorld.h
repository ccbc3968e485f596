#pragma once
// The engine host (every service, the content folder as scene source, preferences in
// memory) with a recording sound backend and a recording social platform, and helpers to
// build small arenas from the game's own zombie templates, drive frames and look things up.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/host/EngineHost.h"
#include "engine/nav/NavigationService.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/services/games/GameService.h"
#include "engine/services/games/SocialPlatform.h"

namespace arena_test {

// A social platform with a signed-in player, recording every report.
class RecordingSocial final : public engine::SocialPlatform {
 public:
  struct Report {
    std::string id;
    double value;
  };
  bool authenticated = true;
  std::vector<Report> scores;
  std::vector<Report> progress;

  bool LocalUserAuthenticated() const override { return authenticated; }
  void ReportScore(std::int64_t score, const std::string& id, Done done) override;
  void ReportProgress(const std::string& id, double value, Done done) override;
};

// How many zombies of each type a test arena holds, and the values it starts with.
struct ArenaLayout {
  int defaults = 2;
  int runners = 1;
  int crawlers = 1;
  // 'Path:Component.field=value' assignments applied before the creation steps, as --set does.
  std::vector<std::string> set;
};

class ArenaWorld {
 public:
  static constexpr float kStep = 1.0f / 60.0f;

  explicit ArenaWorld(std::uint64_t seed = 1);
  ~ArenaWorld();

  // A flat walled lawn, the player at (0, 2.4, 0) facing +z with the back limit at z = -3,
  // the game manager and the pools, placed at z 20 and beyond.
  static std::string ArenaText(const ArenaLayout& layout);
  // Builds an arena from ArenaText under the scene name "TestArena" and loads it.
  bool LoadArena(const ArenaLayout& layout);
  // Loads a scene of the content folder (or one added as text), applying the assignments.
  bool Load(const std::string& scene, const std::vector<std::string>& set = {});

  void Frames(int count);
  void Run(float seconds);
  // Runs frames until the condition holds or the time is up; true when it held.
  bool RunUntil(const std::function<bool()>& condition, float maxSeconds);

  engine::SceneObject* Find(const std::string& path) const;
  template <typename T>
  T* Get(const std::string& path) const {
    engine::SceneObject* o = Find(path);
    EXPECT_NE(o, nullptr) << "no object at " << path;
    T* c = o != nullptr ? o->FindComponentDownward<T>(true) : nullptr;
    EXPECT_NE(c, nullptr) << "no component of the asked type at or below " << path;
    return c;
  }
  std::string DumpJson();

  // The game-service identifier of a constant name (content/services/games.json).
  std::string IdOf(const std::string& name) const;

  // Declared before the host, which holds the engine: they outlive it.
  engine::HeadlessAudioBackend audioBackend;
  RecordingSocial reports;
  engine::EngineHost host;
  engine::Engine& engine;
  engine::ContentLibrary& library;
  engine::PrefsStore& prefs;
  engine::AudioLibrary& clips;
  engine::NavigationService& nav;
};

// The scaled seconds that `frames` frames of ArenaWorld::kStep make.
inline float Seconds(int frames) {
  return static_cast<float>(frames) * ArenaWorld::kStep;
}

}  // namespace arena_test
