#pragma once
// The main menu's own one-shot: the chime of a map being unlocked.

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {
class AudioSource;
}

namespace game {

class MainMenuAudio : public engine::Component {
 public:
  engine::AudioClipPtr unlockMapClip;

  void OnCreate() override;
  // Plays the unlock chime once at full volume.
  void PlayUnlockMapClip();

 private:
  engine::AudioSource* audioSource = nullptr;
};

}  // namespace game
