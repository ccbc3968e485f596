/*
 * Checks how a sound device mixes voices, in two ways. The larger part leaves the device closed
 * and calls its mix function directly, so each expected sample can be worked out by frame number.
 * A derived fixture then opens the same device on SDL's disk driver, lets the audio thread run,
 * and reads the raw stream back from a file. Both share one mixer, audio system and engine, wired
 * together in the base setup before a test makes its sources.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SoundDevice.h"

namespace {

// The exposed names are what the tests hand to SetFloat; the group names are what Source looks up.
// SFX and Music are siblings under Master, so muting one must leave the other sounding.
constexpr const char* kMixer = R"({"name": "TestMixer",
  "groups": [{"name": "Master"}, {"name": "SFX", "parent": "Master"}, {"name": "Music", "parent": "Master"}],
  "exposed": [{"name": "SFX", "group": "SFX"}, {"name": "Music", "group": "Music"}]})";

// A clip of one level throughout, at the device's rate unless told otherwise.
engine::AudioClipPtr Level(float level, int samples, int rate = 48000) {
  // A constant level keeps its value under resampling, so tests with other rates or pitches can
  // still compare exact samples.
  return engine::MakeClip("Level", std::vector<float>(static_cast<size_t>(samples), level), rate);
}

class SoundDeviceMix : public ::testing::Test {
 protected:
  // The mixer must be loaded before a test calls Source, which looks its group up there.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(mixer.LoadFromText(kMixer, "test mixer", error)) << error;
    engine.SetService<engine::AudioMixer>(&mixer);
    engine.SetService<engine::AudioSystem>(&audio);
    engine.AddSystem(&audio);
  }
  engine::AudioSource* Source(const char* name, const char* group = "SFX", engine::Vec3 at = {0, 0, 0}) {
    engine::SceneObject* o = engine.CreateObject(name);
    o->SetPosition(at);
    auto* s = o->AddComponent<engine::AudioSource>();
    // Nothing may sound until a test asks for it, or the expected sums would be off.
    s->playOnAwake = false;
    s->outputGroup = group != nullptr ? mixer.FindGroup(group) : nullptr;
    return s;
  }
  // Mixes `frames` stereo frames.
  std::vector<float> Mix(int frames) {
    // Frames are interleaved: frame f has its left sample at 2 * f and its right at 2 * f + 1.
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    device.Mix(out.data(), frames);
    return out;
  }

  engine::SoundDevice device;  // closed: the test mixes by hand
  engine::AudioMixer mixer;
  // Declared after the device and the mixer it is built from, and before the engine. Members are
  // destroyed in reverse, so the engine, which was given pointers to this and to the mixer, goes
  // first.
  engine::AudioSystem audio{device, &mixer};
  engine::Engine engine;
};

TEST_F(SoundDeviceMix, AOneShotSoundsAtItsLevelOnBothSides) {
  auto* source = Source("Gun");
  // The clip's level times the shot's volume: 0.8 * 0.5 = 0.4 for 480 frames, then exact zeros.
  source->PlayOneShot(Level(0.8f, 480), 0.5f);
  auto out = Mix(600);
  for (int f = 0; f < 480; ++f) {
    ASSERT_FLOAT_EQ(out[2 * f], 0.4f) << f;
    ASSERT_FLOAT_EQ(out[2 * f + 1], 0.4f) << f;
  }
  for (int f = 480; f < 600; ++f) ASSERT_EQ(out[2 * f], 0.0f) << "after its end, frame " << f;
}

TEST_F(SoundDeviceMix, GroupLevelsInDecibelsScaleAndAMutedGroupIsSilent) {
  auto* gun = Source("Gun");
  auto* song = Source("Song", "Music");
  song->clip = Level(0.25f, 48000);
  song->loop = true;
  song->Play();
  // Both clips last 48000 frames, so neither runs out during the three mixes of 100 frames below.
  gun->PlayOneShot(Level(0.8f, 48000));
  // 10^(-6.0206 / 20) is 0.5, so the gun adds 0.8 * 0.5 = 0.4 to the song's 0.25.
  mixer.SetFloat("SFX", -6.0206f);  // half the amplitude
  auto out = Mix(100);
  EXPECT_NEAR(out[0], 0.4f + 0.25f, 1e-4f);
  mixer.SetFloat("SFX", engine::AudioMixer::kSilenceDecibels);
  out = Mix(100);
  EXPECT_NEAR(out[0], 0.25f, 1e-6f);
  mixer.SetFloat("Music", engine::AudioMixer::kSilenceDecibels);
  out = Mix(100);
  for (float s : out) ASSERT_EQ(s, 0.0f);
}

TEST_F(SoundDeviceMix, LoopsWrapAndStopsSilence) {
  auto* source = Source("Hum");
  std::vector<float> ramp(100);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 100.0f;
  source->clip = engine::MakeClip("Ramp", ramp, 48000);
  source->loop = true;
  source->Play();
  auto out = Mix(250);
  // The ramp has 100 samples, so frames 50 and 150 both read sample 50 (0.5), and frame 249 reads
  // sample 49 (0.49).
  EXPECT_FLOAT_EQ(out[2 * 50], 0.5f);
  EXPECT_FLOAT_EQ(out[2 * 150], 0.5f);
  EXPECT_FLOAT_EQ(out[2 * 249], 0.49f);
  source->Stop();
  // The voice is gone as soon as Stop returns, without another mix in between.
  EXPECT_EQ(device.VoiceCount(), 0);
  for (float s : Mix(100)) ASSERT_EQ(s, 0.0f);
}

TEST_F(SoundDeviceMix, PitchAndClipRatesResample) {
  auto* fast = Source("Fast");
  fast->pitch = 2;
  fast->PlayOneShot(Level(0.5f, 200));  // 200 samples at twice the speed: 100 frames
  auto out = Mix(200);
  // Frames 99 and 101 lie on either side of the end at 100; the frame at the end itself is not
  // checked.
  EXPECT_FLOAT_EQ(out[2 * 99], 0.5f);
  EXPECT_EQ(out[2 * 101], 0.0f);
  auto* low = Source("Low");
  low->PlayOneShot(Level(0.5f, 100, 24000));  // half the device's rate: 200 frames
  // The fast clip ended in the previous mix, so only the low one is heard here.
  out = Mix(300);
  EXPECT_FLOAT_EQ(out[2 * 198], 0.5f);
  EXPECT_EQ(out[2 * 201], 0.0f);
}

TEST_F(SoundDeviceMix, SpatialSourcesArePannedFromTheListener) {
  engine::SceneObject* ears = engine.CreateObject("Ears");
  ears->AddComponent<engine::AudioListener>();
  device.SetListener(ears);
  auto* right = Source("Right", "SFX", {1, 0, 0});
  right->spatialBlend = 1;
  right->PlayOneShot(Level(0.5f, 1000));
  auto out = Mix(10);
  EXPECT_NEAR(out[0], 0.0f, 1e-6f);  // left
  EXPECT_NEAR(out[1], 0.5f, 1e-6f);  // right
  // The listener turns to face the source: it is straight ahead, on both sides.
  ears->SetRotation(engine::EulerDegrees(0, 90, 0));
  // The listener has turned since the last mix; this comes before the next one so that the new
  // facing counts.
  device.Update();
  out = Mix(10);
  EXPECT_NEAR(out[0], 0.5f, 1e-5f);
  EXPECT_NEAR(out[1], 0.5f, 1e-5f);
  // The pan is the direction to the source measured along the right axis, whatever the distance: 3
  // units to the left still gives -1, and 45 degrees off gives cos 45 = 0.7071.
  EXPECT_NEAR(engine::SoundDevice::PanOf({0, 0, 0}, {1, 0, 0}, {-3, 0, 0}), -1, 1e-6f);
  EXPECT_NEAR(engine::SoundDevice::PanOf({0, 0, 0}, {1, 0, 0}, {1, 0, 1}), 0.7071f, 1e-3f);
}

TEST_F(SoundDeviceMix, LoudSumsAreClipped) {
  Source("A")->PlayOneShot(Level(0.9f, 100));
  Source("B")->PlayOneShot(Level(0.9f, 100));
  // 0.9 + 0.9 = 1.8 is held at 1.
  EXPECT_EQ(Mix(10)[0], 1.0f);
}

// The real device through SDL's disk driver, which writes the stream to a file.
class SoundDeviceDisk : public SoundDeviceMix {
 protected:
  void SetUp() override {
    SoundDeviceMix::SetUp();
    path = ::testing::TempDir() + "backline_sound_" + std::to_string(::getpid()) + ".raw";
    // SDL picks its driver and output file from the environment, so both are set before Open.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    std::string error;
    engine::SoundDeviceOptions options;
    options.sampleRate = 48000;
    options.bufferFrames = 512;
    if (!device.Open(options, error)) GTEST_SKIP() << "SDL has no disk audio driver: " << error;
    ASSERT_EQ(device.DriverName(), "disk");
    ASSERT_EQ(device.SampleRate(), 48000);
  }
  void TearDown() override { std::remove(path.c_str()); }

  // Waits (on the audio thread's progress, at most 10 s) until `frames` more frames are out,
  // then closes the device and reads what it wrote.
  std::vector<float> Written(std::uint64_t frames) {
    // Counted from the frames already mixed at the call, since the audio thread has been running
    // since SetUp.
    const std::uint64_t target = device.FramesMixed() + frames;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (device.FramesMixed() < target && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    // Closing comes before reading, so the stream is no longer being written when the file is
    // loaded.
    device.Close();
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
  }
  std::string path;
};

TEST_F(SoundDeviceDisk, AOneShotAtAKnownLevelComesOutAtThatLevel) {
  Source("Gun")->PlayOneShot(Level(0.8f, 4800), 0.5f);
  // The extra 4096 frames are eight buffers of 512, room for the clip to start late and still end.
  auto samples = Written(4800 + 4096);
  size_t loud = 0, other = 0;
  for (float s : samples) {
    // The stream has silence before and after the clip, so zeros are allowed; a sample that is
    // neither 0 nor 0.4 counts as wrong.
    if (std::fabs(s - 0.4f) < 1e-6f)
      ++loud;
    else if (s != 0.0f)
      ++other;
  }
  EXPECT_EQ(loud, 2u * 4800u);  // both channels, the whole clip
  EXPECT_EQ(other, 0u);
}

TEST_F(SoundDeviceDisk, AMutedGroupGivesSilence) {
  mixer.SetFloat("SFX", engine::AudioMixer::kSilenceDecibels);
  Source("Gun")->PlayOneShot(Level(0.8f, 4800));
  auto samples = Written(4800 + 4096);
  // Without this an empty file would pass the loop below.
  ASSERT_GT(samples.size(), 2u * 4800u);
  for (float s : samples) ASSERT_EQ(s, 0.0f);
}

TEST(SoundDeviceDummy, OpensWithoutASoundCard) {
  // The environment belongs to the whole process, so this replaces a driver name left by an
  // earlier test.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::SoundDevice device;
  std::string error;
  ASSERT_TRUE(device.Open(error)) << error;
  EXPECT_EQ(device.DriverName(), "dummy");
  device.Close();
  EXPECT_FALSE(device.IsOpen());
}

}  // namespace
