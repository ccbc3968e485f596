/*
 * Finds the audio source beside it once, at creation, and plays the assigned clip through it on a
 * direct call or through the registered operation.
 */
#include "game/menus/MainMenuAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace game {

BACKLINE_COMPONENT(MainMenuAudio) {
  type.Field("unlockMapClip", &MainMenuAudio::unlockMapClip);
  type.Operation("PlayUnlockMapClip", &MainMenuAudio::PlayUnlockMapClip);
}

void MainMenuAudio::OnCreate() {
  audioSource = Object().FindComponent<engine::AudioSource>();
  if (audioSource == nullptr)
    engine::Log::Main().Error(Object().Path() + ": MainMenuAudio needs an AudioSource on the same object");
}

// Without a source this does nothing; OnCreate has already logged the error.
void MainMenuAudio::PlayUnlockMapClip() {
  if (audioSource != nullptr) audioSource->PlayOneShot(unlockMapClip, 1.0f);
}

}  // namespace game
