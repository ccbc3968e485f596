/*
 * Tests the local ad service by running a real engine in fixed quarter-second frames and comparing
 * what listeners were told, and in which frame, with expected lists. A fixture wires the service,
 * the engine and a recording listener together; a test initialises the service, lets enough frames
 * pass for placements to load, shows one, then runs more frames to collect the outcome. Calls into
 * the service only queue work for listeners, so a test has to run a frame before it looks for a
 * notification. The remaining tests cover parsing of the ad configuration and of the command-line
 * overrides, including the text of their errors.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/ads/LocalAdService.h"

namespace engine {
namespace {

constexpr float kFrame = 0.25f;  // exact in binary: timings land on whole frames

// Ready after 1 s, videos of 4 s, skippable after 2 s, ready again 1 s after the end.
const char* const kConfig = R"({
  "platforms": [
    {"name": "Android", "gameId": "g-android", "rewarded": "Rewarded_Android",
     "interstitial": "Interstitial_Android", "banner": "Banner_Android"},
    {"name": "IOS", "gameId": "g-ios", "rewarded": "Rewarded_iOS", "interstitial": "Interstitial_iOS",
     "banner": "Banner_iOS", "default": "Rewarded_iOS"}
  ],
  "localVideos": {"readySeconds": 1, "videoSeconds": 4, "skippableAfterSeconds": 2, "reloadSeconds": 1}
})";

AdsConfig TestConfig() {
  AdsConfig config;
  std::string error;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so do not
  // compile in a function that returns a config.
  EXPECT_TRUE(AdsConfig::Parse(kConfig, "test", config, error)) << error;
  return config;
}

// Writes down every notification with the frame it came in; checks none arrives inside a call.
class Recorder : public AdListener {
 public:
  explicit Recorder(const Engine& engine) : engine_(engine) {}
  void OnReady(const std::string& p) override { Note("ready " + p); }
  void OnDidStart(const std::string& p) override { Note("start " + p); }
  void OnDidError(const std::string& m) override { Note("error " + m); }
  void OnDidFinish(const std::string& p, AdResult r) override {
    Note("finish " + p + " " + AdResultName(r));
    // Runs after the line is noted, so a callback that removes this listener still leaves its
    // finish on record.
    if (onFinish) onFinish();
  }
  // Entry i of frames is the frame in which entry i of lines arrived. Note appends to both, so a
  // test that reads frames after a reset has to clear both lists.
  std::vector<std::string> lines;
  std::vector<std::int64_t> frames;
  std::function<void()> onFinish;
  // True while Call is running; Note fails the test if a notification arrives during that time.
  bool insideCall = false;

 private:
  void Note(std::string line) {
    EXPECT_FALSE(insideCall) << line << " was delivered inside a call";
    lines.push_back(std::move(line));
    frames.push_back(engine_.GetTime().frameCount);
  }
  const Engine& engine_;
};

// Member order matters here: recorder keeps a reference to engine, so engine is declared first.
// The engine is given a pointer to ads, and since members are destroyed in reverse order, ads
// outlives it.
struct Installed {
  explicit Installed(AdScript script = {}) : ads(TestConfig(), std::move(script)), recorder(engine) {
    // Registered twice for two purposes: as the service that is looked up by type, and as a system
    // so that the engine's frames drive its timers.
    engine.SetService<AdService>(&ads);
    engine.AddSystem(&ads);
    ads.AddListener(recorder);
  }
  // Advances n * 0.25 s of unscaled time, so four frames make one second.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  // Wraps a call into the service so that the recorder can prove notifications wait for a later
  // frame instead of running in the caller's stack.
  void Call(const std::function<void()>& call) {
    recorder.insideCall = true;
    call();
    recorder.insideCall = false;
  }
  LocalAdService ads;
  Engine engine;
  Recorder recorder;
};

TEST(LocalAds, NotificationsComeInOrderForEachResultAndTheGamesPauseDoesNotStopThem) {
  struct Case {
    AdScript::Outcome outcome;
    std::vector<std::string> afterShow;
    std::int64_t finishFrame;
  };
  // finishFrame counts from engine start, with Show called after frame 4. A finished video lasts 4
  // s, or 16 frames, and ends in frame 20; a skipped or failed one ends at the 2 s mark, 8 frames
  // later, in frame 12.
  const std::vector<Case> cases = {
      {AdScript::Outcome::Finished, {"start Rewarded_Android", "finish Rewarded_Android Finished"}, 20},
      {AdScript::Outcome::Skipped, {"start Rewarded_Android", "finish Rewarded_Android Skipped"}, 12},
      {AdScript::Outcome::Failed,
       {"start Rewarded_Android", "error ads: the test video failed to play",
        "finish Rewarded_Android Failed"},
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AdResultName(c.outcome == AdScript::Outcome::Finished  ? AdResult::Finished
                              : c.outcome == AdScript::Outcome::Skipped ? AdResult::Skipped
                                                                        : AdResult::Failed));
    AdScript script;
    script.outcome = c.outcome;
    // A fresh fixture per case restarts the frame count at zero, which the absolute frame numbers
    // below rely on.
    Installed s(script);
    s.engine.SetTimeScale(0);  // the player died: the game is paused, the ads are not
    s.Call([&] { s.ads.Initialize("g-android", true); });
    s.Frames(3);
    EXPECT_FALSE(s.ads.IsReady("Rewarded_Android"));
    s.Frames(1);  // frame 4: one second of unscaled time
    EXPECT_EQ(s.recorder.lines,
              (std::vector<std::string>{"ready Rewarded_Android", "ready Interstitial_Android",
                                        "ready Banner_Android"}));
    EXPECT_EQ(s.recorder.frames.front(), 4);
    EXPECT_TRUE(s.ads.IsReady("Rewarded_Android"));
    EXPECT_FALSE(s.ads.IsReady("Rewarded_iOS")) << "the other platform's placements are not served";

    // Both lists are emptied, so that frames.front() below belongs to the start of the video and
    // not to the first ready.
    s.recorder.lines.clear();
    s.recorder.frames.clear();
    s.Call([&] { s.ads.Show("Rewarded_Android"); });
    EXPECT_FALSE(s.ads.IsReady("Rewarded_Android")) << "a shown placement is used up";
    ASSERT_NE(s.ads.NowPlaying(), nullptr);
    // Four frames have already run, so this stops exactly on the finish frame: 16 more for a
    // finished video, 8 for the others.
    s.Frames(static_cast<int>(c.finishFrame) - 4);
    EXPECT_EQ(s.recorder.lines, c.afterShow);
    EXPECT_EQ(s.recorder.frames.front(), 5) << "the start comes with the next frame";
    EXPECT_EQ(s.recorder.frames.back(), c.finishFrame);
    EXPECT_EQ(s.ads.NowPlaying(), nullptr);

    // The placement loads again a second after the end.
    s.recorder.lines.clear();
    // Three frames are 0.75 s, just short of the 1 s reload; the next frame completes it.
    s.Frames(3);
    EXPECT_TRUE(s.recorder.lines.empty());
    s.Frames(1);
    EXPECT_EQ(s.recorder.lines, (std::vector<std::string>{"ready Rewarded_Android"}));
  }
}

TEST(LocalAds, AShowThatCannotPlayReportsTheErrorThenFailed) {
  struct Case {
    const char* name;
    std::function<void(Installed&)> arrange;
    const char* placement;
    const char* error;
  };
  // Each arrange step brings the service into a state where Show must refuse. The order of the two
  // resulting lines is part of the contract: the error with its reason first, then a finish with
  // Failed, so a caller waiting for a finish still gets one.
  const std::vector<Case> cases = {
      {"not initialised", [](Installed&) {}, "Rewarded_Android", "error ads: not initialised"},
      {"not ready yet", [](Installed& s) { s.ads.Initialize("g-android", true); }, "Rewarded_Android",
       "error ads: placement \"Rewarded_Android\" is not ready"},
      {"unknown placement",
       [](Installed& s) {
         s.ads.Initialize("g-android", true);
         s.Frames(4);
       },
       "Rewarded_iOS", "error ads: no placement \"Rewarded_iOS\" for Android"},
      {"forced error",
       [](Installed& s) {
         AdScript script;
         script.showError = "no fill";
         // The fixture is already built when arrange runs, so the script is replaced through the
         // setter instead of the constructor.
         s.ads.SetScript(script);
         s.ads.Initialize("g-android", true);
         s.Frames(4);
       },
       "Rewarded_Android", "error no fill"},
      {"already playing",
       [](Installed& s) {
         s.ads.Initialize("g-android", true);
         s.Frames(4);
         s.ads.Show("Interstitial_Android");
         // Lets the interstitial's start be delivered now, so that the clear before the tested
         // Show removes it.
         s.Frames(1);
       },
       "Rewarded_Android", "error ads: a video is already showing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Installed s;
    c.arrange(s);
    // Read before Show, since the check at the end compares against it. It is true for the forced
    // error and for the video already playing, and false in the other cases.
    bool wasReady = s.ads.IsReady(c.placement);
    s.recorder.lines.clear();
    s.Call([&] { s.ads.Show(c.placement); });
    // One frame is enough to deliver both lines, and too short for the case still loading: 0.25 s
    // of the 1 s it needs.
    s.Frames(1);
    EXPECT_EQ(s.recorder.lines,
              (std::vector<std::string>{c.error, std::string("finish ") + c.placement + " Failed"}));
    EXPECT_EQ(s.ads.IsReady(c.placement), wasReady) << "a show that did not play uses nothing up";
  }
}

TEST(LocalAds, ReadyCanBeForcedNeverToComeOrScriptedLater) {
  AdScript never;
  // The lambda gives the parser a local error string while keeping the whole step one expression
  // that ASSERT_TRUE can check.
  ASSERT_TRUE([&] {
    std::string error;
    return ParseAdReadyDelay("never", never, error);
  }());
  Installed s(never);
  s.ads.Initialize("g-android", true);
  // 400 frames are 100 s, far beyond the configured 1 s, so the script's delay must have replaced
  // the configured one.
  s.Frames(400);
  EXPECT_TRUE(s.recorder.lines.empty());
  EXPECT_FALSE(s.ads.IsReady());

  AdScript later;
  // Overrides the configured 1 s: 3 s are 12 frames, so the placement is still loading after 11
  // and ready in the twelfth.
  later.readySeconds = 3;
  Installed t(later);
  t.ads.Initialize("g-ios", true);
  t.Frames(11);
  EXPECT_FALSE(t.ads.IsReady());
  t.Frames(1);
  EXPECT_TRUE(t.ads.IsReady()) << "the configured default placement of iOS";
  EXPECT_EQ(t.recorder.frames.front(), 12);
}

TEST(LocalAds, TheWindowsSkipControlWorksOnlyOnceSkippable) {
  Installed s;
  s.ads.Initialize("g-android", true);
  s.Frames(4);
  s.ads.Show("Rewarded_Android");
  // The boundary is inclusive: 7 frames are 1.75 s, leaving 4 - 1.75 = 2.25 s, and the eighth
  // reaches exactly 2 s, where skipping is allowed.
  s.Frames(7);  // 1.75 s of video
  EXPECT_FALSE(s.ads.CanSkip());
  EXPECT_FALSE(s.ads.Skip());
  EXPECT_FLOAT_EQ(s.ads.NowPlaying()->Remaining(), 2.25f);
  s.Frames(1);
  ASSERT_TRUE(s.ads.CanSkip());
  s.recorder.lines.clear();
  // Skip answers at once whether it took effect, but the finish still comes with the next frame,
  // like other notifications.
  s.Call([&] { EXPECT_TRUE(s.ads.Skip()); });
  s.Frames(1);
  EXPECT_EQ(s.recorder.lines, (std::vector<std::string>{"finish Rewarded_Android Skipped"}));
}

TEST(LocalAds, ListenersHearOnlyWhileRegistered) {
  Installed s;
  s.ads.Initialize("g-android", true);
  s.Frames(4);

  // Added once placements are ready: hears OnReady for each of them, and only itself.
  Recorder late(s.engine);
  // Emptied so that the check below shows that the existing listener is not told again about
  // placements it already knows.
  s.recorder.lines.clear();
  s.ads.AddListener(late);
  s.ads.AddListener(late);  // twice is once
  s.Frames(1);
  EXPECT_EQ(late.lines, (std::vector<std::string>{"ready Rewarded_Android", "ready Interstitial_Android",
                                                  "ready Banner_Android"}));
  EXPECT_TRUE(s.recorder.lines.empty());

  // A listener that removes itself and another one on finishing: the other hears nothing more.
  Recorder third(s.engine);
  s.ads.AddListener(third);
  // Delivers the ready notifications owed to third before its list is cleared below.
  s.Frames(1);
  // The recorder was added first, by the fixture, so it is told of the finish before the others.
  // Removing third at that moment must take effect within the same round: late still gets the
  // finish, third ends with the start.
  s.recorder.onFinish = [&] {
    s.ads.RemoveListener(s.recorder);
    s.ads.RemoveListener(third);
  };
  late.lines.clear();
  third.lines.clear();
  s.ads.Show("Interstitial_Android");
  // The 4 s video takes 16 frames; the seventeenth is spare.
  s.Frames(17);
  EXPECT_EQ(s.recorder.lines.back(), "finish Interstitial_Android Finished");
  EXPECT_EQ(late.lines,
            (std::vector<std::string>{"start Interstitial_Android", "finish Interstitial_Android Finished"}));
  EXPECT_EQ(third.lines, (std::vector<std::string>{"start Interstitial_Android"}));
  size_t heard = s.recorder.lines.size();
  // Covers the 1 s reload. late hears the ready, while the removed recorder's count stays as it
  // was.
  s.Frames(8);
  EXPECT_EQ(s.recorder.lines.size(), heard);
  EXPECT_EQ(late.lines.back(), "ready Interstitial_Android");
}

TEST(LocalAds, InitialisationNeedsAConfiguredGameIdAndHappensOnce) {
  LogCapture log;
  Installed s;
  // An unknown id leaves the service uninitialised, so a later call with a configured id still
  // succeeds.
  s.ads.Initialize("someone-else", true);
  EXPECT_FALSE(s.ads.IsInitialized());
  EXPECT_EQ(log.Count(LogLevel::Error, "no configured platform has this game id"), 1);
  s.ads.Initialize("g-ios", false);
  ASSERT_TRUE(s.ads.IsInitialized());
  s.ads.Initialize("g-ios", false);  // each ad scene initialises again: nothing changes
  // The first successful call decides the platform. Another id is ignored with a warning, while
  // repeating the same id adds none, hence a single warning for the two calls.
  s.ads.Initialize("g-android", true);
  EXPECT_EQ(s.ads.InitializedPlatform()->name, "IOS");
  EXPECT_EQ(log.Count(LogLevel::Warning, "already initialised for IOS"), 1);
  s.Frames(4);
  EXPECT_EQ(s.recorder.lines.front(), "error ads: no configured platform has this game id");
  EXPECT_EQ(s.recorder.lines.size(), 4u) << "the error, then one ready per iOS placement";
}

// The expected errors are fragments searched for in the message, so rows may leave out the file
// name or the end of the text.
TEST(AdsConfig, BadFilesAndFlagsSayWhatAndWhere) {
  struct Case {
    const char* json;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"{", "ads.json: parse error"},
      {R"({"platforms": []})", "ads.json: platforms: expects a list"},
      {R"({"platforms": [{"name": "Android", "rewarded": "R"}]})",
       "ads.json: platforms[0].gameId: is missing"},
      {R"({"platforms": [{"name": "Android", "gameId": "g", "rewarded": 3}]})",
       "platforms[0].rewarded: expects a non-empty string"},
      {R"({"platforms": [{"name": "Android", "gameId": "g"}]})", "platforms[0]: names no placement"},
      {R"({"platforms": [{"name": "A", "gameId": "g", "rewarded": "R", "default": "X"}]})",
       "platforms[0].default: names \"X\""},
      {R"({"platforms": [{"name": "A", "gameId": "g", "rewarded": "R"}, {"name": "A", "gameId": "h", "rewarded": "S"}]})",
       "platforms[1]: platform \"A\" is listed twice"},
      {R"({"platforms": [{"name": "A", "gameId": "g", "rewarded": "R", "colour": "red"}]})",
       "platforms[0]: \"colour\" is not a key of a platform (the keys are: name, gameId"},
      {R"({"platforms": [{"name": "A", "gameId": "g", "rewarded": "R"}], "localVideos": {"videoSeconds": -1}})",
       "localVideos.videoSeconds: expects seconds from 0 to 3600, not -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    AdsConfig config;
    std::string error;
    EXPECT_FALSE(AdsConfig::Parse(c.json, "ads.json", config, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  AdsConfig config;
  EXPECT_FALSE(AdsConfig::Load("/nonexistent/ads.json", config, error));
  EXPECT_EQ(error, "/nonexistent/ads.json: cannot be read");

  // Shared by all the flag rows on purpose: a rejected value must leave what an earlier row set.
  // For example \"-1\" and \"soon\" follow \"2.5\", and readySeconds must still be 2.5 at the end.
  AdScript script;
  struct Flag {
    bool (*parse)(std::string_view, AdScript&, std::string&);
    const char* text;
    const char* error;  // "" when accepted
  };
  const std::vector<Flag> flags = {
      {ParseAdReadyDelay, "2.5", ""},
      {ParseAdReadyDelay, "-1", "--ad-ready-delay: \"-1\""},
      {ParseAdReadyDelay, "soon", "--ad-ready-delay: \"soon\""},
      {ParseAdResult, "skipped", ""},
      {ParseAdResult, "Finished", "--ad-result: \"Finished\" is not one of"},
      {ParseAdError, "no fill", ""},
      {ParseAdError, "", "--ad-error: needs"},
  };
  for (const Flag& f : flags) {
    SCOPED_TRACE(f.text);
    error.clear();
    // An empty expected error means the parser must return true; the search below then matches
    // trivially, as an empty string is found at position 0.
    EXPECT_EQ(f.parse(f.text, script, error), *f.error == '\0');
    EXPECT_NE(error.find(f.error), std::string::npos) << error;
  }
  EXPECT_EQ(script.readySeconds, 2.5f);
  EXPECT_EQ(script.outcome, AdScript::Outcome::Skipped);
  EXPECT_EQ(script.showError, "no fill");

  // Starts again from a valid configuration, since the one above was only used for a load that
  // fails.
  config = TestConfig();
  EXPECT_TRUE(ParseAdGameId("IOS=real-ios-id", config, error)) << error;
  EXPECT_EQ(config.FindPlatform("IOS")->gameId, "real-ios-id");
  EXPECT_FALSE(ParseAdGameId("Windows=x", config, error));
  EXPECT_NE(error.find("no platform \"Windows\" in the ad configuration (it has Android, IOS)"),
            std::string::npos);
  // Refused because the override above already gave this id to IOS, and Initialize picks the
  // platform by its game id, so two platforms cannot share one. The next line lacks the equals
  // sign between platform and id.
  EXPECT_FALSE(ParseAdGameId("Android=real-ios-id", config, error));
  EXPECT_FALSE(ParseAdGameId("Android", config, error));
}

TEST(AdsConfig, TheShippedFileNamesThePlacementsOfBothPlatforms) {
  AdsConfig config;
  std::string error;
  ASSERT_TRUE(AdsConfig::Load(std::string(BACKLINE_CONTENT_DIR) + "/services/ads.json", config, error))
      << error;
  struct Row {
    const char* platform;
    const char* rewarded;
    const char* interstitial;
    const char* banner;
  };
  for (const Row& r : {Row{"Android", "Rewarded_Android", "Interstitial_Android", "Banner_Android"},
                       Row{"IOS", "Rewarded_iOS", "Interstitial_iOS", "Banner_iOS"}}) {
    const AdPlatform* p = config.FindPlatform(r.platform);
    // ASSERT, because the checks below dereference p.
    ASSERT_NE(p, nullptr) << r.platform;
    EXPECT_EQ(p->rewarded, r.rewarded);
    EXPECT_EQ(p->interstitial, r.interstitial);
    EXPECT_EQ(p->banner, r.banner);
    // Only presence is checked, so the shipped ids can change without touching this test, unlike
    // the placement names.
    EXPECT_FALSE(p->gameId.empty());
  }
}

}  // namespace
}  // namespace engine
