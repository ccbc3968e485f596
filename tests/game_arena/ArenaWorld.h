#pragma once
// The shared test world (the engine host with a recording sound backend and a recording,
// signed-in social platform) with helpers to build small arenas from the game's own zombie
// templates, and the services the arena's tests read.

#include <gtest/gtest.h>

#include <cstdint>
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
#include "tests/support/TestWorld.h"

namespace arena_test {

using test_support::RecordingSocial;

// How many zombies of each type a test arena holds, and the values it starts with.
struct ArenaLayout {
  int defaults = 2;
  int runners = 1;
  int crawlers = 1;
  // 'Path:Component.field=value' assignments applied before the creation steps, as --set does.
  std::vector<std::string> set;
};

class ArenaWorld : public test_support::TestWorld {
 public:
  explicit ArenaWorld(std::uint64_t seed = 1);
  ~ArenaWorld();

  // A flat walled lawn, the player at (0, 2.4, 0) facing +z with the back limit at z = -3,
  // the game manager and the pools, placed at z 20 and beyond.
  static std::string ArenaText(const ArenaLayout& layout);
  // Builds an arena from ArenaText under the scene name "TestArena" and loads it.
  bool LoadArena(const ArenaLayout& layout);

  // The game-service identifier of a constant name (content/services/games.json).
  std::string IdOf(const std::string& name) const;

  engine::HeadlessAudioBackend& audioBackend;
  RecordingSocial& reports;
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
