/*
 * Checks figures posed by code: a state name and a velocity select an action, the action and its
 * time place the body parts, and the renderer takes both from an animator. Poses are judged by the
 * space they fill and by where hands and feet end up, not by exact transforms, so they can be
 * retuned within those limits. The builds come from the game's own figure files through one shared
 * library, so editing those files can make these tests fail. The remaining tests cover reading
 * such files and the errors they report.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/AnimationService.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Figure.h"

namespace {

using engine::FigureAction;
using engine::FigureDescription;
using engine::FigureMotion;
using engine::FigurePart;
using engine::Vec3;

// The name is considered first and may contain the telling word anywhere, as in "Zombie_Attack" or
// "isDead". Velocity settles only names that say nothing: "Base" walks at 0.5 and idles at 0,
// while "Hit" stays a flinch at 0.5.
TEST(FigureAction, FollowsTheStateName) {
  const struct {
    const char* state;
    float velocity;
    FigureAction action;
  } cases[] = {
      {"Attack", 0, FigureAction::Attack},   {"Zombie_Attack", 0.5f, FigureAction::Attack},
      {"Hit", 0.5f, FigureAction::Flinch},   {"Flinch", 0, FigureAction::Flinch},
      {"HitReact", 0, FigureAction::Flinch}, {"Fall", 0, FigureAction::Fall},
      {"Death", 0.4f, FigureAction::Fall},   {"isDead", 0, FigureAction::Fall},
      {"Idle", 0.05f, FigureAction::Idle},   {"Walk", 0, FigureAction::Walk},
      {"Run", 0, FigureAction::Walk},        {"Crawl Forward", 0, FigureAction::Walk},
      {"Base", 0.5f, FigureAction::Walk},    {"Base", 0, FigureAction::Idle},
      {"", 0, FigureAction::Idle},
  };
  for (const auto& c : cases)
    EXPECT_EQ(engine::ActionForState(c.state, c.velocity), c.action)
        << '"' << c.state << "\" at " << c.velocity;
}

// The corners of each part's shape, placed by its transform.
struct Extent {
  // Starts inside out, so the first corner replaces both values. Without parts it stays that way.
  Vec3 min{1e9f}, max{-1e9f};
};

// Takes the eight corners of each shape's local box through its transform. The three bits of k
// choose the signs: k = 5 gives (0.5, -half, 0.5). Capsules reach 1 up and down, the other shapes
// 0.5. Rounded shapes don't fill their boxes, so the result can be a little larger than the
// visible figure, and the tolerances in the tests have to allow for that.
Extent Bounds(const std::vector<FigurePart>& parts) {
  Extent e;
  for (const FigurePart& p : parts) {
    const float half =
        (p.shape == engine::Shape::Capsule || p.shape == engine::Shape::CoarseCapsule) ? 1.0f : 0.5f;
    for (int k = 0; k < 8; ++k) {
      const Vec3 corner((k & 1) ? 0.5f : -0.5f, (k & 2) ? half : -half, (k & 4) ? 0.5f : -0.5f);
      const Vec3 at(p.transform * engine::Vec4(corner, 1));
      e.min = glm::min(e.min, at);
      e.max = glm::max(e.max, at);
    }
  }
  return e;
}

// The game's figures (content/figures), which the arena's zombies name.
engine::FigureLibrary& GameFigures() {
  // Loaded on first use and then shared by all the tests. Engines below are given a pointer to it
  // as a service, which is sound because a static outlives them.
  static engine::FigureLibrary library;
  if (library.Figures().empty()) library.LoadFolder(BACKLINE_CONTENT_DIR "/figures");
  return library;
}
// An unknown name is recorded as a failure, and an empty description is returned so that the
// caller can go on without a null pointer.
const FigureDescription& Build(const char* name) {
  static const FigureDescription none;
  const FigureDescription* d = GameFigures().Find(name);
  EXPECT_NE(d, nullptr) << name;
  return d != nullptr ? *d : none;
}
engine::FigureStyle DefaultStyle(const char* build) {
  return engine::StyleOf(Build(build));
}

// PoseFigure appends to the vector it is given, so each call starts with a new one. The times are
// fractions of the state's length, with 1 as its end.
std::vector<FigurePart> Pose(const char* build, FigureAction action, float stateTime = 0, float walkPhase = 0,
                             float velocity = 0) {
  std::vector<FigurePart> parts;
  FigureMotion m;
  m.action = action;
  m.stateTime = stateTime;
  m.walkPhase = walkPhase;
  m.velocity = velocity;
  engine::PoseFigure(DefaultStyle(build), m, parts);
  return parts;
}

// Parts: pelvis, torso, head, then for each side eye, upper arm, forearm, thigh, shin.
constexpr size_t kHead = 2, kForearm[2] = {5, 10}, kShin[2] = {7, 12};

// The lower tip of a limb's capsule, at y = -1 in its own space: the hand for a forearm and the
// foot for a shin. It has no such meaning for parts of other shapes.
Vec3 EndOf(const FigurePart& limb) {
  return Vec3(limb.transform * engine::Vec4(0, -1, 0, 1));
}

// The crawling build is left out because it lies prone and its top says nothing about its height.
// The second half changes the height in the style alone and expects the whole pose to scale with
// it.
TEST(FigurePose, StandsOnTheGroundAtItsHeight) {
  for (const char* build : {"Upright", "Lean"}) {
    auto parts = Pose(build, FigureAction::Idle);
    ASSERT_EQ(parts.size(), static_cast<size_t>(engine::kFigurePartCount));
    Extent e = Bounds(parts);
    const float height = DefaultStyle(build).height;
    EXPECT_NEAR(e.min.y, 0, 0.06f);
    EXPECT_NEAR(e.max.y, height, 0.12f * height);
  }
  engine::FigureStyle tall = DefaultStyle("Upright");
  tall.height = 3.6f;
  std::vector<FigurePart> parts;
  engine::PoseFigure(tall, {}, parts);
  EXPECT_NEAR(Bounds(parts).max.y, 3.6f, 0.4f);
}

// Uses t both as the state time and as the walk phase, so each action is sampled at several
// moments. The fall has its own test below.
TEST(FigurePose, ACrawlerStaysLowWhateverItDoes) {
  for (FigureAction action :
       {FigureAction::Idle, FigureAction::Walk, FigureAction::Attack, FigureAction::Flinch})
    for (float t : {0.0f, 0.3f, 0.6f}) {
      Extent e = Bounds(Pose("Crawling", action, t, t, 1));
      EXPECT_LT(e.max.y, 0.9f) << engine::FigureActionName(action) << " at " << t;
      EXPECT_GT(e.min.y, -0.1f) << engine::FigureActionName(action) << " at " << t;
    }
}

// Phases 0.25 and 0.75 are half a cycle apart, so the legs must have changed places, with forward
// being +z. The size of the step comes from the velocity: at 0 the feet stay level even in the
// walk action, and at 0.1 the step is shorter than at 1.
TEST(FigurePose, WalkingSwingsTheLegsInTurnAndStandingDoesNot) {
  auto quarter = Pose("Upright", FigureAction::Walk, 0, 0.25f, 1);
  auto threeQuarters = Pose("Upright", FigureAction::Walk, 0, 0.75f, 1);
  EXPECT_GT(EndOf(quarter[kShin[0]]).z, EndOf(quarter[kShin[1]]).z + 0.2f);
  EXPECT_LT(EndOf(threeQuarters[kShin[0]]).z, EndOf(threeQuarters[kShin[1]]).z - 0.2f);
  auto still = Pose("Upright", FigureAction::Walk, 0, 0.25f, 0);
  EXPECT_NEAR(EndOf(still[kShin[0]]).z, EndOf(still[kShin[1]]).z, 1e-4f);
  // A slower walk takes shorter steps.
  auto slow = Pose("Upright", FigureAction::Walk, 0, 0.25f, 0.1f);
  EXPECT_LT(EndOf(slow[kShin[0]]).z - EndOf(slow[kShin[1]]).z,
            EndOf(quarter[kShin[0]]).z - EndOf(quarter[kShin[1]]).z);
}

TEST(FigurePose, TheAttackRaisesTheHandsOverTheHeadThenSwingsThemDown) {
  // Puts the single head part through Bounds, so the hands are compared with the head in the same
  // pose.
  const auto top = [](const std::vector<FigurePart>& p) { return Bounds({p[kHead]}).max.y; };
  auto start = Pose("Upright", FigureAction::Attack, 0);
  auto raised = Pose("Upright", FigureAction::Attack, 0.35f);
  auto struck = Pose("Upright", FigureAction::Attack, 0.6f);
  EXPECT_LT(EndOf(start[kForearm[0]]).y, top(start));
  EXPECT_GT(EndOf(raised[kForearm[0]]).y, top(raised));
  // Reads the other forearm than the lines above, so both arms have to take part in the swing.
  EXPECT_LT(EndOf(struck[kForearm[1]]).y, EndOf(raised[kForearm[1]]).y - 0.5f);
}

// Follows the front of the head along z. It must move back by more than 0.1 halfway through and
// return by the end, so that the next state doesn't start with a jump.
TEST(FigurePose, AFlinchLeansBackAndRecovers) {
  const float rest = Bounds({Pose("Upright", FigureAction::Flinch, 0)[kHead]}).max.z;
  const float mid = Bounds({Pose("Upright", FigureAction::Flinch, 0.5f)[kHead]}).max.z;
  const float end = Bounds({Pose("Upright", FigureAction::Flinch, 1)[kHead]}).max.z;
  EXPECT_LT(mid, rest - 0.1f);
  EXPECT_NEAR(end, rest, 0.01f);
}

// A time of 1 is the end of the fall, and later times must hold that last pose so a body stays
// down. At time 0 the figure is still upright, which shows that the fall starts from standing.
TEST(FigurePose, AFallEndsLyingOnTheGround) {
  for (const char* build : {"Upright", "Lean", "Crawling"}) {
    Extent down = Bounds(Pose(build, FigureAction::Fall, 1));
    EXPECT_LT(down.max.y, 0.6f) << build;
    EXPECT_GT(down.min.y, -0.15f) << build;
    // Held past the state's end.
    EXPECT_NEAR(Bounds(Pose(build, FigureAction::Fall, 2.5f)).max.y, down.max.y, 1e-4f);
  }
  EXPECT_GT(Bounds(Pose("Upright", FigureAction::Fall, 0)).max.y, 1.5f);
}

// Compares posed bounds instead of style values, so a difference that never reached the pose would
// not count.
TEST(FigurePose, TheBuildsDifferInShape) {
  Extent upright = Bounds(Pose("Upright", FigureAction::Idle));
  Extent lean = Bounds(Pose("Lean", FigureAction::Idle));
  Extent crawling = Bounds(Pose("Crawling", FigureAction::Idle));
  EXPECT_LT(lean.max.x - lean.min.x, upright.max.x - upright.min.x);  // narrower
  EXPECT_LT(crawling.max.y, upright.max.y * 0.5f);                    // low
  EXPECT_GT(crawling.max.z - crawling.min.z, 1.2f);                   // long
}

// Colour-vision deficiencies simulated on linear RGB (full-strength dichromacy).
Vec3 Linear(const engine::Color& c) {
  // Decodes one sRGB channel to linear light, where the simulation matrices and the luminance
  // weights apply. For example, 0.5 becomes about 0.214. Alpha is dropped.
  auto f = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return {f(c.r), f(c.g), f(c.b)};
}

TEST(FigureColours, StayApartForEveryKindOfColourBlindness) {
  // The matrices are written row by row, but glm fills columns first, so each is transposed. The
  // first is the identity and stands for normal vision. The rows of the others each sum to 1, up
  // to rounding, so greys stay as they are.
  const glm::mat3 simulations[] = {
      glm::transpose(glm::mat3(1, 0, 0, 0, 1, 0, 0, 0, 1)),
      glm::transpose(glm::mat3(0.152286f, 1.052583f, -0.204868f, 0.114503f, 0.786281f, 0.099216f, -0.003882f,
                               -0.048116f, 1.051998f)),  // protanopia
      glm::transpose(glm::mat3(0.367322f, 0.860646f, -0.227968f, 0.280085f, 0.672501f, 0.047413f, -0.011820f,
                               0.042940f, 0.968881f)),  // deuteranopia
      glm::transpose(glm::mat3(1.255528f, -0.076749f, -0.178779f, -0.078411f, 0.930809f, 0.147602f, 0.004733f,
                               0.691367f, 0.303900f)),  // tritanopia
  };
  const std::array<const char*, 3> builds{"Upright", "Lean", "Crawling"};
  // Starting b after a visits each of the three pairs once.
  for (size_t a = 0; a < builds.size(); ++a)
    for (size_t b = a + 1; b < builds.size(); ++b) {
      const Vec3 ca = Linear(DefaultStyle(builds[a]).shirt), cb = Linear(DefaultStyle(builds[b]).shirt);
      for (size_t s = 0; s < std::size(simulations); ++s)
        EXPECT_GT(glm::length(simulations[s] * ca - simulations[s] * cb), 0.15f)
            << "builds " << a << " and " << b << ", simulation " << s;
      // The weights for luminance from linear RGB. Requiring a gap here as well keeps the builds
      // apart by brightness alone, for someone who sees no hue at all.
      const Vec3 luma(0.2126f, 0.7152f, 0.0722f);
      EXPECT_GT(std::fabs(glm::dot(ca, luma) - glm::dot(cb, luma)), 0.15f) << "builds " << a << " and " << b;
    }
}

// The style is worked out from the current build and the renderer's own colours on each request,
// so changes to either show up in the next call. A colour that was set wins over the one from the
// build.
TEST(FigureRenderer, ColoursLeftUnsetAreTheBuildsOwn) {
  engine::Engine e;
  e.SetService<engine::FigureLibrary>(&GameFigures());
  auto* f = e.CreateObject("Zombie")->AddComponent<engine::FigureRenderer>();
  f->build = "Lean";
  EXPECT_EQ(f->Style().shirt, DefaultStyle("Lean").shirt);
  f->shirtColor = {0.1f, 0.2f, 0.3f, 1};
  EXPECT_EQ(f->Style().shirt, (engine::Color{0.1f, 0.2f, 0.3f, 1}));
}

// Pins the contents of the shipped files, so a figure added, renamed or given a new cadence has to
// be changed here too. The names come as one alphabetical string, the same text that the
// unknown-build error lists.
TEST(FigureFiles, TheGamesFiguresAllReadAndStrideOnTheVelocityParameter) {
  EXPECT_EQ(GameFigures().Names(), "Crawling, Lean, Upright");
  for (const FigureDescription& f : GameFigures().Figures()) {
    EXPECT_EQ(f.strideParameter, "Velocity") << f.name;
    EXPECT_TRUE(f.strideSqrt) << f.name;
  }
  EXPECT_EQ(Build("Upright").cyclesPerSecond, 0.9f);
  EXPECT_EQ(Build("Lean").cyclesPerSecond, 1.6f);
  EXPECT_EQ(Build("Crawling").cyclesPerSecond, 0.8f);
  EXPECT_TRUE(Build("Crawling").prone);
}

TEST(FigureFiles, ABrokenFileNamesTheFileAndTheFieldAndIsLeftOut) {
  // Each message starts with the file, followed where possible by the field and what it accepts.
  // Places in a list count from zero: in attackArms the second key is [1], and it is refused
  // because 0.2 doesn't rise above the 0.5 before it.
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"lean": )", "f.json: parse error at line 1"},
      {R"([1])", "f.json: expects an object of a figure's fields, not [1]"},
      {R"({"laen": 8})", "f.json: \"laen\" is not a key of a figure (the keys are: comment, height, "},
      {R"({"lean": "far"})", "f.json: lean: expects a number from -360 to 360, not \"far\""},
      {R"({"height": 0})", "f.json: height: expects a number from 0.1 to 10, not 0"},
      {R"({"shirtColor": [1, 2, 0]})",
       "f.json: shirtColor: expects a colour [r, g, b] or [r, g, b, a] of numbers from 0 to 1, not [1,2,0]"},
      {R"({"posture": "sitting"})", "f.json: posture: expects \"prone\" or \"standing\", not \"sitting\""},
      {R"({"stride": "square"})", "f.json: stride: expects \"sqrt\" or \"linear\", not \"square\""},
      {R"({"strideParameter": 3})", "f.json: strideParameter: expects a string, not 3"},
      {R"({"attackArms": [[0.5, 10], [0.2, 0]]})",
       "f.json: attackArms[1]: expects a key [t, degrees] with t within 0 to 1 and above the key before it "
       "(0.5), not [0.2,0]"},
      {R"({"attackLean": [[1.5, 10]]})",
       "f.json: attackLean[0]: expects a key [t, degrees] with t within 0 to 1, not [1.5,10]"},
      {R"({"attackLean": []})",
       "f.json: attackLean: expects keys [[t, degrees], ...] with t rising within 0 to 1, not []"},
  };
  for (const auto& c : cases) {
    // A new library for each case, so nothing read earlier can affect whether "F" is found.
    engine::FigureLibrary library;
    std::string error;
    EXPECT_FALSE(library.AddFromText("F", c.json, "f.json", error)) << c.json;
    // Compares only the beginning of the message, which lets an expected text stop before the
    // parser's own wording or the rest of the key list.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(library.Find("F"), nullptr);
  }
}

// The style is asked for twice but the error may be logged just once, since a renderer would
// otherwise repeat it every frame. Both calls must still yield a complete figure, hence twice the
// part count in the vector they append to.
TEST(FigureRenderer, AnUnknownBuildIsAnErrorOnceAndAPlainFigure) {
  engine::Engine e;
  e.SetService<engine::FigureLibrary>(&GameFigures());
  engine::LogCapture log;
  auto* f = e.CreateObject("Zombie")->AddComponent<engine::FigureRenderer>();
  f->build = "Uprihgt";
  std::vector<FigurePart> parts;
  engine::PoseFigure(f->Style(), {}, parts);
  engine::PoseFigure(f->Style(), {}, parts);
  EXPECT_EQ(parts.size(), 2u * engine::kFigurePartCount);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "unknown figure"), 1);
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error,
                   "Zombie: FigureRenderer.build: unknown figure \"Uprihgt\" (the figures are: Crawling, "
                   "Lean, Upright)"));
}

// A velocity above 0.1 leads from Idle to Walk, and the Attack trigger leads on from Walk to
// Swing. There is no way back, so the walk continues when the velocity later drops to 1/16. The
// name "Swing" tells nothing about the action, while its clip does.
constexpr const char* kZombieController = R"({
  "parameters": [{"name": "Velocity", "type": "float", "default": 0}, {"name": "Attack", "type": "trigger"}],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 2, "loop": true},
    {"name": "Walk", "length": 1, "loop": true},
    {"name": "Swing", "clip": "Zombie_Attack", "length": 1}
  ],
  "transitions": [
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Velocity", "mode": "greater", "value": 0.1}]},
    {"from": "Walk", "to": "Swing", "conditions": [{"parameter": "Attack", "mode": "set"}]}
  ]
})";

// The animator sits on a child of the figure's object, so the figure has to look below itself for
// it. Each step sets a parameter, lets Frame run the state machine and then calls Advance, in
// which the figure picks up the new state.
TEST(FigureRenderer, FollowsTheAnimatorOfItsModel) {
  // Declared before the engine, which holds a pointer to it, so it is destroyed after the engine.
  engine::AnimationService animation;
  std::string error;
  ASSERT_TRUE(animation.AddFromText("zombie", kZombieController, "test", error)) << error;
  engine::Engine e;
  e.SetService<engine::AnimationService>(&animation);
  e.SetService<engine::FigureLibrary>(&GameFigures());
  // Registered as a system as well as a service, so that Frame updates the animators.
  e.AddSystem(&animation);
  engine::SceneObject* root = e.CreateObject("Zombie");
  engine::SceneObject* model = e.CreateObject("Model", root);
  auto* animator = model->AddComponent<engine::Animator>();
  ASSERT_TRUE(animator->SetController("zombie"));
  auto* figure = root->AddComponent<engine::FigureRenderer>();
  figure->build = "Upright";

  e.Frame(0.1f);
  figure->Advance(0.1f);
  EXPECT_EQ(figure->Motion().action, FigureAction::Idle);

  animator->SetFloat("Velocity", 1.0f);
  e.Frame(0.1f);
  figure->Advance(0.5f);
  EXPECT_EQ(figure->Motion().action, FigureAction::Walk);
  // At velocity 1 the square root is 1 and the full cadence applies: 0.5 * 0.9 = 0.45 cycles. The
  // phase must come from Advance alone, with nothing added by Frame or by the idle step before.
  EXPECT_NEAR(figure->Motion().walkPhase, 0.5f * Build("Upright").cyclesPerSecond, 1e-4f);

  // A quarter of the cadence at a sixteenth of the "Velocity".
  animator->SetFloat("Velocity", 1.0f / 16);
  // No Frame is needed here, because the state stays the same and Advance reads the parameter's
  // current value. The step is 0.2 * 0.25 * 0.9 = 0.045, taking the phase from 0.45 to 0.495, so
  // no whole cycle is completed in between.
  const float before = figure->Motion().walkPhase;
  figure->Advance(0.2f);
  EXPECT_NEAR(figure->Motion().walkPhase - before, 0.2f * 0.25f * Build("Upright").cyclesPerSecond, 1e-4f);

  // A plainly named state is known by its clip.
  animator->SetTrigger("Attack");
  // The trigger only takes effect when the state machine runs, so this must come before Advance.
  e.Frame(0.1f);
  figure->Advance(0.1f);
  EXPECT_EQ(figure->Motion().action, FigureAction::Attack);
}

}  // namespace
