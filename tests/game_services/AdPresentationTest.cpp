// The ad service's presentation hook: a presenter hears a test video start and end, and
// who ends a video: the player through Close() while a presenter shows it and no outcome is
// scripted, else the service itself.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/services/ads/LocalAdService.h"

namespace {

using engine::AdResult;

// The service's side: a presenter hears a video start and end; without one, or with a
// scripted outcome, videos end by themselves.
class Presenter : public engine::AdPresenter {
 public:
  std::vector<std::string> lines;
  void OnVideoShown(const engine::AdVideo& video) override { lines.push_back("shown " + video.placement); }
  void OnVideoEnded(const std::string& placement, AdResult result) override {
    lines.push_back("ended " + placement + " " + engine::AdResultName(result));
  }
};

TEST(AdPresentation, WhoEndsTheVideo) {
  struct Case {
    const char* name;
    bool presenter;
    std::optional<engine::AdScript::Outcome> outcome;
    bool waits;  // still on screen after its length
  };
  const std::vector<Case> cases = {
      {"presenter, not scripted", true, std::nullopt, true},
      {"no presenter", false, std::nullopt, false},
      {"presenter, scripted finished", true, engine::AdScript::Outcome::Finished, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::AdsConfig config;
    config.platforms.push_back({"Android", "g", "R", "I", "B", "I"});
    config.local = {0.5f, 2.0f, 1.0f, 1.0f};
    engine::AdScript script;
    script.outcome = c.outcome;
    engine::LocalAdService ads(config, script);
    engine::Engine engine;
    engine.SetService<engine::AdService>(&ads);
    engine.AddSystem(&ads);
    Presenter presenter;
    if (c.presenter) ads.AttachPresenter(presenter);
    ads.Initialize("g", true);
    for (int i = 0; i < 3; ++i) engine.Frame(0.25f);
    ASSERT_TRUE(ads.IsReady("R"));
    EXPECT_FALSE(ads.Close()) << "nothing to close";
    ads.Show("R");
    for (int i = 0; i < 10; ++i) engine.Frame(0.25f);  // 2.5 s
    EXPECT_EQ(ads.NowPlaying() != nullptr, c.waits);
    if (c.waits) {
      EXPECT_EQ(ads.NowPlaying()->Remaining(), 0.0f);
      EXPECT_TRUE(ads.Close());
      engine.Frame(0.25f);
      EXPECT_EQ(ads.NowPlaying(), nullptr);
    }
    if (c.presenter) {
      EXPECT_EQ(presenter.lines, (std::vector<std::string>{"shown R", "ended R Finished"}));
    }
    ads.DetachPresenter(presenter);
  }
}

TEST(AdPresentation, CloseBeforeTheVideoMayBeSkippedDoesNothing) {
  engine::AdsConfig config;
  config.platforms.push_back({"Android", "g", "R", "I", "B", "I"});
  config.local = {0.5f, 2.0f, 1.0f, 1.0f};
  engine::LocalAdService ads(config);
  engine::Engine engine;
  engine.SetService<engine::AdService>(&ads);
  engine.AddSystem(&ads);
  Presenter presenter;
  ads.AttachPresenter(presenter);
  ads.Initialize("g", true);
  for (int i = 0; i < 3; ++i) engine.Frame(0.25f);
  ads.Show("R");
  engine.Frame(0.25f);
  EXPECT_FALSE(ads.Close());
  for (int i = 0; i < 3; ++i) engine.Frame(0.25f);  // 1 s: skippable
  EXPECT_TRUE(ads.Close());
  engine.Frame(0.25f);
  EXPECT_EQ(presenter.lines, (std::vector<std::string>{"shown R", "ended R Skipped"}));
  ads.DetachPresenter(presenter);
}

}  // namespace
