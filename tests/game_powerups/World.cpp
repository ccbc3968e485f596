#include "tests/game_powerups/World.h"

#include <cmath>

#include "engine/input/TouchInput.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/ui/Canvas.h"

namespace powerup_test {

namespace {
engine::HostConfig Config(std::uint64_t seed, engine::AudioBackend* backend) {
  engine::HostConfig config;
  config.seed = seed;
  config.audioBackend = backend;
  config.readLanguageEnvironment = false;
  config.systemLanguage = "en";
  return config;
}
}  // namespace

World::World(std::uint64_t seed) : host(Config(seed, &audio)) {
  std::string error;
  EXPECT_TRUE(host.Open(error)) << error;
}

bool World::LoadText(const std::string& name, const std::string& text, const std::vector<std::string>& set) {
  host.Content().AddSceneText(name, text);
  return Load(name, set);
}

bool World::Load(const std::string& scene, const std::vector<std::string>& set) {
  std::string error;
  const bool loaded = host.LoadScene(scene, &error, [&](engine::Scene& built, std::string& err) {
    return engine::ApplyFieldOverrides(engine(), built, host.Content(), set, err);
  });
  EXPECT_TRUE(loaded) << error;
  return loaded;
}

void World::Frames(int count) {
  host.Step(count, kStep);
}

void World::Run(float seconds) {
  Frames(static_cast<int>(std::lround(seconds / kStep)));
}

bool World::RunUntil(const std::function<bool()>& condition, float maxSeconds) {
  const long frames = std::lround(maxSeconds / kStep);
  for (long i = 0; i < frames; ++i) {
    if (condition()) return true;
    Frames(1);
  }
  return condition();
}

void World::Tap(const std::string& path, int frames) {
  auto* rect = Get<engine::UiRect>(path);
  if (rect == nullptr) return;
  host.Touch().PushDown(0, rect->WorldCenter());
  Frames(frames);
  host.Touch().PushUp(0, rect->WorldCenter());
  Frames(1);
}

bool World::WaitUntilReady(float maxSeconds) {
  return RunUntil([&] { return !Manager()->isChangingWeapon; }, maxSeconds);
}

void World::UnlockUpTo(int count) {
  game::WeaponManager* manager = Manager();
  while (manager->UnlockedCount() < count) {
    manager->UnlockNextWeapon();
    manager->ChangeWeaponInHands(manager->UnlockedCount() - 1);
  }
  EXPECT_TRUE(WaitUntilReady());
}

}  // namespace powerup_test
