/*
 * Mixes playing voices into interleaved stereo floats that SDL asks for on its audio thread. The
 * audio system starts, stops and sets the gain of voices in one shared list, and Mix reads and
 * advances the same list, all under mutex_. Scene objects are read only outside Mix: StartVoice
 * and Update turn positions into a pan number, which is all the mixing sees of them. A voice that
 * has played out is only marked done, and keeps its slot until it is stopped or replaced.
 */
#include "engine/render/SoundDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"

namespace engine {

SoundDevice::SoundDevice() {
  // StartVoice makes room before it adds, so the list stays within this reserve and does not
  // allocate while the audio thread may be waiting for the lock.
  voices_.reserve(kMaxVoices);
}

SoundDevice::~SoundDevice() {
  Close();
}

bool SoundDevice::Open(const SoundDeviceOptions& options, std::string& error) {
  Close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound device (") + SDL_GetError() + ")";
    return false;
  }
  // Set as soon as the subsystem is up, so that Close also undoes it when opening the device fails
  // below.
  audioStarted_ = true;
  SDL_AudioSpec want{};
  want.freq = options.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(std::clamp(options.bufferFrames, 64, 8192));
  want.callback = &SoundDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The last 0 allows no change of format: SDL converts for the hardware, and Mix can count on
  // stereo floats.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    error = std::string("cannot open the sound device (") + SDL_GetError() + ")";
    Close();
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    rate_ = have.freq > 0 ? have.freq : options.sampleRate;
  }
  device_ = id;
  const char* driver = SDL_GetCurrentAudioDriver();
  driver_ = driver != nullptr ? driver : "";
  // A device opens paused. The callbacks begin here, once the rate is stored.
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void SoundDevice::Close() {
  // Closing waits for a running callback to end, so SDL does not call Mix after this line.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioStarted_ = false;
  // SDL as a whole is shut down only when no subsystem is left, so an open window keeps its video.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SoundDevice::StartVoice(const VoiceStart& start) {
  if (start.clip == nullptr || start.clip->SampleCount() == 0) return;
  Voice v;
  v.id = start.id;
  // Only the pointer is kept, so the clip's samples must stay in place for as long as the voice is
  // in the list.
  v.samples = start.clip->Samples().data();
  v.count = start.clip->SampleCount();
  // A 44100 Hz clip at pitch 2 gives 88200 samples a second, a step of 1.8375 per frame on a 48000
  // Hz device. A pitch that is not above zero counts as 1.
  v.rate =
      static_cast<double>(start.clip->SampleRate()) * static_cast<double>(start.pitch > 0 ? start.pitch : 1);
  v.gain = start.gain;
  v.loop = start.loop;
  v.oneShot = start.oneShot;
  if (start.source != nullptr) {
    v.object = &start.source->Object();
    // std::clamp lets NaN through, hence the test for a finite blend first.
    v.spatial =
        std::clamp(std::isfinite(start.source->spatialBlend) ? start.source->spatialBlend : 0.0f, 0.0f, 1.0f);
  }
  // The first pan is set here so that a voice does not sound centred until the next Update.
  if (v.spatial > 0 && listener_ != nullptr && v.object != nullptr)
    v.pan = v.spatial * PanOf(listener_->Position(), listener_->Right(), v.object->Position());
  std::lock_guard<std::mutex> lock(mutex_);
  if (voices_.size() >= static_cast<size_t>(kMaxVoices)) {
    // The oldest one-shot (or the oldest voice) gives way.
    auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& x) { return x.oneShot; });
    // Voices are added at the end and erasing keeps their order, so the first match is the oldest.
    if (oldest == voices_.end()) oldest = voices_.begin();
    voices_.erase(oldest);
  }
  voices_.push_back(v);
}

void SoundDevice::StopVoice(VoiceId id, VoiceEnd, double) {
  std::lock_guard<std::mutex> lock(mutex_);
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; }),
                voices_.end());
}

void SoundDevice::SetVoiceGain(VoiceId id, float gain, double) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Voice& v : voices_)
    if (v.id == id) v.gain = gain;
}

// The cosine of the angle between the listener's right axis and the direction to the point, so
// distance has no effect. With the right axis (1, 0, 0) and the point at (3, 0, 4), it is 3 / 5 =
// 0.6. A point straight ahead or behind gives 0, as does one at the listener itself, where there
// is no direction.
float SoundDevice::PanOf(const Vec3& listenerPosition, const Vec3& listenerRight, const Vec3& point) {
  const Vec3 d = point - listenerPosition;
  const float length = glm::length(d);
  if (length < 1e-4f) return 0;
  const float r = glm::length(listenerRight);
  if (r < 1e-6f) return 0;
  return std::clamp(glm::dot(d, listenerRight) / (length * r), -1.0f, 1.0f);
}

void SoundDevice::Update() {
  if (listener_ == nullptr) return;
  const Vec3 at = listener_->Position();
  const Vec3 right = listener_->Right();
  std::lock_guard<std::mutex> lock(mutex_);
  for (Voice& v : voices_)
    if (v.spatial > 0 && v.object != nullptr) v.pan = v.spatial * PanOf(at, right, v.object->Position());
}

int SoundDevice::VoiceCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(voices_.size());
}

void SoundDevice::Mix(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const double deviceRate = static_cast<double>(rate_);
    for (Voice& v : voices_) {
      if (v.done || v.count == 0) continue;
      // Linear balance: the far side falls away, the near side stays at the voice's gain.
      const float left = v.gain * std::min(1.0f, 1.0f - v.pan);
      // With a gain of 0.5 and a pan of 0.6, the left side gets 0.2 and the right side 0.5.
      const float right = v.gain * std::min(1.0f, 1.0f + v.pan);
      const double step = v.rate / deviceRate;
      const double length = static_cast<double>(v.count);
      double pos = v.position;
      for (int f = 0; f < frames; ++f) {
        if (pos >= length) {
          if (!v.loop) {
            v.done = true;
            break;
          }
          // The remainder, not zero, keeps the fraction so a loop does not drift; fmod also copes
          // with a step longer than the clip.
          pos = std::fmod(pos, length);
        }
        const size_t i = static_cast<size_t>(pos);
        const float t = static_cast<float>(pos - static_cast<double>(i));
        const float a = v.samples[i];
        // Position 2.25 blends samples 2 and 3, a quarter of the way. After the last sample a loop
        // blends towards the first, while a single play holds the last.
        const float b = i + 1 < v.count ? v.samples[i + 1] : (v.loop ? v.samples[0] : a);
        const float s = a + (b - a) * t;
        out[2 * f] += s * left;
        out[2 * f + 1] += s * right;
        pos += step;
      }
      v.position = pos;
    }
  }
  // Clamped after all voices are summed, so that quiet and loud ones add up before anything is
  // cut.
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  framesMixed_ += static_cast<std::uint64_t>(frames);
}

// A stereo frame is 8 bytes: 8192 bytes make 1024 frames.
void SoundDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
  auto* device = static_cast<SoundDevice*>(self);
  device->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace engine
