// Clips: WAV files in and out, the synthesiser's determinism, and clips and groups named in
// scenes. (The game's ready-made sounds are tested in tests/game_shared.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/audio/Synth.h"
#include "tests/audio/AudioFixture.h"

namespace {

using engine::AudioClipPtr;
using engine::synth::SoundBuilder;
using engine::synth::Wave;

// A shot-like clip: a noise burst over a falling tone, filtered and normalised.
AudioClipPtr Shot(std::string name, std::uint64_t seed = 1) {
  // The seed drives the noise, and the name has no effect on the samples; the Synth test below
  // relies on both.
  return SoundBuilder(std::move(name), 0.42f, SoundBuilder::kDefaultRate, seed)
      .Noise(0.5f, {0.0005f, 0, 0.03f})
      .Noise(1.0f, {0.001f, 0.01f, 0.25f}, 0, 4500)
      .Tone(Wave::Sine, 150, 45, 0.9f, {0.002f, 0, 0.18f})
      .HighPass(30)
      .Normalize()
      .Build();
}

// Little-endian WAV writer for crafted files.
std::string Wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                const std::vector<std::int16_t>& samples, bool withData = true) {
  // Writes the low byte first: 8000, which is 0x1F40, becomes 40 1F 00 00.
  auto u32 = [](std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [](std::string& s, std::uint32_t v) {
    for (int i = 0; i < 2; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // The body is built before the RIFF header because the header holds its size. For two mono
  // samples it is 40 bytes: 12 up to the fmt size, 16 of fmt fields, 8 of data header and 4 of
  // samples.
  std::string body = "WAVEfmt ";
  u32(body, 16);
  u16(body, format);
  u16(body, channels);
  u32(body, rate);
  // Bytes per second, then bytes per frame across the channels: 16-bit stereo at 8000 Hz gives
  // 32000 and 4.
  u32(body, rate * channels * bits / 8);
  u16(body, channels * bits / 8);
  u16(body, bits);
  if (withData) {
    body += "data";
    // Samples are written as two bytes whatever `bits` says, so a file that claims 8 bits differs
    // in its fmt fields and not in its data.
    u32(body, static_cast<std::uint32_t>(samples.size() * 2));
    for (std::int16_t s : samples) u16(body, static_cast<std::uint16_t>(s));
  }
  std::string file = "RIFF";
  u32(file, static_cast<std::uint32_t>(body.size()));
  return file + body;
}

TEST(Wav, RoundTripsMonoAndMixesStereoDown) {
  AudioClipPtr shot = Shot("Shot");
  std::string error;
  AudioClipPtr back = engine::DecodeWav(engine::EncodeWav(*shot), "Shot", "shot.wav", error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->SampleRate(), shot->SampleRate());
  ASSERT_EQ(back->SampleCount(), shot->SampleCount());
  EXPECT_FLOAT_EQ(back->Length(), shot->Length());
  // Checking one sample in 97 keeps the loop short. The tolerance is two steps of a 16-bit sample,
  // which allows for the rounding on encoding.
  for (size_t i = 0; i < shot->SampleCount(); i += 97)
    EXPECT_NEAR(back->Samples()[i], shot->Samples()[i], 1.0f / 16384) << "sample " << i;

  AudioClipPtr stereo =
      engine::DecodeWav(Wav(1, 2, 8000, 16, {16384, -16384, 8192, 8192, -32768, 0}), "S", "s.wav", error);
  ASSERT_TRUE(stereo) << error;
  // Six values in two channels are three frames. Divided by 32768 and averaged, 16384 and -16384
  // give 0, 8192 twice gives 0.25, and -32768 with 0 gives -0.5.
  ASSERT_EQ(stereo->SampleCount(), 3u);
  EXPECT_FLOAT_EQ(stereo->Samples()[0], 0.0f);
  EXPECT_FLOAT_EQ(stereo->Samples()[1], 0.25f);
  EXPECT_FLOAT_EQ(stereo->Samples()[2], -0.5f);
  EXPECT_FLOAT_EQ(stereo->Length(), 3.0f / 8000);
}

TEST(Wav, BrokenFilesAreRefusedWithTheFileAndTheFault) {
  std::string truncated = Wav(1, 1, 8000, 16, {1, 2, 3, 4});
  // The data chunk still promises 8 bytes but 5 remain.
  truncated.resize(truncated.size() - 3);
  std::string dataFirst = Wav(1, 1, 8000, 16, {1, 2});
  // Offset 12 lies just past "RIFF", the size and "WAVE". The new name has the same length, so the
  // chunk can still be stepped over by its size and the reader meets the data chunk with no format
  // known.
  dataFirst.replace(12, 4, "junk");  // the fmt chunk becomes an unknown chunk
  struct Case {
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"not a wave", "not a WAV file"},
      {Wav(1, 1, 8000, 8, {1, 2}), "8-bit samples are not supported"},
      {Wav(3, 1, 8000, 16, {1, 2}), "sample format 3 is not supported"},
      {Wav(1, 0, 8000, 16, {1, 2}), "0 channels"},
      {Wav(1, 1, 0, 16, {1, 2}), "sample rate 0"},
      {Wav(1, 1, 8000, 16, {}, false), "no data chunk"},
      {truncated, "truncated file?"},
      {dataFirst, "the data chunk comes before the fmt chunk"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(engine::DecodeWav(c.bytes, "X", "sounds/x.wav", error)) << c.message;
    // Finding the prefix at position 0 means that the message starts with the file's name.
    EXPECT_EQ(error.rfind("sounds/x.wav: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(engine::LoadWavFile("/nonexistent/shot.wav", "Shot", error));
  EXPECT_EQ(error, "/nonexistent/shot.wav: cannot open the file");
}

TEST(Synth, SameSeedSameSoundAndNormalizeSetsThePeak) {
  // The names differ on purpose: equal samples show that the seed alone makes the difference
  // between two shots.
  EXPECT_EQ(Shot("A", 7)->Samples(), Shot("B", 7)->Samples());
  EXPECT_NE(Shot("A", 7)->Samples(), Shot("A", 8)->Samples());

  const AudioClipPtr clip = Shot("Shot");
  float peak = 0;
  for (float s : clip->Samples()) peak = std::max(peak, std::fabs(s));
  // Normalize() without an argument scales the loudest sample to 0.9, in either direction from
  // zero, hence the fabs above.
  EXPECT_NEAR(peak, 0.9f, 1e-6f);
  EXPECT_FLOAT_EQ(clip->Length(), static_cast<float>(clip->SampleCount()) / SoundBuilder::kDefaultRate);
}

// A load for the fixture's engine, resolving no object references.
class EngineContext final : public engine::FieldContext {
 public:
  // The target may be null, which stands for a load with no engine and so no services to look
  // names up in.
  explicit EngineContext(engine::Engine* target) : target_(target) {}
  // The callback is dropped without being called, which is enough here because clips and groups
  // are found by name through the engine's services.
  void ResolveObject(const std::string&, std::function<bool(engine::SceneObject*, std::string&)>) override {}
  const engine::Template* FindTemplate(std::string_view, std::string&) override { return nullptr; }
  engine::Engine* TargetEngine() override { return target_; }

 private:
  engine::Engine* target_;
};

class SceneNames : public testing_support::AudioFixture {};

TEST_F(SceneNames, ClipsAndGroupsAreWrittenByNameAndUnknownNamesFailTheLoad) {
  ASSERT_TRUE(clips.Add(Shot("ButtonUp")));
  std::string error;
  // The name alone decides: this is a new clip object, yet it is refused because the library
  // already holds a ButtonUp.
  EXPECT_FALSE(clips.Add(Shot("ButtonUp"), &error));
  EXPECT_NE(error.find("already in the library"), std::string::npos);

  EngineContext ctx(&engine);
  AudioClipPtr clip;
  // Write turns a scene value into the field and Read turns the field back into a value. The
  // comparison below is of pointers, so the field must share the library's own clip.
  ASSERT_TRUE(engine::FieldCodec<AudioClipPtr>::Write(clip, engine::Value("ButtonUp"), ctx, error)) << error;
  EXPECT_EQ(clip, clips.Find("ButtonUp"));
  EXPECT_EQ(engine::FieldCodec<AudioClipPtr>::Read(clip), engine::Value("ButtonUp"));
  engine::AudioMixerGroup* group = nullptr;
  ASSERT_TRUE(
      engine::FieldCodec<engine::AudioMixerGroup*>::Write(group, engine::Value("GunsSFX"), ctx, error));
  EXPECT_EQ(group->Path(), "Master/SFX/GunsSFX");
  EXPECT_EQ(&group->Mixer(), &mixer);

  EngineContext noEngine(nullptr);
  struct Case {
    engine::FieldContext* ctx;
    engine::Value value;
    const char* clipMessage;
    const char* groupMessage;
  };
  const Case cases[] = {
      {&ctx, engine::Value("ButtonDown"), "unknown audio clip \"ButtonDown\"",
       "unknown mixer group \"ButtonDown\""},
      {&ctx, engine::Value(3), "expects the name of an audio clip, not",
       "expects the name of a mixer group, not"},
      {&noEngine, engine::Value("ButtonUp"), "no audio library is installed", "no audio mixer is installed"},
  };
  for (const Case& c : cases) {
    // The refused writes go to a copy, so `clip` is still set after the loop and the null write
    // below has something to clear.
    AudioClipPtr keep = clip;
    EXPECT_FALSE(engine::FieldCodec<AudioClipPtr>::Write(keep, c.value, *c.ctx, error));
    EXPECT_NE(error.find(c.clipMessage), std::string::npos) << error;
    EXPECT_FALSE(engine::FieldCodec<engine::AudioMixerGroup*>::Write(group, c.value, *c.ctx, error));
    EXPECT_NE(error.find(c.groupMessage), std::string::npos) << error;
  }
  ASSERT_TRUE(engine::FieldCodec<AudioClipPtr>::Write(clip, engine::Value(), ctx, error));
  EXPECT_FALSE(clip) << "null clears the field";
}

}  // namespace
