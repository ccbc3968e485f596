/*
 * Starts a test world that records sound and social calls, and writes a small walled arena as
 * scene text for it to load. The constructor binds references to parts of the running host, so a
 * test reads the same objects the engine uses. ArenaText turns a layout into JSON, and LoadArena
 * hands that text to the base world with the layout's assignments. Each zombie appears twice in
 * the text, as a path in the director's pool and as a placed template, and both must carry the
 * same name.
 */
#include "tests/game_arena/ArenaWorld.h"

#include <sstream>

namespace arena_test {

// The base class has started the host before these references bind. Members are initialised in the
// order of their declaration, so engine must stay declared before clips and nav, which are fetched
// through it; both services must be installed by then, as their pointers are dereferenced.
ArenaWorld::ArenaWorld(std::uint64_t seed)
    : TestWorld({.seed = seed, .recordSound = true, .recordSocial = true, .systemLanguage = {}}),
      audioBackend(Sound()),
      reports(Social()),
      engine(GetEngine()),
      library(host.Content()),
      prefs(host.Prefs()),
      clips(*engine.Service<engine::AudioLibrary>()),
      nav(*engine.Service<engine::NavigationService>()) {}

std::string ArenaWorld::IdOf(const std::string& name) const {
  return engine.Service<engine::GameService>()->Config().IdOf(name);
}

ArenaWorld::~ArenaWorld() = default;

std::string ArenaWorld::ArenaText(const ArenaLayout& layout) {
  std::ostringstream s;
  // Ends each entry with a comma, so another object must follow. That is why the south wall, the
  // last child, is written out by hand.
  auto solid = [&](const char* name, const char* position, const char* scale) {
    s << R"({"name": ")" << name << R"(", "static": true, "position": )" << position << R"(, "scale": )"
      << scale << R"(, "components": [{"type": "BoxCollider"}]},)";
  };
  s << R"({"name": "TestArena", "objects": [{"name": "Ground", "static": true, "children": [)";
  solid("Lawn", "[0, -0.5, 12]", "[30, 1, 40]");
  solid("Hedge West", "[-15.5, 1, 12]", "[1, 2, 40]");
  solid("Hedge East", "[15.5, 1, 12]", "[1, 2, 40]");
  solid("Hedge North", "[0, 1, 32.5]", "[32, 2, 1]");
  // The player's capsule is centred at 2.4 - 1.4 = 1 and is 2 high, so its feet are at y = 0.
  s << R"({"name": "Wall South", "static": true, "position": [0, 1, -8.5], "scale": [32, 2, 1],
           "components": [{"type": "BoxCollider"}]}]},
    {"name": "Player", "tag": "Player", "layer": "Ignore Raycast", "position": [0, 2.4, 0], "components": [
      {"type": "RigidBody", "fields": {"mass": 2, "drag": 2, "freezeRotation": true}},
      {"type": "CapsuleCollider", "fields": {"center": [0, -1.4, 0], "radius": 0.4, "height": 2}},
      {"type": "PlayerHealthManager", "fields": {"entityType": "Survivor", "currentAliveState": "Alive",
        "currentHP": 100, "gameManager": "GameManager", "forwardForce": 8}},
      {"type": "PlayerMoveJoyStick", "fields": {"minHorizontalX": -3, "maxHorizontalX": 3,
        "minHorizontalZ": -3, "maxHorizontalZ": 2}}],
     "children": [{"name": "Main Camera", "position": [0, -0.75, 0],
                   "children": [{"name": "PointsCueAnchor", "position": [0, 0.4, 3]}]}]},
    {"name": "GameManager", "tag": "GameController", "components": [
      {"type": "SpawnManager", "fields": {"spawnPoints": [[-4, 0, 24], [0, 0, 25], [4, 0, 24]],)";
  // These three arrays share one index, and entry 0 fills backStageZombie1List, so their order
  // must stay the same.
  const char* kinds[] = {"Default", "Runner", "Crawler"};
  const char* templates[] = {"zombie_default", "zombie_runner", "zombie_crawler"};
  const int counts[] = {layout.defaults, layout.runners, layout.crawlers};
  // Collects the placed zombies while the pools are written, because the Zombies object comes
  // after the GameManager in the text.
  std::ostringstream entries;
  // Counts on across the kinds, so no two zombies get the same place and only the very first entry
  // goes without a comma.
  int slot = 0;
  for (int type = 0; type < 3; ++type) {
    s << "\"backStageZombie" << type + 1 << "List\": [";
    for (int i = 0; i < counts[type]; ++i, ++slot) {
      const std::string name = std::string(kinds[type]) + " (" + std::to_string(i + 1) + ")";
      s << (i > 0 ? ", " : "") << "\"Zombies/" << name << "\"";
      // Rows of eight, 2 apart in x from -7 to 7, with 1.5 between rows: slot 9 stands at x = -5,
      // z = 21.5.
      const float x = -7.0f + 2.0f * static_cast<float>(slot % 8);
      const float z = 20.0f + 1.5f * static_cast<float>(slot / 8);
      entries << (slot > 0 ? ",\n" : "") << R"({"template": ")" << templates[type] << R"(", "name": ")"
              << name << R"(", "position": [)" << x << ", 0, " << z << "]}";
    }
    // The comma after the last list is valid because zombiesWaitTime follows it.
    s << "],";
  }
  s << R"( "zombiesWaitTime": 3, "powerUpMinWaitTime": 20, "powerUpMaxWaitTime": 30}},
      {"type": "WealthManager", "fields": {"visualCueTemplate": "points_cue",
        "instantiatePosition": "Player/Main Camera/PointsCueAnchor"}},
      {"type": "ProgressionManager", "fields": {"killTiers": [5, 10, 15, 20, 25, 30, 35]}},
      {"type": "DeathManager", "fields": {"keepPlayingChances": 1}},
      {"type": "AudioSource", "fields": {"playOnAwake": false}},
      {"type": "PlayerAudio"}]},
    {"name": "Zombies", "children": [)"
    << entries.str() << "]}]}";
  return s.str();
}

bool ArenaWorld::LoadArena(const ArenaLayout& layout) {
  return LoadText("TestArena", ArenaText(layout), layout.set);
}

}  // namespace arena_test
