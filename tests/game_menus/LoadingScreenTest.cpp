// The loading screen on a small loading scene built as text: a slider, a label and the
// LoadingScreen, over a bare engine whose localization service the test starts when it wants.
// The main menu is a text scene of many objects (so its load takes frames), or missing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/l10n/Localization.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/menus/LoadingScreen.h"

namespace {

constexpr float kStep = 1.0f / 60;

constexpr const char* kLoadingScene = R"({
  "name": "Loading",
  "objects": [
    {"name": "Canvas", "children": [
      {"name": "Bar", "components": [{"type": "UiRect"}, {"type": "Slider", "fields": {"value": 0.25}}]},
      {"name": "Label", "components": [{"type": "UiRect"}, {"type": "Text", "fields": {"text": "Please wait"}}]}]},
    {"name": "Loader", "components": [
      {"type": "LoadingScreen", "fields": {"progressBar": "Canvas/Bar", "loadingTxt": "Canvas/Label"}}]}
  ]
})";

std::string MainMenu(int entries) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < entries; ++i)
    text += R"({"name": "Prop )" + std::to_string(i) + R"(", "children": [{"name": "Part"}]},)";
  return text + R"({"name": "Menu"}]})";
}

class Loading : public ::testing::Test {
 protected:
  // `withMenu`: whether "MainMenuScene" is among the scenes. `localizationRuns`: whether the
  // localization service takes part in the frame (without it its initialisation never ends).
  void Open(bool withMenu, bool localizationRuns = true) {
    engine.SetSceneSource(&library);
    engine.SetService<engine::Localization>(&l10n);
    if (localizationRuns) engine.AddSystem(&l10n);
    if (withMenu) library.AddSceneText("MainMenuScene", MainMenu(300));
    library.AddSceneText("Loading", kLoadingScene);
    std::string error;
    ASSERT_TRUE(engine.LoadScene("Loading", &error)) << error;
    screen = engine.FindByPath("Loader")->FindComponent<game::LoadingScreen>();
    bar = engine.FindByPath("Canvas/Bar")->FindComponent<engine::Slider>();
    label = engine.FindByPath("Canvas/Label")->FindComponent<engine::Text>();
    ASSERT_NE(screen, nullptr);
  }
  void RunFor(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5f); i < n; ++i) engine.Frame(kStep);
  }
  std::string SceneName() const { return engine.ActiveScene()->Name(); }

  // Made before the engine, so they outlive its objects.
  engine::LogCapture log;
  engine::Localization l10n{
      engine::LocalizationConfig{std::string(BACKLINE_CONTENT_DIR) + "/l10n", "en", false}};
  engine::ContentLibrary library;
  engine::Engine engine;
  game::LoadingScreen* screen = nullptr;
  engine::Slider* bar = nullptr;
  engine::Text* label = nullptr;
};

TEST_F(Loading, CreationBuildsTheDots) {
  Open(true, false);
  EXPECT_EQ(screen->dots, (std::array<std::string, 4>{"", ".", "..", "..."}));
  EXPECT_EQ(screen->dotsIdx, 0);
}

TEST_F(Loading, NothingHappensUntilTheLocalizationIsReady) {
  Open(true, false);
  RunFor(3.0f);
  EXPECT_EQ(screen->LoadOperation(), nullptr) << "no load begun";
  EXPECT_FLOAT_EQ(bar->value, 0.25f);
  EXPECT_EQ(label->text, "Please wait");
  EXPECT_EQ(SceneName(), "Loading");

  engine.AddSystem(&l10n);  // its initialisation completes in the next frame
  engine.Frame(kStep);
  ASSERT_TRUE(l10n.IsReady());
  ASSERT_NE(screen->LoadOperation(), nullptr) << "the load begins in the frame the localization is ready";
  EXPECT_FLOAT_EQ(bar->value, 0.0f) << "the bar shows the new load at once";
}

TEST_F(Loading, TheBarFollowsTheLoadUntilTheMainMenuReplacesTheLoadingScene) {
  Open(true);
  engine.Frame(kStep);
  const auto op = screen->LoadOperation();  // kept: the screen goes with its scene
  ASSERT_NE(op, nullptr);
  std::vector<float> shown;
  while (SceneName() == "Loading") {
    ASSERT_FALSE(op->isDone);
    EXPECT_FLOAT_EQ(bar->value, op->progress) << "frame " << shown.size();
    EXPECT_EQ(label->text, "Please wait") << "a load shorter than 0.75 s leaves the label alone";
    shown.push_back(bar->value);
    engine.Frame(kStep);
    ASSERT_LT(shown.size(), 60u);
  }
  EXPECT_TRUE(op->isDone);
  EXPECT_FALSE(op->failed);
  EXPECT_EQ(SceneName(), "MainMenuScene");
  EXPECT_NE(engine.FindByPath("Menu"), nullptr);
  EXPECT_EQ(engine.FindByPath("Loader"), nullptr);
  ASSERT_GE(shown.size(), 4u) << "a bar that moves over several frames";
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]) << "frame " << i;
  EXPECT_GT(shown.back(), 0.5f);
  EXPECT_LT(shown.back(), 1.0f);
  engine.Frame(kStep);  // nothing of the loading screen runs on
  EXPECT_EQ(SceneName(), "MainMenuScene");
}

TEST_F(Loading, WithNoMainMenuTheLoadingSceneStaysAndItsLabelCountsDots) {
  Open(false);
  engine.Frame(kStep);  // the localization is ready, the load is asked for and refused
  ASSERT_NE(screen->LoadOperation(), nullptr);
  EXPECT_TRUE(screen->LoadOperation()->failed);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "unknown scene \"MainMenuScene\""));
  EXPECT_FLOAT_EQ(bar->value, 0.25f) << "a refused load leaves the bar";

  // Seconds after the load was asked for, halfway between two changes, and the label then.
  struct Sample {
    float at;
    const char* text;
    int dotsIdx;
  };
  const Sample samples[] = {{0.375f, "Please wait", 0}, {1.125f, "Loading.", 1}, {1.875f, "Loading..", 2},
                            {2.625f, "Loading...", 3},  {3.375f, "Loading", 0},  {4.125f, "Loading.", 1}};
  float now = 0;
  for (const Sample& s : samples) {
    RunFor(s.at - now);
    now = s.at;
    EXPECT_EQ(label->text, s.text) << "at " << s.at << " s";
    EXPECT_EQ(screen->dotsIdx, s.dotsIdx) << "at " << s.at << " s";
    EXPECT_EQ(SceneName(), "Loading");
  }
  engine.SetTimeScale(0);  // scaled seconds: a paused clock holds the label
  RunFor(2.0f);
  EXPECT_EQ(label->text, "Loading.");
  engine.SetTimeScale(1);
  RunFor(0.75f);
  EXPECT_EQ(label->text, "Loading..");
}

}  // namespace
