/*
 * Lets audio tests run without a sound device or real time. The constructor loads the mixer,
 * registers the three services and adds the audio system to the engine's frame. A test then makes
 * a source, plays it, advances time by whole frames and reads from the backend what was played,
 * stopped or finished.
 */
#pragma once
// An engine with the audio services installed over the headless backend and the game's mixer.

#include <gtest/gtest.h>

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace testing_support {

class AudioFixture : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 60;

  AudioFixture() {
    std::string error;
    EXPECT_TRUE(mixer.Load(BACKLINE_CONTENT_DIR "/audio/mixer.json", error)) << error;
    engine.SetService<engine::AudioLibrary>(&clips);
    engine.SetService<engine::AudioMixer>(&mixer);
    engine.SetService<engine::AudioSystem>(&audio);
    engine.AddSystem(&audio);
  }

  // A clip of `seconds` of quiet samples.
  static engine::AudioClipPtr Clip(const std::string& name, float seconds, int rate = 1000) {
    return engine::MakeClip(
        name, std::vector<float>(static_cast<size_t>(seconds * static_cast<float>(rate)), 0.1f), rate);
  }

  engine::AudioSource* MakeSource(const std::string& name, engine::AudioClipPtr clip = nullptr,
                                  bool loop = false) {
    engine::SceneObject* object = engine.CreateObject(name);
    auto* source = object->AddComponent<engine::AudioSource>();
    source->clip = std::move(clip);
    source->loop = loop;
    return source;
  }

  void Run(float seconds) {
    // Rounding keeps a float error from losing a frame: 0.2 s gives 12 frames.
    for (long i = 0, n = std::lround(seconds * 60); i < n; ++i) engine.Frame(kStep);
  }

  // Members are destroyed in reverse order, so the engine must stay declared last.
  engine::HeadlessAudioBackend backend;  // the services outlive the engine
  engine::AudioLibrary clips;
  engine::AudioMixer mixer;
  engine::AudioSystem audio{backend, &mixer};
  engine::Engine engine;
};

}  // namespace testing_support
