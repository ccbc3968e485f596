/*
 * Turns an animation state into a body of posed primitives, and holds the component that supplies
 * the state and the look. FigureRenderer::Advance reads the Animator into a FigureMotion, Style
 * merges the description with the component's overrides, and PoseFigure takes such a motion and
 * style and appends the parts. Description finds the figure for `build` and caches it together
 * with the id of its stride parameter, so it has to run before that id is used. The list of active
 * figures is one static shared by the whole process, kept up by the activation callbacks.
 */
#include "engine/render/Figure.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/ContentLibrary.h"

#include "engine/anim/Animator.h"

namespace engine {

BACKLINE_COMPONENT(FigureRenderer) {
  type.Field("build", &FigureRenderer::build);
  type.Field("height", &FigureRenderer::height);
  type.Field("bulk", &FigureRenderer::bulk);
  type.Field("skinColor", &FigureRenderer::skinColor);
  type.Field("shirtColor", &FigureRenderer::shirtColor);
  type.Field("trousersColor", &FigureRenderer::trousersColor);
  type.Field("eyeColor", &FigureRenderer::eyeColor);
}

namespace {

std::vector<FigureRenderer*>& ActiveList() {
  static std::vector<FigureRenderer*> list;
  return list;
}

// Erasing keeps the order of the remaining figures, and a figure that is not listed changes
// nothing, so deactivation and destruction can both call this.
void Forget(FigureRenderer* f) {
  auto& list = ActiveList();
  list.erase(std::remove(list.begin(), list.end(), f), list.end());
}

// Finds `word` anywhere in `text`, ignoring the case of `text` only: `word` must already be lower
// case. The casts to unsigned char matter because std::tolower is undefined for negative char
// values.
bool Holds(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < word.size() &&
           std::tolower(static_cast<unsigned char>(text[i + j])) == static_cast<unsigned char>(word[j]))
      ++j;
    if (j == word.size()) return true;
  }
  return false;
}

constexpr float kDeg = kDegToRad;

Mat4 Translate(const Mat4& m, float x, float y, float z) {
  return glm::translate(m, Vec3(x, y, z));
}
Mat4 PitchX(const Mat4& m, float radians) {
  return glm::rotate(m, radians, Vec3(1, 0, 0));
}
Mat4 RollZ(const Mat4& m, float radians) {
  return glm::rotate(m, radians, Vec3(0, 0, 1));
}

// Eases from 0 to 1 with no slope at either end. The clamp makes times past 1 hold the final
// value, which keeps a fallen figure down.
float Smooth(float t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}

// Piecewise-linear keys over [0, 1].
float Keys(float t, const std::vector<FigureKey>& keys) {
  // Keys must be in ascending time. Before the first key its value holds, after the last key the
  // last one does, and an empty list gives 0. Between keys the fraction is eased by Smooth: with
  // {0, -80} and {0.35, -165}, t = 0.175 is halfway and gives -122.5.
  const FigureKey* prev = nullptr;
  for (const auto& k : keys) {
    if (t <= k.first) {
      if (prev == nullptr) return k.second;
      float span = k.first - prev->first;
      float u = span > 0 ? (t - prev->first) / span : 1;
      return Lerp(prev->second, k.second, Smooth(u));
    }
    prev = &k;
  }
  return prev != nullptr ? prev->second : 0;
}

Color Pick(const Color& set, const Color& fallback) {
  return set.a > 0 ? set : fallback;
}

}  // namespace

const char* FigureActionName(FigureAction action) {
  switch (action) {
    case FigureAction::Idle:
      return "Idle";
    case FigureAction::Walk:
      return "Walk";
    case FigureAction::Attack:
      return "Attack";
    case FigureAction::Flinch:
      return "Flinch";
    case FigureAction::Fall:
      return "Fall";
  }
  return "?";
}

// The order of the tests decides names that hold several words: one with both "attack" and "hit"
// is an Attack. Velocity counts only when no word matches, and then anything up to 0.01 stands
// idle.
FigureAction ActionForState(std::string_view name, float velocity) {
  if (Holds(name, "attack")) return FigureAction::Attack;
  for (std::string_view w : {"die", "death", "dead", "fall"})
    if (Holds(name, w)) return FigureAction::Fall;
  for (std::string_view w : {"hit", "flinch", "react", "damage"})
    if (Holds(name, w)) return FigureAction::Flinch;
  if (Holds(name, "idle")) return FigureAction::Idle;
  for (std::string_view w : {"walk", "run", "crawl", "move", "locomotion"})
    if (Holds(name, w)) return FigureAction::Walk;
  return velocity > 0.01f ? FigureAction::Walk : FigureAction::Idle;
}

namespace {

// What a figure whose description is missing looks like.
const FigureDescription& PlainFigure() {
  static const FigureDescription plain;
  return plain;
}

}  // namespace

// Clamping comes before the root, so a negative value gives 0 and not a NaN. With strideSqrt a
// value of 0.25 gives a stride of 0.5.
float StrideOf(const FigureDescription& figure, float value) {
  return figure.strideSqrt ? std::sqrt(Clamp01(value)) : Clamp01(value);
}

// Keeps the address of `figure`, which must therefore outlive the style.
FigureStyle StyleOf(const FigureDescription& figure) {
  FigureStyle s;
  s.figure = &figure;
  s.height = figure.height;
  s.bulk = figure.bulk;
  s.skin = figure.skin;
  s.shirt = figure.shirt;
  s.trousers = figure.trousers;
  s.eyes = figure.eyes;
  return s;
}

// Appends without clearing `out`: pelvis, torso and head, then an eye, upper arm, forearm, thigh
// and shin for each side, 3 + 2 * 5 = 13 parts. It reads nothing but its arguments, so equal input
// gives an equal pose.
void PoseFigure(const FigureStyle& style, const FigureMotion& m, std::vector<FigurePart>& out) {
  const FigureDescription& d = style.figure != nullptr ? *style.figure : PlainFigure();
  // The lengths below are those of a body 1.8 high, and `s` scales them all: a height of 0.9 gives
  // 0.5. Bulk is kept apart because it widens parts without lengthening them.
  const float s = std::clamp(style.height, 0.1f, 10.0f) / 1.8f;
  const float b = std::clamp(style.bulk, 0.2f, 3.0f);
  const bool crawling = d.prone;

  // Angles in radians; arm and leg pitch: negative swings forward.
  const float phase = 2 * kPi * m.walkPhase;
  // Zero outside a walk, which puts the legs at rest. legSwing is used as radians, without the
  // kDeg factor that the fields in degrees get.
  const float stride = m.action == FigureAction::Walk ? StrideOf(d, m.velocity) : 0.0f;
  const float swing = d.legSwing * stride;
  float lean_ = d.lean * kDeg;
  float headPitch = 0, headRoll = d.headRoll * kDeg;
  float armPitch[2], elbow[2], armSpread[2] = {8 * kDeg, 8 * kDeg};
  float legPitch[2], knee[2];
  for (int i = 0; i < 2; ++i) {
    const float sign = i == 0 ? 1.0f : -1.0f;
    const float w = std::sin(phase) * sign;
    legPitch[i] = d.legRest * kDeg - swing * w;
    knee[i] = d.kneeBend * swing * std::max(0.0f, std::sin(phase + sign * 1.6f) * sign) + d.kneeRest * kDeg;
    armPitch[i] = d.armRest * kDeg + ((d.armSwing * kDeg) * w * std::max(stride, d.armSwingFloor) +
                                      d.armSwingPerLeg * swing * w);
    elbow[i] = d.elbow * kDeg;
  }
  const float idle = std::sin(2 * kPi * m.stateTime);
  // The absolute sine peaks twice a cycle, once for each step.
  float bob = crawling ? 0 : d.bob * std::fabs(std::sin(phase)) * stride;
  if (m.action == FigureAction::Idle) lean_ += 3 * kDeg * idle;

  const float t = m.stateTime;
  if (m.action == FigureAction::Attack) {
    // Only the fraction of the time counts, so a looping attack swings again each round: 2.35 is
    // posed like 0.35.
    const float u = t - std::floor(t);
    // Up over the head, down on the victim; a crawler rears its arms up from the ground.
    const float raise = Keys(u, d.attackArms) * kDeg;
    for (float& a : armPitch) a = raise;
    lean_ += Keys(u, d.attackLean) * kDeg;
    elbow[0] = elbow[1] = -20 * kDeg;
  } else if (m.action == FigureAction::Flinch) {
    // Half a sine wave: nothing at the start, the full recoil at 0.5 and back to rest at 1. The
    // clamp keeps it there afterwards.
    const float k = std::sin(kPi * Clamp01(t));
    lean_ -= 25 * kDeg * k;
    headPitch -= 25 * kDeg * k;
    armSpread[0] = armSpread[1] = (8 + 35 * k) * kDeg;
  }

  // Each later transform multiplies on the right, so it works in the unscaled body's units and the
  // whole figure scales about its feet.
  Mat4 root = glm::scale(Mat4(1.0f), Vec3(s));
  float crawlPitch = 82 * kDeg;
  if (m.action == FigureAction::Fall) {
    const float e = Smooth(t);
    if (crawling) {
      // Already down: it flattens out, arms flung aside.
      crawlPitch += 8 * kDeg * e;
      headPitch -= 30 * kDeg * e;
      for (int i = 0; i < 2; ++i) armSpread[i] += 50 * kDeg * e;
    } else {
      // Over backwards about the feet, onto its back, arms thrown over its head.
      root = Translate(root, 0, 0.14f * e, 0);
      root = PitchX(root, -86 * kDeg * e);
      for (int i = 0; i < 2; ++i) {
        armPitch[i] = Lerp(armPitch[i], -175 * kDeg, e);
        armSpread[i] += 25 * kDeg * e;
        legPitch[i] = Lerp(legPitch[i], 0, e);
        knee[i] = Lerp(knee[i], 0, e);
        elbow[i] = Lerp(elbow[i], 0, e);
      }
      lean_ = Lerp(lean_, 0, e);
    }
  }
  if (crawling) {
    // On its belly: the body turned forward about the hips, which lie just off the ground.
    root = Translate(root, 0, 0.18f, -0.25f);
    root = PitchX(root, crawlPitch);
    root = Translate(root, 0, -0.9f, 0);
    // Drops every lean gathered above, so the attack's lean keys and the idle sway do not move a
    // prone figure.
    lean_ = 0;
  } else {
    // A straight leg 0.9 long, pitched by an angle a, reaches down only 0.9 * cos(a), so the hips
    // sink by the difference to keep the feet near the ground. At 0.5 radians that is about 0.11.
    // Knee bend is not counted.
    const float drop = 0.9f * (1 - std::cos(std::max(std::fabs(legPitch[0]), std::fabs(legPitch[1]))));
    root = Translate(root, 0, bob - drop, 0);
  }

  auto part = [&](Shape shape, const Mat4& at, Vec3 size, const Color& c, bool emissive = false) {
    FigurePart p;
    p.shape = shape;
    // The size goes into the part's own matrix only. The joint `at` stays unscaled, so limbs hung
    // from it are not stretched.
    p.transform = glm::scale(at, size);
    p.color = c;
    p.emissive = emissive;
    out.push_back(p);
  };

  const Mat4 hips = Translate(root, 0, 0.9f, 0);
  part(Shape::Box, Translate(hips, 0, 0.05f, 0), {0.34f * b, 0.18f, 0.2f * b}, style.trousers);
  // Hangs from the root and not from the hips, so a lean carries the head and arms along but
  // leaves the pelvis and legs in place.
  const Mat4 torso = PitchX(Translate(root, 0, 1.0f, 0), lean_);
  part(Shape::Box, Translate(torso, 0, 0.25f, 0), {0.42f * b, 0.52f, 0.24f * b}, style.shirt);
  const Mat4 head = RollZ(PitchX(Translate(torso, 0, 0.55f, 0.02f), headPitch - d.headTilt * kDeg), headRoll);
  part(Shape::CoarseSphere, Translate(head, 0, 0.11f, 0), {0.24f, 0.27f, 0.25f}, style.skin);
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.0f : 1.0f;
    part(Shape::Box, Translate(head, side * 0.055f, 0.14f, 0.11f), {0.05f, 0.035f, 0.03f}, style.eyes, true);

    // 0.21 * b is half the torso's width, so the joint stays 0.05 outside it at any bulk.
    // Multiplying the spread by `side` mirrors the roll, and both arms open outwards.
    const Mat4 shoulder = RollZ(PitchX(Translate(torso, side * (0.21f * b + 0.05f), 0.46f, 0), armPitch[i]),
                                side * armSpread[i]);
    part(Shape::CoarseCapsule, Translate(shoulder, 0, -0.15f, 0), {0.1f * b, 0.17f, 0.1f * b}, style.shirt);
    // Built on the shoulder's matrix, 0.3 down the upper arm, so the forearm follows the
    // shoulder's swing and adds its own bend. The knee below hangs from the hip in the same way.
    const Mat4 elbowAt = PitchX(Translate(shoulder, 0, -0.3f, 0), elbow[i]);
    part(Shape::CoarseCapsule, Translate(elbowAt, 0, -0.14f, 0), {0.085f * b, 0.15f, 0.085f * b}, style.skin);

    const Mat4 hip = PitchX(Translate(hips, side * 0.1f * b, 0, 0), legPitch[i]);
    part(Shape::CoarseCapsule, Translate(hip, 0, -0.225f, 0), {0.14f * b, 0.24f, 0.14f * b}, style.trousers);
    const Mat4 kneeAt = PitchX(Translate(hip, 0, -0.45f, 0), knee[i]);
    part(Shape::CoarseCapsule, Translate(kneeAt, 0, -0.225f, 0), {0.115f * b, 0.24f, 0.115f * b},
         style.trousers);
  }
}

// ---------------------------------------------------------------------------------------

const std::vector<FigureRenderer*>& FigureRenderer::Active() {
  return ActiveList();
}

// The nearest choice wins: the object's own Animator, then one below it, then one above. If none
// is found, Advance leaves the motion as SetMotion gave it, apart from the walk phase.
void FigureRenderer::OnCreate() {
  animator_ = Object().FindComponent<Animator>();
  if (animator_ == nullptr) animator_ = Object().FindComponentDownward<Animator>(true);
  if (animator_ == nullptr) animator_ = Object().FindComponentUpward<Animator>();
}

void FigureRenderer::OnActivate() {
  auto& list = ActiveList();
  // The search keeps a figure from being listed twice if it is activated again while still in the
  // list.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void FigureRenderer::OnDeactivate() {
  Forget(this);
}
void FigureRenderer::OnDestroy() {
  Forget(this);
}

const FigureDescription& FigureRenderer::Description() const {
  if (description_ != nullptr && describedBuild_ == build) return *description_;
  const FigureDescription& plain = PlainFigure();
  // Recorded before the lookup, whatever its outcome. An unknown name then settles on the plain
  // figure and is not searched for or logged again until `build` changes.
  describedBuild_ = build;
  const FigureLibrary* library = GetEngine().Service<FigureLibrary>();
  if (library == nullptr)
    if (const auto* content = GetEngine().Service<ContentLibrary>())
      library = &FigureLibrary::ForFolder(content->ContentDir() + "/figures");
  description_ = library != nullptr && !build.empty() ? library->Find(build) : nullptr;
  if (description_ == nullptr && !build.empty())
    Log::Main().Error(Object().Path() + ": FigureRenderer.build: unknown figure \"" + build +
                      "\" (the figures are: " + (library != nullptr ? library->Names() : std::string()) +
                      "); it is drawn as a plain figure");
  if (description_ == nullptr) description_ = &plain;
  // Resolved along with the description so that the two always match. An empty parameter name gets
  // 0, and Advance then reads no parameter.
  strideParameterId_ =
      description_->strideParameter.empty() ? 0 : Animator::ParameterId(description_->strideParameter);
  return *description_;
}

FigureStyle FigureRenderer::Style() const {
  FigureStyle d = StyleOf(Description());
  FigureStyle s = d;
  // The component's height replaces the description's, while its bulk multiplies it: 1.2 in the
  // description and 0.5 here give 0.6.
  s.height = height;
  s.bulk = d.bulk * bulk;
  s.skin = Pick(skinColor, d.skin);
  s.shirt = Pick(shirtColor, d.shirt);
  s.trousers = Pick(trousersColor, d.trousers);
  s.eyes = Pick(eyeColor, d.eyes);
  return s;
}

void FigureRenderer::Advance(float dt) {
  if (animator_ != nullptr && animator_->HasController()) {
    // Has to come before the GetFloat call, since it refreshes strideParameterId_ when `build` has
    // changed.
    const FigureDescription& figure = Description();
    const AnimatorStateInfo state = animator_->CurrentStateInfo();
    motion_.velocity = figure.strideParameter.empty() ? 0.0f : animator_->GetFloat(strideParameterId_);
    motion_.stateTime = static_cast<float>(state.normalisedTime);
    // A Walk or Idle found from the state's name is only provisional: the clip's name is then
    // judged by the same rules and its answer replaces the first. Attack, Flinch and Fall stand as
    // they are.
    motion_.action = ActionForState(state.name, motion_.velocity);
    // A plainly named state ("Base", "State 2") may still play a clip that says what it is.
    if (motion_.action == FigureAction::Walk || motion_.action == FigureAction::Idle)
      motion_.action = ActionForState(state.clip, motion_.velocity);
  }
  if (motion_.action == FigureAction::Walk) {
    const FigureDescription& figure = Description();
    // At full stride and 0.9 cycles a second, 0.1 seconds add 0.09. A negative `dt` counts as 0,
    // so the cycle never runs backwards from it.
    motion_.walkPhase += StrideOf(figure, motion_.velocity) * figure.cyclesPerSecond * std::max(dt, 0.0f);
    // Keeps only the fraction, 1.04 becoming 0.04, so the phase does not lose precision as it
    // grows. Outside a walk it is left alone, and the next walk resumes from there.
    motion_.walkPhase -= std::floor(motion_.walkPhase);
  }
}

}  // namespace engine
