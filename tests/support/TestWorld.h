#pragma once
// One world for the scene-level tests: the engine host (every service, the content folder as
// scene source, preferences in memory), if asked over a recording sound backend and with a
// signed-in social platform that records every report, and what every such test does with
// it: load a scene with --set overrides, step frames, look objects and components up, put a
// finger on the interface and dump the state. The game folders' worlds derive from it and
// add their own scene builders and helpers.
//
//   test_support::WorldConfig config;
//   config.recordSound = true;
//   test_support::TestWorld world(config);
//   ASSERT_TRUE(world.Load("Sandbox", {"Fan:Spinner.degreesPerSecond=0"}));
//   world.Run(2.0f);
//   EXPECT_TRUE(world.RunUntil([&] { return world.Get<Spinner>("Fan")->turns > 0; }, 5.0f));

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/host/EngineHost.h"
#include "engine/services/games/SocialPlatform.h"

namespace test_support {

// A social platform with a signed-in player, recording every report.
class RecordingSocial final : public engine::SocialPlatform {
 public:
  struct Report {
    std::string id;
    double value;
  };
  bool authenticated = true;
  std::vector<Report> scores;
  std::vector<Report> progress;

  bool LocalUserAuthenticated() const override { return authenticated; }
  void ReportScore(std::int64_t score, const std::string& id, Done done) override;
  void ReportProgress(const std::string& id, double value, Done done) override;
};

struct WorldConfig {
  std::uint64_t seed = 1;
  bool recordSound = false;    // the host plays through a recorder the test reads (Sound())
  bool recordSocial = false;   // a RecordingSocial is the active social platform (Social())
  std::string systemLanguage;  // empty: the environment's
};

class TestWorld {
 public:
  static constexpr float kStep = 1.0f / 60.0f;

  explicit TestWorld(const WorldConfig& config = {});
  ~TestWorld();
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  // Loads a scene of the content folder (or one added as text), applying the
  // 'Path:Component.field=value' assignments before its creation steps, as --set does.
  bool Load(const std::string& scene, const std::vector<std::string>& set = {});
  // Adds a scene file given as text under `scene`, then loads it.
  bool LoadText(const std::string& scene, const std::string& text, const std::vector<std::string>& set = {});

  void Frames(int count, float dt = kStep);
  void Run(float seconds);
  // Runs frames until the condition holds or the time is up; true when it held.
  bool RunUntil(const std::function<bool()>& condition, float maxSeconds);

  engine::SceneObject* Find(const std::string& path) const { return host.GetEngine().FindByPath(path); }
  // The first component of a type on the object at `path` or below it; a failure when either
  // is missing.
  template <typename T>
  T* Get(const std::string& path) const {
    engine::SceneObject* o = Find(path);
    EXPECT_NE(o, nullptr) << "no object at " << path;
    T* c = o != nullptr ? o->FindComponentDownward<T>(true) : nullptr;
    EXPECT_NE(c, nullptr) << "no component of the asked type at or below " << path;
    return c;
  }
  std::string DumpJson() const;

  // A finger on an interface object (by path): down at its centre, moved to another
  // object's centre or to a point, lifted where it is. They take effect in the next frame.
  void Press(const std::string& path, int finger = 0);
  void MoveTo(const std::string& path, int finger = 0);
  void MoveTo(engine::Vec2 point, int finger = 0);
  void Lift(int finger = 0);
  // Down, `frames` frames, up, a frame.
  void Tap(const std::string& path, int frames = 1);

  engine::Engine& GetEngine() const { return host.GetEngine(); }
  // The recorders asked for in the configuration (a failure when they were not).
  engine::HeadlessAudioBackend& Sound() const;
  RecordingSocial& Social() const;

 private:
  // Declared before the host, which holds the engine: they outlive it.
  std::unique_ptr<engine::HeadlessAudioBackend> sound_;
  std::unique_ptr<RecordingSocial> social_;

 public:
  mutable engine::EngineHost host;
};

}  // namespace test_support
