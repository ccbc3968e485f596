#include "tests/game_progression/RunWorld.h"

#include "engine/input/TouchInput.h"
#include "engine/ui/Canvas.h"

namespace run_test {

bool RunWorld::LoadGarden(std::vector<std::string> set, bool zombies) {
  if (!zombies) set.push_back("GameManager:SpawnManager.zombiesWaitTime=86400");
  return Load("TheGardenSceneV2", set);
}

void RunWorld::Press(const std::string& path, int finger) {
  if (auto* rect = Get<engine::UiRect>(path)) host.Touch().PushDown(finger, rect->WorldCenter());
}

void RunWorld::MoveTo(const std::string& path, int finger) {
  if (auto* rect = Get<engine::UiRect>(path)) MoveTo(rect->WorldCenter(), finger);
}

void RunWorld::MoveTo(engine::Vec2 point, int finger) {
  host.Touch().PushMove(finger, point);
}

void RunWorld::Lift(int finger) {
  const engine::Touch* touch = host.Touch().FindTouch(finger);
  host.Touch().PushUp(finger, touch != nullptr ? touch->position : engine::Vec2(0, 0));
}

void RunWorld::Tap(const std::string& path) {
  Press(path);
  Frames(1);
  Lift();
  Frames(1);
}

std::string RunWorld::TextOf(const std::string& path) const {
  auto* text = Get<engine::Text>(path);
  return text != nullptr ? text->GetText() : std::string("<no text>");
}

bool RunWorld::Shown(const std::string& path) const {
  engine::SceneObject* o = Find(path);
  EXPECT_NE(o, nullptr) << "no object at " << path;
  return o != nullptr && o->ActiveInHierarchy();
}

size_t RunWorld::Plays(const std::string& clip) const {
  return audioBackend.Count(engine::AudioEventKind::OneShot, clip);
}

}  // namespace run_test
