/*
 * Builds a small shooting range as scene text, loads it into the shared test world and gives tests
 * short ways to reach and drive the guns. LoadRange turns a layout into JSON, loads it with the
 * layout's assignments and then switches off guns that the manager does not list. The lookups go
 * by path in the current scene, so they need a loaded range, while UnlockUpTo and WaitUntilReady
 * advance game time until a gun change ends.
 */
#include "tests/game_arsenal/ArsenalWorld.h"

#include <sstream>

#include "tests/support/ArmedPlayer.h"

#include "game/arena/HealthManager.h"
#include "game/arsenal/FireButton.h"
#include "game/arsenal/WeaponManager.h"

namespace arsenal_test {

// The base has to be built first, because audio is a reference bound to the backend that Sound()
// returns.
ArsenalWorld::ArsenalWorld(std::uint64_t seed)
    : TestWorld({.seed = seed, .recordSound = true, .recordSocial = false, .systemLanguage = "en"}),
      audio(Sound()) {}

std::string ArsenalWorld::RangeText(const RangeLayout& layout) {
  std::ostringstream s;
  s << R"({"name": "ArsenalRange", "objects": [
    {"name": "Ground", "static": true, "children": [
      {"name": "Lawn", "static": true, "position": [0, -0.5, 10], "scale": [30, 1, 60],
       "components": [{"type": "BoxCollider"}]})";
  if (layout.backWall)
    s << R"(, {"name": "Wall", "static": true, "position": [0, 2, 30], "scale": [30, 4, 1],
       "components": [{"type": "BoxCollider"}]})";
  s << R"(]},
)" << test_support::ArmedPlayerObject()
    << R"(,
    {"name": "GameManager", "tag": "GameController", "components": [
      {"type": "WealthManager"},
      {"type": "ProgressionManager", "fields": {"killTiers": [5, 10, 15, 20, 25, 30, 35]}},
      {"type": "StatTracker"},
      {"type": "AudioSource", "fields": {"playOnAwake": false}},
      {"type": "PlayerAudio"}]},
    {"template": "arena_interface"})";
  // The comma leads each target, which works because the interface entry comes before; an empty
  // list still closes as valid JSON. The name goes in unescaped and is also the path that Health()
  // looks up.
  for (const Target& t : layout.targets)
    s << R"(,
    {"name": ")"
      << t.name << R"(", "position": [)" << t.x << ", 0, " << t.z << R"(],
     "components": [{"type": "HealthManager", "fields": {"entityType": "None", "currentHP": 100}}],
     "children": [
       {"name": "Head", "tag": "Head", "layer": "Hitbox", "position": [0, 1.65, 0],
        "components": [{"type": "SphereCollider", "fields": {"radius": 0.15, "isTrigger": true}}, {"type": "HitReg"}]},
       {"name": "Body", "tag": "Body", "layer": "Hitbox", "position": [0, 0.9, 0],
        "components": [{"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.0, "isTrigger": true}},
                       {"type": "HitReg"}]}]})";
  s << "]}";
  return s.str();
}

bool ArsenalWorld::LoadRange(const RangeLayout& layout) {
  if (!LoadText("ArsenalRange", RangeText(layout), layout.set)) return false;
  // A test that leaves guns of the holder out of the manager's lists puts them on the shelf,
  // as a designer would leave them out of the scene.
  game::WeaponManager* manager = Manager();
  engine::SceneObject* holder = Find("Player/Main Camera/WeaponHolder");
  for (size_t i = 0; holder != nullptr && i < holder->ChildCount(); ++i) {
    engine::SceneObject* gun = holder->Child(i);
    bool listed = false;
    for (const auto* list : {&manager->weaponsInGame, &manager->specialWeaponsInGame})
      for (const auto& entry : *list) listed = listed || entry.Get() == gun;
    if (!listed) gun->SetActive(false);
  }
  return true;
}

game::WeaponManager* ArsenalWorld::Manager() const {
  return Get<game::WeaponManager>("Player");
}
game::FireButton* ArsenalWorld::Button() const {
  return Get<game::FireButton>("Canvas/FireButton");
}
game::HealthManager* ArsenalWorld::Health(const std::string& target) const {
  return Get<game::HealthManager>(target);
}

bool ArsenalWorld::WaitUntilReady(float maxSeconds) {
  return RunUntil([&] { return !Manager()->isChangingWeapon; }, maxSeconds);
}

// The newest gun sits at index UnlockedCount() - 1, so going from one gun to three equips index 1,
// then 2. The loop ends only when the count is reached, so count must not exceed the guns that can
// be unlocked. With enough unlocked already, the gun in hand stays and just the wait runs.
void ArsenalWorld::UnlockUpTo(int count) {
  game::WeaponManager* manager = Manager();
  while (manager->UnlockedCount() < count) {
    manager->UnlockNextWeapon();
    manager->ChangeWeaponInHands(manager->UnlockedCount() - 1);
  }
  EXPECT_TRUE(WaitUntilReady());
}

size_t ArsenalWorld::Sounds(engine::AudioEventKind kind, const std::string& clip) const {
  return audio.Count(kind, clip);
}

}  // namespace arsenal_test
