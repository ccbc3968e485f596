// The game's mixer: its exposed levels in decibels, and what a broken mixer file reports.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "tests/audio/AudioFixture.h"

namespace {

using engine::AudioEventKind;

class Mixer : public testing_support::AudioFixture {};

TEST_F(Mixer, ExposedLevelsAreSetReadAndRecorded) {
  struct Case {
    const char* name;
    float authored;
  };
  // The authored levels come from the game's mixer file, so changing a level there means changing
  // it here.
  for (const Case c : {Case{"Music", 0}, Case{"SFX", 0}, Case{"GunsSFX", 6}}) {
    // A value that no case expects, so a GetFloat that returned true without writing would be
    // caught.
    float db = 123;
    ASSERT_TRUE(mixer.GetFloat(c.name, db)) << c.name;
    EXPECT_EQ(db, c.authored) << c.name;
    ASSERT_TRUE(mixer.SetFloat(c.name, -80)) << c.name;
    ASSERT_TRUE(mixer.GetFloat(c.name, db));
    EXPECT_EQ(db, -80);
    // By the decibel formula -80 dB would be a gain of 0.0001, so exactly 0 shows that the bottom
    // of the range is treated as silence.
    EXPECT_EQ(mixer.FindGroup(c.name)->Gain(), 0.0f) << "-80 dB is silence";
    ASSERT_TRUE(mixer.ClearFloat(c.name));
    ASSERT_TRUE(mixer.GetFloat(c.name, db));
    EXPECT_EQ(db, c.authored) << "cleared back to the file's level";
  }
  const auto& events = backend.Events();
  // Three names with one SetFloat and one ClearFloat each make six events, and reading a level
  // adds none. Index 4 is therefore the SetFloat of the third name.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[4].kind, AudioEventKind::Mixer);
  EXPECT_EQ(events[4].parameter, "GunsSFX");
  EXPECT_EQ(events[4].decibels, -80);

  // Kept within [-80, 20] dB.
  ASSERT_TRUE(mixer.SetFloat("Music", -200));
  // A level out of range is accepted and clamped, so SetFloat still returns true.
  float db = 0;
  mixer.GetFloat("Music", db);
  EXPECT_EQ(db, -80);
  ASSERT_TRUE(mixer.SetFloat("Music", 40));
  mixer.GetFloat("Music", db);
  EXPECT_EQ(db, 20);
}

TEST_F(Mixer, UnknownParametersAndNaNAreRefused) {
  engine::LogCapture log;
  // Starts the list afresh, so the check for no events at the end covers just the refused calls.
  backend.ClearEvents();
  // Names must match an exposed parameter exactly: Master is a group that is not exposed, and
  // "sfx" differs from SFX in case.
  for (const char* name : {"Master", "sfx", "Guns", ""}) {
    EXPECT_FALSE(mixer.SetFloat(name, -10)) << name;
    float untouched = 7;
    EXPECT_FALSE(mixer.GetFloat(name, untouched));
    EXPECT_EQ(untouched, 7);
  }
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "has no exposed parameter \"sfx\""));
  // NaN compares false with both limits, so clamping could not be relied on to catch it and it is
  // refused instead. The level stays at 0.
  EXPECT_FALSE(mixer.SetFloat("SFX", std::nanf("")));
  float db = 1;
  mixer.GetFloat("SFX", db);
  EXPECT_EQ(db, 0);
  EXPECT_TRUE(backend.Events().empty()) << "nothing refused reaches the backend";
}

TEST(MixerFile, FaultsNameTheEntryAndWhatIsWrong) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Entries are counted from 0 in the messages. A volume of -90 in the file is an error, whereas
  // SetFloat clamps such a level.
  const Case cases[] = {
      {R"({"groups": [{"name": "Master"}, ])", "mixer.json: "},
      {R"({"groups": []})", "mixer.json: groups: expects one or more groups"},
      {R"({"groups": [{"name": "Master"}, {"name": "SFX", "parent": "Effects"}]})",
       "groups[1].parent: \"Effects\" is not a group defined before it"},
      {R"({"groups": [{"name": "Master"}, {"name": "SFX"}]})", "every group but the first needs a parent"},
      {R"({"groups": [{"name": "Master"}, {"name": "Master", "parent": "Master"}]})", "defined twice"},
      {R"({"groups": [{"name": "Master", "volume": -90}]})",
       "groups[0].volume: must be a number of decibels within [-80, 20], not -90"},
      {R"({"groups": [{"name": "Master", "colour": 1}]})",
       "groups[0]: \"colour\" is not a key of a group (the keys are: name, parent, volume)"},
      {R"({"groups": [{"name": "Master"}], "exposed": [{"name": "SFX", "group": "Effects"}]})",
       "exposed[0].group: unknown group \"Effects\""},
      {R"({"groups": [{"name": "Master"}], "exposed": [{"name": "A", "group": "Master"},
                                                      {"name": "B", "group": "Master"}]})",
       "already exposed as \"A\""},
      {R"({"groups": [{"name": "Master"}], "exposed": [{"name": "A", "group": "Master", "property": "pitch"}]})",
       "only the \"volume\""},
  };
  for (const Case& c : cases) {
    // A new mixer for each case, so IsLoaded below tells about this text alone.
    engine::AudioMixer mixer;
    std::string error;
    EXPECT_FALSE(mixer.LoadFromText(c.json, "mixer.json", error)) << c.json;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(error.rfind("mixer.json: ", 0), 0u) << error;
    EXPECT_FALSE(mixer.IsLoaded());
  }
  engine::AudioMixer mixer;
  std::string error;
  EXPECT_FALSE(mixer.Load("/nonexistent/mixer.json", error));
  EXPECT_NE(error.find("/nonexistent/mixer.json"), std::string::npos);
}

}  // namespace
