#pragma once
// The clips the game can play, by name. The game registers its synthesised clips at start
// (and may read WAV files); scene files and code look clips up here.
//
//   engine::AudioLibrary clips;               // declared before the engine: it must outlive it
//   engine.SetService<engine::AudioLibrary>(&clips);
//   clips.Add(engine::synth::SoundBuilder("Shot", 0.3f).Noise(1.0f).Build());

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioLibrary {
 public:
  // Registers a clip under its name; false (and the reason in `error`, or the log) for a
  // missing clip or a name already taken.
  bool Add(AudioClipPtr clip, std::string* error = nullptr);
  // Reads a WAV file and registers it under `name`.
  bool AddWav(const std::string& path, std::string name, std::string& error);
  // nullptr for an unknown name.
  AudioClipPtr Find(std::string_view name) const;
  bool Has(std::string_view name) const { return clips_.find(name) != clips_.end(); }
  std::vector<std::string> Names() const;  // sorted
  size_t Size() const { return clips_.size(); }

 private:
  std::map<std::string, AudioClipPtr, std::less<>> clips_;
};

}  // namespace engine
