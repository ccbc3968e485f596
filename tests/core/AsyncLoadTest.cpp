// Scene loads in the background: progress that follows the work, the swap at the end, and the
// loads that cannot happen or are overtaken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/ContentLibrary.h"
#include "tests/core/Recorder.h"

using testing_support::Journal;

namespace {

// Loads generated scenes in the background while a small scene keeps running, and compares the
// returned operation, the engine's active scene and a journal of component steps. SetUp registers
// the crate template and loads Old, whose Recorder writes a line each frame. Tests then add a
// scene, call LoadSceneAsync and step frames until the operation is done. All Recorders write to
// one shared journal, so their labels tell the old scene's lines from the new one's.
constexpr float kStep = 1.0f / 60;

// `count` root entries: each a crate with a lid below it, every tenth a "crate" template
// instance, and a Recorder on the last so its creation shows when the scene comes to life.
std::string ManyObjects(int count, const std::string& label) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ",";
    if (i % 10 == 0)
      text += R"({"template": "crate", "name": "Crate )" + std::to_string(i) + R"("})";
    else
      text += R"({"name": "Crate )" + std::to_string(i) + R"(", "children": [{"name": "Lid"}]})";
  }
  // Last is an extra entry with no lid, so a count of 400 makes 401 root entries and 801 objects.
  text += R"(, {"name": "Last", "components": [{"type": "Recorder", "fields": {"label": ")" + label +
          R"("}}]}]})";
  return text;
}

class AsyncLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The journal outlives each fixture, so lines from an earlier test have to go before this one
    // begins.
    Journal().clear();
    engine.SetSceneSource(&library);
    std::string error;
    ASSERT_TRUE(library.AddTemplate("crate", R"({"name": "Crate", "children": [{"name": "Lid"}]})", error))
        << error;
    library.AddSceneText("Old", R"({"objects": [{"name": "Keeper", "components": [
      {"type": "Recorder", "fields": {"label": "old", "recordFrames": true}}]}]})");
    ASSERT_TRUE(engine.LoadScene("Old", &error)) << error;
    // Drops what loading Old wrote, so that OldFrames counts from this point.
    Journal().clear();
  }
  int OldFrames() const {
    int n = 0;
    for (const auto& line : Journal()) n += line == "old:frame" ? 1 : 0;
    return n;
  }

  engine::LogCapture log;
  // Declared before the engine and so destroyed after it, because the engine is given a pointer to
  // the library.
  engine::ContentLibrary library;
  engine::Engine engine;
};

TEST_F(AsyncLoad, ProgressFollowsTheBuiltEntriesAndTheSceneChangesOnlyWhenDone) {
  const int entries = 400;  // 800 objects: many frames at the per-frame budget
  library.AddSceneText("Big", ManyObjects(entries, "new"));
  auto op = engine.LoadSceneAsync("Big");
  // Asking for the load builds nothing yet; the work happens inside the frames that follow.
  EXPECT_FLOAT_EQ(op->progress, 0.0f);
  std::vector<float> progress;
  while (!op->isDone) {
    // These checks run before each frame of the load, so they cover every unfinished state that a
    // caller could see between frames.
    ASSERT_EQ(engine.ActiveScene()->Name(), "Old");
    EXPECT_EQ(engine.FindByPath("Last"), nullptr) << "the new scene's objects appear with the swap";
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "new:create"), 0);
    engine.Frame(kStep);
    progress.push_back(op->progress);
    // Ends the test if the load never finishes, where the loop would otherwise run forever.
    ASSERT_LT(progress.size(), 100u);
  }
  EXPECT_FALSE(op->failed);
  EXPECT_EQ(engine.ActiveScene()->Name(), "Big");
  EXPECT_NE(engine.FindByPath("Crate 10/Lid"), nullptr) << "template instances are built";
  EXPECT_NE(engine.FindByPath("Crate 399/Lid"), nullptr);
  // The new Recorder is not set to record frames, so its start is the last line, written after the
  // old scene's destroy.
  EXPECT_EQ(Journal().back(), "new:start");
  // Each frame but the last builds about the budget's worth of objects (two an entry).
  const size_t budgetFrames = (2 * (entries + 1) + engine::Engine::kAsyncLoadObjectsPerFrame - 1) /
                              engine::Engine::kAsyncLoadObjectsPerFrame;
  // budgetFrames is the object count over the per-frame budget, rounded up. With a budget of 50,
  // for example, (802 + 49) / 50 gives 17, and 17 to 19 frames would pass; the slack leaves room
  // for finishing and swapping.
  EXPECT_GE(progress.size(), budgetFrames);
  EXPECT_LE(progress.size(), budgetFrames + 2);
  // Progress must rise strictly, so no frame of the load may pass without visible work.
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]) << "frame " << i;
  EXPECT_GT(progress.front(), 0.0f);
  EXPECT_LT(progress[progress.size() - 2], 1.0f) << "the swap is a unit of its own";
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  // The old scene ran every frame of the load but the last, which unloaded it.
  EXPECT_EQ(OldFrames(), static_cast<int>(progress.size()) - 1);
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "old:destroy"), Journal().end());
}

TEST_F(AsyncLoad, AnOperationIsDoneForARoutineWaitingOnItOnlyAfterTheSwap) {
  library.AddSceneText("Big", ManyObjects(200, "new"));
  auto op = engine.LoadSceneAsync("Big");
  std::shared_ptr<engine::AsyncOperation> plain = op;  // what routines wait for
  int frames = 0;
  while (!plain->isDone && frames < 100) {
    engine.Frame(kStep);
    ++frames;
  }
  // Shows that the load really spread over several frames, so that waiting on the operation meant
  // something.
  EXPECT_GT(frames, 2);
  EXPECT_EQ(engine.ActiveScene()->Name(), "Big");
}

// Loads that cannot replace the scene: the old one runs on, nothing of the new one is left.
struct FailedLoad {
  const char* what;
  const char* scene;  // null: the name is not in the library
  const char* message;
};

class AsyncLoadFails : public AsyncLoad, public ::testing::WithParamInterface<FailedLoad> {};

TEST_P(AsyncLoadFails, TheLoadedSceneStaysAndTheOperationSaysWhy) {
  const FailedLoad& c = GetParam();
  // A null scene leaves Target out of the library, which makes the name itself the failure.
  if (c.scene != nullptr) library.AddSceneText("Target", c.scene);
  auto op = engine.LoadSceneAsync("Target");
  for (int i = 0; i < 30 && !op->isDone; ++i) engine.Frame(kStep);
  ASSERT_TRUE(op->isDone);
  EXPECT_TRUE(op->failed);
  EXPECT_NE(op->error.find(c.message), std::string::npos) << op->error;
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.message));
  EXPECT_LT(op->progress, 1.0f);
  EXPECT_EQ(engine.ActiveScene()->Name(), "Old");
  EXPECT_EQ(engine.FindByPath("Last"), nullptr);
  // Crate 1 comes early in the list, so in the late failure it was built long before the error and
  // must have been thrown away.
  EXPECT_EQ(engine.FindByPath("Crate 1"), nullptr);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "new:create"), 0);
  const int before = OldFrames();
  engine.Frame(kStep);
  EXPECT_EQ(OldFrames(), before + 1) << "the old scene runs on";
}

// Kept at namespace scope because the parameter table holds its c_str() pointer for as long as the
// tests run. The search text must name an entry that is not a multiple of ten: those begin with
// "template", so find would return npos and insert would throw.
const std::string kBrokenLate = [] {
  std::string text = ManyObjects(300, "new");
  text.insert(text.find(R"({"name": "Crate 251")"),
              R"({"name": "Broken", "components": [{"type": "NoSuchThing"}]},)");
  return text;
}();

INSTANTIATE_TEST_SUITE_P(
    Cases, AsyncLoadFails,
    ::testing::Values(FailedLoad{"unknown name", nullptr, "unknown scene \"Target\""},
                      FailedLoad{"malformed file", "{\"objects\": [", "scene Target"},
                      FailedLoad{"broken entry many frames in", kBrokenLate.c_str(),
                                 "scene Target: Broken: unknown component type \"NoSuchThing\""}),
    [](const ::testing::TestParamInfo<FailedLoad>& param) {
      // Test names may not contain spaces, so just letters and digits are kept: "unknown name"
      // becomes "unknownname".
      std::string name;
      for (const char* p = param.param.what; *p != '\0'; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

TEST_F(AsyncLoad, ALoadAskedForWhileAnotherRunsReplacesIt) {
  library.AddSceneText("First", ManyObjects(300, "first"));
  library.AddSceneText("Second", ManyObjects(100, "second"));
  auto first = engine.LoadSceneAsync("First");
  engine.Frame(kStep);
  engine.Frame(kStep);
  // Two frames have built part of First, and its progress is noted to show that it freezes when
  // the load is abandoned.
  const float firstProgress = first->progress;
  ASSERT_GT(firstProgress, 0.0f);
  auto second = engine.LoadSceneAsync("Second");
  // The first operation ends inside the second call, before another frame runs, so a routine
  // waiting on it is not left hanging.
  EXPECT_TRUE(first->isDone);
  EXPECT_TRUE(first->failed);
  EXPECT_NE(first->error.find("abandoned: replaced by a load of \"Second\""), std::string::npos)
      << first->error;
  EXPECT_FLOAT_EQ(first->progress, firstProgress);
  for (int i = 0; i < 100 && !second->isDone; ++i) engine.Frame(kStep);
  ASSERT_TRUE(second->isDone);
  EXPECT_FALSE(second->failed);
  EXPECT_EQ(engine.ActiveScene()->Name(), "Second");
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "first:create"), 0);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "second:create"), 1);
  // Second ends at Crate 99, so a Crate 200 could come just from First.
  EXPECT_EQ(engine.FindByPath("Crate 200"), nullptr) << "nothing of the abandoned build is left";
}

TEST_F(AsyncLoad, AnEngineGoneMidLoadDropsTheHalfBuiltScene) {
  library.AddSceneText("Big", ManyObjects(300, "new"));
  // Held by pointer so that the engine can be destroyed in the middle of its load while op is
  // still held here.
  auto other = std::make_unique<engine::Engine>();
  other->SetSceneSource(&library);
  auto op = other->LoadSceneAsync("Big");
  other->Frame(kStep);
  other->Frame(kStep);
  ASSERT_FALSE(op->isDone);
  other.reset();
  // The half-built objects never came to life, so dropping them must not have run their create
  // step.
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "new:create"), 0);
}

}  // namespace
