// Audio sources over the headless backend: own clips, one-shots, timing, activation, distance.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/audio/AudioFixture.h"

namespace {

using engine::AudioEventKind;
using engine::HeadlessAudioBackend;

class Source : public testing_support::AudioFixture {};

TEST_F(Source, OneShotOverlapsALoopAndStopCutsBoth) {
  auto* gun = MakeSource("Gun", Clip("AutoLoop", 0.4f), true);
  gun->volume = 0.5f;
  gun->Play();
  Run(0.2f);
  gun->PlayOneShot(Clip("Reload1", 0.3f), 0.8f);
  // Two seconds long, so it is still sounding when Stop is called after 1.2 s of frames.
  gun->PlayOneShot(Clip("Click", 2.0f), 0.75f);

  ASSERT_EQ(backend.Playing().size(), 3u) << "the loop goes on under both one-shots";
  const std::vector<engine::AudioEvent>& events = backend.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, AudioEventKind::Play);
  EXPECT_EQ(events[0].clip, "AutoLoop");
  EXPECT_TRUE(events[0].loop);
  EXPECT_FLOAT_EQ(events[0].gain, 0.5f);
  EXPECT_EQ(events[1].kind, AudioEventKind::OneShot);
  EXPECT_EQ(events[1].clip, "Reload1");
  EXPECT_EQ(events[1].source, "Gun");
  // The source's volume of 0.5 times the scale of 0.8 gives 0.4.
  EXPECT_FLOAT_EQ(events[1].gain, 0.4f) << "volume x volume scale";

  Run(1.0f);  // past the reload sound and well past the loop's own length
  EXPECT_EQ(backend.Count(AudioEventKind::Finish, "Reload1"), 1u);
  // The last event is the end of Reload1, as the loop does not finish and Click is still sounding.
  // An end is noticed on a frame, so the time may be off by one step.
  EXPECT_NEAR(backend.Events().back().playedSeconds, 0.3, kStep + 1e-6);
  EXPECT_EQ(backend.Count(AudioEventKind::Finish, "AutoLoop"), 0u);
  EXPECT_TRUE(gun->IsPlaying());

  gun->Stop();
  EXPECT_EQ(backend.Count(AudioEventKind::Stop, "AutoLoop"), 1u);
  EXPECT_EQ(backend.Count(AudioEventKind::Stop, "Click"), 1u) << "Stop cuts one-shots too";
  EXPECT_TRUE(backend.Playing().empty());
  EXPECT_FALSE(gun->IsPlaying());
}

TEST_F(Source, IsPlayingEndsAfterTheClipLengthInUnscaledTime) {
  struct Case {
    float pitch, timeScale;
    // The last frame after which the clip is still heard: 0.51 s is 30.6 frames, so 30, and at
    // pitch 2 it is 15.3, so 15. A time scale of 0 changes nothing.
    int lastPlayingFrame;  // frames of 1/60 s
  };
  // A 0.51 s clip: heard through 0.50 s, over at 0.5167 s; twice as fast at pitch 2.
  for (const Case c : {Case{1, 1, 30}, Case{1, 0, 30}, Case{2, 1, 15}}) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << ", time scale " << c.timeScale);
    engine.SetTimeScale(c.timeScale);
    auto* zombie = MakeSource("Zombie", Clip("Groan", 0.51f));
    zombie->pitch = c.pitch;
    zombie->Play();
    for (int frame = 1; frame <= c.lastPlayingFrame; ++frame) {
      engine.Frame(kStep);
      ASSERT_TRUE(zombie->IsPlaying()) << "frame " << frame;
    }
    engine.Frame(kStep);
    EXPECT_FALSE(zombie->IsPlaying());
    EXPECT_EQ(backend.Count(AudioEventKind::Finish, "Groan"), 1u) << "ended in the same frame's render step";
    // The three cases share one backend and one clip name, so without this the Finish count would
    // add up from case to case.
    backend.ClearEvents();
    engine.Destroy(&zombie->Object());
    engine.Frame(kStep);
  }
}

TEST_F(Source, PlayRestartsItsOwnClipAndDeactivationSilencesEverything) {
  auto* zombie = MakeSource("Zombie", Clip("Idle", 3.0f));
  zombie->Play();
  zombie->PlayOneShot(Clip("Attack", 3.0f), 0.7f);
  Run(0.5f);
  // The second Play ends the voice of the first and starts a new one, which gives one Stop and two
  // Play events for Idle.
  zombie->Play();
  EXPECT_EQ(backend.Count(AudioEventKind::Stop, "Idle"), 1u);
  EXPECT_EQ(backend.Count(AudioEventKind::Play, "Idle"), 2u);
  EXPECT_EQ(backend.Count(AudioEventKind::Stop, "Attack"), 0u) << "Play leaves one-shots alone";

  zombie->Object().SetActive(false);
  EXPECT_TRUE(backend.Playing().empty());
  EXPECT_FALSE(zombie->IsPlaying());

  // A pooled object with playOnAwake sounds each time it comes back.
  zombie->playOnAwake = true;
  zombie->Object().SetActive(true);
  zombie->Object().SetActive(false);
  zombie->Object().SetActive(true);
  // Two calls to Play and two activations with playOnAwake set make four.
  EXPECT_EQ(backend.Count(AudioEventKind::Play, "Idle"), 4u);
}

TEST_F(Source, MixerLevelsAndDistanceSetTheVoiceGain) {
  auto* gun = MakeSource("Gun", Clip("Fire", 5.0f));
  gun->outputGroup = mixer.FindGroup("GunsSFX");
  gun->Play();
  // Taken right after Play, while its event is the last one. The id then finds the same voice
  // through the changes below.
  const engine::VoiceId voice = backend.Events().back().voice;
  // Six decibels are a gain of 10^(6/20), about 1.9953.
  EXPECT_NEAR(backend.FindPlaying(voice)->gain, 1.9953f, 1e-3f) << "+6 dB";
  ASSERT_TRUE(mixer.SetFloat("SFX", -80));
  // No frame is run between the change and this check, so a mixer level must reach voices that are
  // already playing without waiting for one.
  EXPECT_EQ(backend.FindPlaying(voice)->gain, 0.0f) << "a muted parent group silences its children at once";
  ASSERT_TRUE(mixer.SetFloat("SFX", 0));

  // 3D: heard in full within minDistance, then falling as minDistance / distance.
  engine::SceneObject* ears = engine.CreateObject("Ears");
  ears->AddComponent<engine::AudioListener>();
  // Takes the group's +6 dB out, so the gains below come from distance alone.
  gun->outputGroup = nullptr;
  gun->Object().SetPosition({0, 0, 10});
  struct Case {
    float blend, distance, gain;
  };
  // With a minDistance of 1, distance 10 gives 0.1, and a blend of 0.5 gives half of 1 plus half
  // of 0.1, so 0.55. At 1000 the gain is 0.002 and not 0.001: the fall-off stops at the value for
  // 500.
  for (const Case c :
       {Case{0, 10, 1}, Case{1, 10, 0.1f}, Case{0.5f, 10, 0.55f}, Case{1, 0.5f, 1}, Case{1, 1000, 0.002f}}) {
    gun->spatialBlend = c.blend;
    gun->Object().SetPosition({0, 0, c.distance});
    engine.Frame(kStep);
    EXPECT_NEAR(backend.FindPlaying(voice)->gain, c.gain, 1e-5f)
        << "blend " << c.blend << " at " << c.distance;
  }
  // The source is still fully 3D at distance 1000, so with a listener the gain would stay at
  // 0.002.
  ears->SetActive(false);
  engine.Frame(kStep);
  EXPECT_FLOAT_EQ(backend.FindPlaying(voice)->gain, 1.0f) << "no listener: heard as 2D";
}

TEST_F(Source, PlayingWithoutAClipOrWhileInactiveWarnsOnceAndPlaysNothing) {
  engine::LogCapture log;
  auto* source = MakeSource("Radio");
  source->Play();
  source->Play();
  source->PlayOneShot(nullptr);
  // Three calls without a clip, two to Play and one to PlayOneShot, share one warning.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "without a clip"), 1);
  source->clip = Clip("Song", 1);
  // Otherwise enabling the source again below could start the clip and add to the Play count.
  source->playOnAwake = false;
  source->SetEnabled(false);
  source->Play();
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "inactive or disabled"), 1);
  source->SetEnabled(true);
  source->pitch = -1;
  source->Play();
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "pitch -1"), 1);
  // The one Play event belongs to the call with pitch -1: it is logged as an error but still
  // starts a voice, while the calls without a clip or while disabled start none.
  EXPECT_EQ(backend.Count(AudioEventKind::Play), 1u);
}

TEST(SourceWithoutService, ReportsOnceAndStaysSilent) {
  engine::LogCapture log;
  engine::Engine engine;
  auto* source = engine.CreateObject("Radio")->AddComponent<engine::AudioSource>();
  // A valid clip of one second, so the absent audio system is what keeps the source silent.
  source->clip = engine::MakeClip("Song", std::vector<float>(100), 100);
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "no audio system is installed"), 1);
}

}  // namespace
