#pragma once
// A sound clip: a name and mono float samples in [-1, 1] at a sample rate. Clips are made in
// code (see Synth.h) or read from 16-bit PCM WAV files, and are shared read-only by every
// source that plays them. Scene files name a clip by the name it has in the AudioLibrary.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FieldCodec.h"

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, std::vector<float> samples, int sampleRate);

  const std::string& Name() const { return name_; }
  const std::vector<float>& Samples() const { return samples_; }
  int SampleRate() const { return sampleRate_; }
  size_t SampleCount() const { return samples_.size(); }
  // Seconds.
  float Length() const { return static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_); }

 private:
  std::string name_;
  std::vector<float> samples_;
  int sampleRate_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// A clip; nullptr and a message for an empty name or a sample rate outside 1..384000.
AudioClipPtr MakeClip(std::string name, std::vector<float> samples, int sampleRate,
                      std::string* error = nullptr);

// Reads a RIFF/WAVE file of 16-bit PCM, any rate, any channel count (mixed down to mono).
// nullptr and a message naming the file and the fault otherwise.
AudioClipPtr LoadWavFile(const std::string& path, std::string name, std::string& error);
// The same from bytes already in memory; `label` names them in messages.
AudioClipPtr DecodeWav(std::string_view bytes, std::string name, const std::string& label,
                       std::string& error);
// A clip as a mono 16-bit PCM WAV file (tools, listening tests).
std::string EncodeWav(const AudioClip& clip);

// Written as the clip's name; the name is looked up in the AudioLibrary of the engine the
// load is for. An unknown name fails the load.
template <>
struct FieldCodec<AudioClipPtr> {
  static const char* TypeName() { return "audio clip"; }
  static Value Read(const AudioClipPtr& clip);
  static bool Write(AudioClipPtr& out, const Value& v, FieldContext& ctx, std::string& err);
};

}  // namespace engine
