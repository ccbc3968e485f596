// One whole engine frame of a Garden-sized arena with N zombies on stage seeking the player
// while the player holds the fire button of a full-automatic gun that fires every frame:
// the aim at the crosshair each physics step, the shot's ray against the crowd's hit zones,
// the kills it makes, the kick, the flashes, the counters and the sound bookkeeping, on top
// of the crowd's own frame (BM_ArenaFrame). No drawing; sound goes to a backend that keeps
// nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "bench/ArenaPools.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/host/EngineHost.h"
#include "engine/scene/ContentLibrary.h"
#include "game/arena/AIController.h"
#include "game/arena/PlayerHealthManager.h"
#include "game/arena/SpawnManager.h"
#include "game/arsenal/Ammo.h"
#include "game/arsenal/FireButton.h"
#include "game/progression/StatTracker.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kPools[] = {120, 40, 40};  // the host's crowd holds 256 agents
const std::string kHolder = "Player/Main Camera/WeaponHolder/";

class SilentBackend final : public engine::AudioBackend {
 public:
  void StartVoice(const engine::VoiceStart&) override {}
  void StopVoice(engine::VoiceId, engine::VoiceEnd, double) override {}
  void SetVoiceGain(engine::VoiceId, float, double) override {}
};

// The garden's walls and lawn, the player with the weapon holder, the game manager, the arena
// interface, and pools of 500 zombies waiting in rows at the north end.
std::string FiringArena() {
  std::ostringstream s;
  s << R"({"name": "FiringBench", "objects": [)" << bench_support::kGardenGround << R"(,
    {"name": "Player", "tag": "Player", "layer": "Ignore Raycast", "position": [0, 2.4, 0], "components": [
      {"type": "RigidBody", "fields": {"mass": 2, "drag": 2, "freezeRotation": true}},
      {"type": "CapsuleCollider", "fields": {"center": [0, -1.4, 0], "radius": 0.4, "height": 2}},
      {"type": "PlayerHealthManager", "fields": {"entityType": "Survivor", "currentAliveState": "Alive",
        "currentHP": 100, "gameManager": "GameManager"}},
      {"type": "PlayerMoveJoyStick", "fields": {"minHorizontalX": -3, "maxHorizontalX": 3,
        "minHorizontalZ": -5, "maxHorizontalZ": 2}},
      {"type": "WeaponManager", "fields": {
        "weaponsInGame": [")"
    << kHolder << R"(P90_"], "specialWeaponsInGame": [")" << kHolder << R"(Minigun"],
        "cycleLeftBtn": "Canvas/CycleLeftButton", "cycleRightBtn": "Canvas/CycleRightButton"}}],
     "children": [{"name": "Main Camera", "position": [0, -0.75, 0],
                   "components": [{"type": "Camera", "fields": {"isMain": true}}, {"type": "AudioListener"}],
                   "children": [{"name": "PointsCueAnchor", "position": [0, 0.4, 3]}, {"template": "weapon_holder"}]}]},
    {"name": "GameManager", "tag": "GameController", "components": [
      {"type": "SpawnManager", "fields": {"spawnPoints": [[-6, 0, 58], [0, 0, 59], [6, 0, 58]],
        "zombiesWaitTime": 100000, "powerUpMinWaitTime": 100000, "powerUpMaxWaitTime": 100000, "typeDecay": 0.04,)";
  std::ostringstream entries;
  bench_support::WriteZombiePools(kPools, s, entries);
  s << R"(}},
      {"type": "WealthManager", "fields": {"visualCueTemplate": "points_cue",
        "instantiatePosition": "Player/Main Camera/PointsCueAnchor"}},
      {"type": "ProgressionManager", "fields": {"killTiers": [5]}},
      {"type": "DeathManager"}, {"type": "StatTracker"},
      {"type": "AudioSource", "fields": {"playOnAwake": false}}, {"type": "PlayerAudio"}]},
    {"template": "arena_interface"},
    {"name": "Zombies", "children": [)"
    << entries.str() << "]}]}";
  return s.str();
}

void BM_ArenaFrameFiring(benchmark::State& state) {
  engine::Log::Main().SetStderrMinimum(engine::LogLevel::Error);
  SilentBackend silence;
  engine::HostConfig config;
  config.audioBackend = &silence;
  config.readLanguageEnvironment = false;
  auto host = std::make_unique<engine::EngineHost>(config);
  std::string error;
  if (!host->Open(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  host->Content().AddSceneText("FiringBench", FiringArena());
  // The P90 made to fire every frame from a magazine that never runs dry.
  const std::string gun = kHolder + "P90_";
  const char* sets[] = {":Weapon.fireRateMinute=4000", ":Ammo.ammoInMag=100000000",
                        ":Ammo.maxAmmoInMag=100000000"};
  if (!host->LoadScene("FiringBench", &error, [&](engine::Scene& built, std::string& err) {
        for (const char* set : sets)
          if (!engine::ApplyFieldOverride(host->GetEngine(), built, host->Content(), gun + set, err))
            return false;
        return true;
      })) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::Engine& engine = host->GetEngine();
  // The holder's other guns are left out of this arsenal: off the shelf they go.
  engine::SceneObject* holder = engine.FindByPath("Player/Main Camera/WeaponHolder");
  for (size_t i = 0; i < holder->ChildCount(); ++i)
    if (holder->Child(i)->Name() != "P90_" && holder->Child(i)->Name() != "Minigun")
      holder->Child(i)->SetActive(false);
  engine.Frame(kStep);
  // As in BM_ArenaFrame, the player stands as after a rewarded continue, so the run goes on.
  engine.FindByPath("Player")->FindComponent<game::PlayerHealthManager>()->currentAliveState =
      game::AliveState::Dead;
  auto* director = engine.FindByPath("GameManager")->FindComponent<game::SpawnManager>();
  director->zombieTypeSpawnProbs = {0.6f, 0.2f, 0.2f};
  director->zombiesOnStage = static_cast<int>(state.range(0));
  auto onStage = [&] {
    int n = 0;
    for (const auto* list : director->onStageZombies) n += static_cast<int>(list->size());
    return n;
  };
  for (int pass = 0; pass < 1000 && onStage() < state.range(0); ++pass) director->ReleaseZombie();
  // Until the crowd has walked out of its spawn area and gathered round the player ...
  for (int i = 0; i < 60 * 60; ++i) engine.Frame(kStep);
  // ... then the trigger is held down.
  auto* fire = engine.FindByPath("Canvas/FireButton")->FindComponent<game::FireButton>();
  auto* stats = engine.FindByPath("GameManager")->FindComponent<game::StatTracker>();
  fire->Hold();
  for (int i = 0; i < 60; ++i) engine.Frame(kStep);

  const int shotsBefore = stats->totalShotsFired;
  for (auto _ : state) engine.Frame(kStep);
  state.counters["zombies"] = onStage();
  state.counters["shots/frame"] = benchmark::Counter(
      static_cast<double>(stats->totalShotsFired - shotsBefore), benchmark::Counter::kAvgIterations);
  engine::Log::Main().SetStderrMinimum(engine::LogLevel::Plain);
}
BENCHMARK(BM_ArenaFrameFiring)->Arg(48)->Arg(150)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
