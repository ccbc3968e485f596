#pragma once
// The sound device: the audio model's voices mixed into a stereo SDL audio stream. Every
// voice plays its clip at its pitch (resampled to the device's rate), looping or once, at the
// gain the audio system gives it (source volume, one-shot scale, mixer group levels and
// distance already multiplied in); spatial sources are panned by where they stand from the
// listener, with equal power. Works with SDL_AUDIODRIVER=dummy (no sound card) and =disk
// (a file) as with a real device.
//
//   engine::SoundDevice device;              // declared before the audio system: it outlives it
//   engine::AudioSystem audio(device, &mixer);
//   device.Open(error);                      // any time; until then voices are kept silently
//
// The mixing runs on SDL's audio thread; the audio system's calls take a short lock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Math.h"

namespace engine {

class SceneObject;

struct SoundDeviceOptions {
  int sampleRate = 48000;
  int bufferFrames = 1024;
};

class SoundDevice final : public AudioBackend {
 public:
  static constexpr int kMaxVoices = 64;  // further voices replace the oldest one-shot

  SoundDevice();
  ~SoundDevice() override;
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // Opens the default output device; false with a message (the game then plays silently).
  bool Open(const SoundDeviceOptions& options, std::string& error);
  bool Open(std::string& error) { return Open(SoundDeviceOptions{}, error); }
  void Close();
  bool IsOpen() const { return device_ != 0; }
  int SampleRate() const { return rate_; }
  const std::string& DriverName() const { return driver_; }

  // AudioBackend.
  void StartVoice(const VoiceStart& voice) override;
  void StopVoice(VoiceId id, VoiceEnd why, double time) override;
  void SetVoiceGain(VoiceId id, float gain, double time) override;

  // Where the ears are, for panning (the audio listener's object; nullptr: no panning).
  // Read again at every Update.
  void SetListener(const SceneObject* listener) { listener_ = listener; }
  // Once a frame, on the main thread: the spatial voices' pans from where their sources stand.
  void Update();

  // Mixes `frames` stereo frames into `out` (interleaved left, right) and moves the voices on:
  // what the audio thread does. Tests call it on a closed device.
  void Mix(float* out, int frames);
  int VoiceCount() const;
  // Frames mixed so far.
  std::uint64_t FramesMixed() const { return framesMixed_.load(); }

  // The pan of a point seen from a listener: -1 full left, +1 full right.
  static float PanOf(const Vec3& listenerPosition, const Vec3& listenerRight, const Vec3& point);

 private:
  struct Voice {
    VoiceId id = 0;
    const float* samples = nullptr;
    size_t count = 0;
    double position = 0;  // in clip samples
    double rate = 48000;  // clip samples a second: the clip's rate times the pitch
    float gain = 0;
    float pan = 0;
    bool loop = false;
    bool oneShot = false;
    float spatial = 0;                    // the source's spatial blend
    bool done = false;                    // a voice that played out waits for the audio system's stop
    const SceneObject* object = nullptr;  // the source's, for panning (main thread only)
  };
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;  // kMaxVoices reserved
  std::uint32_t device_ = 0;
  int rate_ = 48000;
  std::string driver_;
  bool audioStarted_ = false;
  const SceneObject* listener_ = nullptr;
  std::atomic<std::uint64_t> framesMixed_{0};
};

}  // namespace engine
