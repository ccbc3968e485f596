/*
 * Plays the assigned clips as one-shots through a single audio source on the same object, each
 * with its own fixed volume scale. Callers use the public methods or the registered operations. At
 * scene start the active scene's name decides whether the start clip is heard.
 */
#include "game/menus/PlayerAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace game {

BACKLINE_COMPONENT(PlayerAudio) {
  type.Field("powerUpClip", &PlayerAudio::powerUpClip);
  type.Field("headshotClip", &PlayerAudio::headshotClip);
  type.Field("buttonDownClip", &PlayerAudio::buttonDownClip);
  type.Field("buttonUpClip", &PlayerAudio::buttonUpClip);
  type.Field("startGameClip", &PlayerAudio::startGameClip);
  type.ReadOnly("mapName", &PlayerAudio::mapName);
  type.Operation("PlayButtonUpClip", &PlayerAudio::PlayButtonUpClip);
  type.Operation("PlayButtonDownClip", &PlayerAudio::PlayButtonDownClip);
  type.Operation("PlayPowerUpClip", &PlayerAudio::PlayPowerUpClip);
  type.Operation("PlayerHeadShotClip", &PlayerAudio::PlayerHeadShotClip);
}

void PlayerAudio::OnCreate() {
  audioSource = Object().FindComponent<engine::AudioSource>();
  if (audioSource == nullptr)
    engine::Log::Main().Error(Object().Path() + ": PlayerAudio needs an AudioSource on the same object");
}

// Drops the request when there is no source, so the callers need no check of their own.
void PlayerAudio::PlayOnce(const engine::AudioClipPtr& clip, float volumeScale) {
  if (audioSource != nullptr) audioSource->PlayOneShot(clip, volumeScale);
}

void PlayerAudio::PlayButtonUpClip() {
  PlayOnce(buttonUpClip, 0.5f);
}
void PlayerAudio::PlayButtonDownClip() {
  PlayOnce(buttonDownClip, 0.5f);
}
void PlayerAudio::PlayPowerUpClip() {
  PlayOnce(powerUpClip, 0.65f);
}

void PlayerAudio::PlayerHeadShotClip() {
  if (audioSource == nullptr) return;
  // Stopping has to come first, or it would cut off the new shot as well.
  audioSource->Stop();
  audioSource->PlayOneShot(headshotClip, 0.95f);
}

void PlayerAudio::OnSceneStart() {
  engine::Scene* scene = GetEngine().ActiveScene();
  if (scene == nullptr) return;
  // NumberOfTypes is the exclusive end of the maps. A scene that matches none, such as a menu,
  // plays nothing and leaves mapName at the last map tried, so its value alone does not identify
  // the scene.
  for (int i = 0; i < static_cast<int>(AvailableMaps::NumberOfTypes); ++i) {
    mapName = static_cast<AvailableMaps>(i);
    if (scene->Name() == NameOf(mapName)) {
      PlayOnce(startGameClip, 0.8f);
      return;
    }
  }
}

}  // namespace game
