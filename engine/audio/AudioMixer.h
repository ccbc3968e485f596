#pragma once
// The audio mixer: a tree of groups that sources send their sound to, and exposed parameters,
// each the volume of one group in decibels, that the game sets by name. The game's mixer is
// content/audio/mixer.json:
//
//   {"name": "GameMixer",
//    "groups": [{"name": "Master"}, {"name": "SFX", "parent": "Master", "volume": 0}, ...],
//    "exposed": [{"name": "SFX", "group": "SFX"}, ...]}
//
// Every group but the first names a parent defined before it. -80 dB and below is silence;
// levels are kept within [-80, 20] dB.
//
//   engine::AudioMixer mixer;                 // declared before the engine: it must outlive it
//   mixer.Load(contentDir + "/audio/mixer.json", error);
//   engine.SetService<engine::AudioMixer>(&mixer);

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FieldCodec.h"

namespace engine {

class AudioMixer;

class AudioMixerGroup {
 public:
  const std::string& Name() const { return name_; }
  AudioMixerGroup* Parent() const { return parent_; }
  AudioMixer& Mixer() const { return *mixer_; }
  // This group's own level.
  float VolumeDecibels() const { return volume_; }
  // The linear gain of this group and all of its parents together.
  float Gain() const;
  // "Master/SFX/GunsSFX".
  std::string Path() const;

 private:
  friend class AudioMixer;
  std::string name_;
  AudioMixerGroup* parent_ = nullptr;
  AudioMixer* mixer_ = nullptr;
  float volume_ = 0;
  float gain_ = 1;  // of volume_ alone
};

// Told of every level set through an exposed parameter (the audio system listens).
class MixerObserver {
 public:
  virtual ~MixerObserver() = default;
  virtual void OnMixerParameterSet(std::string_view parameter, float decibels) = 0;
};

class AudioMixer {
 public:
  static constexpr float kSilenceDecibels = -80;
  static constexpr float kMaxDecibels = 20;

  AudioMixer();
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Reads the groups and exposed parameters; false with a message naming the file and the
  // entry at fault. A mixer is loaded once: its groups are referred to for as long as it lives.
  bool Load(const std::string& path, std::string& error);
  bool LoadFromText(std::string_view json, const std::string& label, std::string& error);
  bool IsLoaded() const { return !groups_.empty(); }

  const std::string& Name() const { return name_; }
  AudioMixerGroup* FindGroup(std::string_view name) const;
  size_t GroupCount() const { return groups_.size(); }
  AudioMixerGroup* Group(size_t index) const {
    return index < groups_.size() ? groups_[index].get() : nullptr;
  }

  // Sets an exposed parameter, in decibels (kept within [-80, 20]). False, with a warning,
  // for an unknown name or a value that is not a number.
  bool SetFloat(std::string_view name, float decibels);
  // False for an unknown name (`decibels` is left alone).
  bool GetFloat(std::string_view name, float& decibels) const;
  // Back to the level authored in the mixer file.
  bool ClearFloat(std::string_view name);
  bool HasParameter(std::string_view name) const { return FindParameter(name) != nullptr; }
  std::vector<std::string> ParameterNames() const;

  // Bumped by every change of a level.
  std::uint64_t Version() const { return version_; }
  void SetObserver(MixerObserver* observer) { observer_ = observer; }

  static float DecibelsToGain(float decibels);

 private:
  struct Parameter {
    std::string name;
    AudioMixerGroup* group;
    float authored;
  };
  const Parameter* FindParameter(std::string_view name) const;
  void SetLevel(const Parameter& p, float decibels);

  std::string name_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
  std::vector<Parameter> parameters_;
  std::uint64_t version_ = 1;
  MixerObserver* observer_ = nullptr;
};

// A mixer group field, written as the group's name and looked up in the AudioMixer of the
// engine the load is for; an unknown name fails the load.
template <>
struct FieldCodec<AudioMixerGroup*> {
  static const char* TypeName() { return "mixer group"; }
  static Value Read(const AudioMixerGroup* group);
  static bool Write(AudioMixerGroup*& out, const Value& v, FieldContext& ctx, std::string& err);
};

}  // namespace engine
