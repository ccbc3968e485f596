/*
 * Builds a test world around an engine host and drives it in fixed steps. The constructor opens
 * the host with the optional recorders, Load or LoadText brings in a scene, and the frame methods
 * advance it. Finger methods only queue input, so a frame has to follow before it shows.
 */
#include "tests/support/TestWorld.h"

#include <cmath>

#include "engine/input/TouchInput.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/Dump.h"
#include "engine/ui/Canvas.h"

namespace test_support {

// Calls done before returning, so a caller sees success at once, without a frame in between.
void RecordingSocial::ReportScore(std::int64_t score, const std::string& id, Done done) {
  scores.push_back({id, static_cast<double>(score)});
  if (done) done(true);
}

void RecordingSocial::ReportProgress(const std::string& id, double value, Done done) {
  progress.push_back({id, value});
  if (done) done(true);
}

namespace {

engine::HostConfig HostFor(const WorldConfig& config, engine::AudioBackend* sound) {
  engine::HostConfig host;
  host.seed = config.seed;
  host.audioBackend = sound;
  // Naming a language also turns off reading it from the environment, so the test does not depend
  // on the machine it runs on.
  if (!config.systemLanguage.empty()) {
    host.systemLanguage = config.systemLanguage;
    host.readLanguageEnvironment = false;
  }
  return host;
}

}  // namespace

TestWorld::TestWorld(const WorldConfig& config)
    : sound_(config.recordSound ? std::make_unique<engine::HeadlessAudioBackend>() : nullptr),
      social_(config.recordSocial ? std::make_unique<RecordingSocial>() : nullptr),
      host(HostFor(config, sound_.get())) {
  std::string error;
  EXPECT_TRUE(host.Open(error)) << error;
  // Done after Open, since the social service is fetched from the host's engine.
  if (social_ != nullptr) host.GetEngine().Service<engine::Social>()->SetActive(social_.get());
}

TestWorld::~TestWorld() = default;

bool TestWorld::Load(const std::string& scene, const std::vector<std::string>& set) {
  std::string error;
  // The overrides are applied by this callback while the scene is loading; an error in one is
  // reported through the same string.
  const bool loaded = host.LoadScene(scene, &error, [&](engine::Scene& built, std::string& err) {
    return engine::ApplyFieldOverrides(host.GetEngine(), built, host.Content(), set, err);
  });
  EXPECT_TRUE(loaded) << error;
  return loaded;
}

bool TestWorld::LoadText(const std::string& scene, const std::string& text,
                         const std::vector<std::string>& set) {
  host.Content().AddSceneText(scene, text);
  return Load(scene, set);
}

void TestWorld::Frames(int count, float dt) {
  host.Step(count, dt);
}

void TestWorld::Run(float seconds) {
  // Rounds to whole frames, so that 2 seconds give 120 even if the float division lands just
  // below.
  Frames(static_cast<int>(std::lround(seconds / kStep)));
}

// Checks before each frame and once more after the last, so a condition that already holds costs
// no frame and one met by the final frame still counts.
bool TestWorld::RunUntil(const std::function<bool()>& condition, float maxSeconds) {
  const long frames = std::lround(maxSeconds / kStep);
  for (long i = 0; i < frames; ++i) {
    if (condition()) return true;
    Frames(1);
  }
  return condition();
}

std::string TestWorld::DumpJson() const {
  return engine::ToJson(engine::DumpState(host.GetEngine()));
}

void TestWorld::Press(const std::string& path, int finger) {
  if (auto* rect = Get<engine::UiRect>(path)) host.Touch().PushDown(finger, rect->WorldCenter());
}

void TestWorld::MoveTo(const std::string& path, int finger) {
  if (auto* rect = Get<engine::UiRect>(path)) MoveTo(rect->WorldCenter(), finger);
}

void TestWorld::MoveTo(engine::Vec2 point, int finger) {
  host.Touch().PushMove(finger, point);
}

void TestWorld::Lift(int finger) {
  const engine::Touch* touch = host.Touch().FindTouch(finger);
  // A finger with no known touch is lifted at the origin.
  host.Touch().PushUp(finger, touch != nullptr ? touch->position : engine::Vec2(0, 0));
}

void TestWorld::Tap(const std::string& path, int frames) {
  Press(path);
  Frames(frames);
  Lift();
  // Lets the release take effect before the caller looks at the result.
  Frames(1);
}

engine::HeadlessAudioBackend& TestWorld::Sound() const {
  EXPECT_NE(sound_, nullptr) << "the world was made without a recording sound backend";
  return *sound_;
}

RecordingSocial& TestWorld::Social() const {
  EXPECT_NE(social_, nullptr) << "the world was made without a recording social platform";
  return *social_;
}

}  // namespace test_support
