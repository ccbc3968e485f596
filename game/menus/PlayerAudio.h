#pragma once
// The interface's and the run's one-shot sounds, on the object tagged "GameController" of
// every scene with release buttons: the release and press clicks, the power-up and
// head-shot sounds, and the start-of-run sound an arena plays when it starts.

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "game/shared/Enums.h"

namespace engine {
class AudioSource;
}

namespace game {

class PlayerAudio : public engine::Component {
 public:
  engine::AudioClipPtr powerUpClip;
  engine::AudioClipPtr headshotClip;
  engine::AudioClipPtr buttonDownClip;
  engine::AudioClipPtr buttonUpClip;
  engine::AudioClipPtr startGameClip;
  AvailableMaps mapName = AvailableMaps::TheGardenSceneV2;  // scratch of the start check

  void PlayButtonUpClip();
  void PlayButtonDownClip();
  void PlayPowerUpClip();
  // Cuts off whatever the source plays, then plays the head-shot sound.
  void PlayerHeadShotClip();

  void OnCreate() override;
  // In an arena scene (one named after a map), plays the start-of-run sound.
  void OnSceneStart() override;

  engine::AudioSource* Source() const { return audioSource; }

 private:
  void PlayOnce(const engine::AudioClipPtr& clip, float volumeScale);
  engine::AudioSource* audioSource = nullptr;
};

}  // namespace game
