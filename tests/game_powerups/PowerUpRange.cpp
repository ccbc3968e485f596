/*
 * Builds the power-up range as scene text, loads it and finds its parts for the tests. LoadRange
 * puts the text from RangeText into the host's content and then loads the scene; the lookups
 * dereference what they find, so they need that load to have succeeded. Box numbers start at 1,
 * and BoxPath ties the director's pool list and the lookups to the same objects.
 */
#include "tests/game_powerups/PowerUpRange.h"

#include <sstream>

#include "tests/support/ArmedPlayer.h"

#include "engine/scene/ContentLibrary.h"
#include "engine/ui/Graphics.h"

namespace powerup_test {

// Must match the parent and the names that RangeText writes for the boxes, since the director's
// list and the field assignments find them by this path.
std::string BoxPath(int index) {
  return "PowerUps/PowerUp (" + std::to_string(index) + ")";
}

std::string RangeText(const RangeOptions& options) {
  std::ostringstream s;
  s << R"({"name": "PowerUpRange", "objects": [
    {"name": "Ground", "static": true, "children": [
      {"name": "Lawn", "static": true, "position": [0, -0.5, 10], "scale": [30, 1, 60],
       "components": [{"type": "BoxCollider"}]},
      {"name": "Wall", "static": true, "position": [0, 2, 30], "scale": [30, 4, 1],
       "components": [{"type": "BoxCollider"}]}]},
)" << test_support::ArmedPlayerObject()
    << R"(,
    {"name": "GameManager", "tag": "GameController", "components": [
      {"type": "SpawnManager", "fields": {"spawnPoints": [[0, 0, 25]], "backStagePowerUpList": [)";
  for (int i = 1; i <= options.boxes; ++i) s << (i > 1 ? ", " : "") << '"' << BoxPath(i) << '"';
  // Equal waits give a fixed release period. The same kSpawnPoint text places the director's spawn
  // point and each box, so a box waits where it is released.
  s << R"(], "powerUpMinWaitTime": )" << options.minWait << R"(, "powerUpMaxWaitTime": )" << options.maxWait
    << R"(, "powerUpSpawnPoint": )" << kSpawnPoint << R"(, "zombiesWaitTime": 3}},
      {"type": "WealthManager", "fields": {"playerPointsTxt": "Canvas/PointsCounter/Text",
        "visualCueTemplate": "points_cue", "instantiatePosition": "Canvas/PointsCueAnchor"}},
      {"type": "ProgressionManager", "fields": {"killTiers": [5, 10, 15, 20, 25, 30, 35]}},
      {"type": "StatTracker"},
      {"type": "AudioSource", "fields": {"playOnAwake": false}},
      {"type": "SoundBankLoader", "fields": {"bank": "Interface"}},
      {"type": "PlayerAudio", "fields": {"powerUpClip": "Ui_PowerUp"}}]},
    {"template": "arena_interface", "children": [
      {"name": "PowerUpPopUp", "active": false, "components": [
        {"type": "UiRect", "fields": {"sizeDelta": [760, 100], "anchoredPosition": [0, 170]}},
        {"type": "Text", "fields": {"text": "", "fontSize": 60, "alignment": "MiddleCenter", "raycastTarget": false}},
        {"type": "InGamePowerUpPopUp", "fields": {"popUpTime": )"
    << kPopUpTime << R"(}}]}]},
    {"name": "PowerUps", "children": [)";
  // The bracketed number is streamed in pieces because a closing bracket followed by a quote would
  // end the raw string early.
  for (int i = 1; i <= options.boxes; ++i)
    s << (i > 1 ? ", " : "") << R"({"template": "power_up_box", "name": "PowerUp )" << '(' << i << ')'
      << R"(", "position": )" << kSpawnPoint << "}";
  s << "]}]}";
  return s.str();
}

bool LoadRange(World& world, const RangeOptions& options) {
  // The text must be added before Load, which asks for the scene by the same name.
  world.host.Content().AddSceneText("PowerUpRange", RangeText(options));
  return world.Load("PowerUpRange", options.set);
}

game::SpawnManager& Director(World& world) {
  return *world.Get<game::SpawnManager>("GameManager");
}
game::WealthManager& Ledger(World& world) {
  return *world.Get<game::WealthManager>("GameManager");
}
game::PowerUpHitReg& HitOf(World& world, int index) {
  return *world.Get<game::PowerUpHitReg>(BoxPath(index));
}
engine::SceneObject& PopUp(World& world) {
  return *world.Find("Canvas/PowerUpPopUp");
}
std::string PopUpText(World& world) {
  return world.Get<engine::Text>("Canvas/PowerUpPopUp")->text;
}

int CountIn(const game::SpawnManager::ObjectList& list, const engine::SceneObject* object) {
  int count = 0;
  // Counts on past the first match, so a box listed twice shows up as 2.
  for (const auto& entry : list) count += entry.Get() == object ? 1 : 0;
  return count;
}

}  // namespace powerup_test
