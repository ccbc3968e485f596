/*
 * Loads the Garden for the progression tests and answers their questions about texts, visibility
 * and played sounds by object path or clip name.
 */
#include "tests/game_progression/RunWorld.h"

#include "engine/ui/Canvas.h"

namespace run_test {

bool RunWorld::LoadGarden(std::vector<std::string> set, bool zombies) {
  if (!zombies) set.push_back("GameManager:SpawnManager.zombiesWaitTime=86400");
  return Load("TheGardenSceneV2", set);
}

std::string RunWorld::TextOf(const std::string& path) const {
  auto* text = Get<engine::Text>(path);
  return text != nullptr ? text->GetText() : std::string("<no text>");
}

bool RunWorld::Shown(const std::string& path) const {
  engine::SceneObject* o = Find(path);
  // A mistyped path fails the test here, so the false it returns can't pass for a hidden object.
  EXPECT_NE(o, nullptr) << "no object at " << path;
  return o != nullptr && o->ActiveInHierarchy();
}

size_t RunWorld::Plays(const std::string& clip) const {
  return audioBackend.Count(engine::AudioEventKind::OneShot, clip);
}

}  // namespace run_test
