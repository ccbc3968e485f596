#include "engine/render/Figure.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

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

void Forget(FigureRenderer* f) {
  auto& list = ActiveList();
  list.erase(std::remove(list.begin(), list.end(), f), list.end());
}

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

float Smooth(float t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}

// Piecewise-linear keys over [0, 1].
float Keys(float t, std::initializer_list<std::pair<float, float>> keys) {
  const std::pair<float, float>* prev = nullptr;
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

float CyclesPerSecond(FigureBuild build) {
  switch (build) {
    case FigureBuild::Upright:
      return 0.9f;
    case FigureBuild::Lean:
      return 1.6f;
    case FigureBuild::Crawling:
      return 0.8f;
  }
  return 0.9f;
}

float StrideOf(float velocity) {
  return std::sqrt(Clamp01(velocity));
}

FigureStyle DefaultStyle(FigureBuild build) {
  FigureStyle s;
  s.build = build;
  s.skin = {0.56f, 0.64f, 0.50f, 1};
  s.eyes = {1.0f, 0.85f, 0.3f, 1};
  switch (build) {
    case FigureBuild::Upright:  // sky blue, middle lightness
      s.shirt = {0.34f, 0.71f, 0.91f, 1};
      s.trousers = {0.20f, 0.22f, 0.30f, 1};
      break;
    case FigureBuild::Lean:  // yellow, light
      s.height = 1.75f;
      s.bulk = 0.8f;
      s.shirt = {0.94f, 0.89f, 0.26f, 1};
      s.trousers = {0.36f, 0.33f, 0.24f, 1};
      break;
    case FigureBuild::Crawling:  // vermilion, dark
      s.height = 1.7f;
      s.shirt = {0.84f, 0.37f, 0.0f, 1};
      s.trousers = {0.30f, 0.22f, 0.20f, 1};
      s.skin = {0.66f, 0.66f, 0.58f, 1};
      break;
  }
  return s;
}

void PoseFigure(const FigureStyle& style, const FigureMotion& m, std::vector<FigurePart>& out) {
  const float s = std::clamp(style.height, 0.1f, 10.0f) / 1.8f;
  const float b = std::clamp(style.bulk, 0.2f, 3.0f);
  const bool crawling = style.build == FigureBuild::Crawling;
  const bool lean = style.build == FigureBuild::Lean;

  // Angles in radians; arm and leg pitch: negative swings forward.
  const float phase = 2 * kPi * m.walkPhase;
  const float stride = m.action == FigureAction::Walk ? StrideOf(m.velocity) : 0.0f;
  const float swing = (lean ? 0.85f : crawling ? 0.35f : 0.5f) * stride;
  float lean_ = lean ? 18 * kDeg : 8 * kDeg;
  float headPitch = 0, headRoll = lean ? 0 : 10 * kDeg;
  float armPitch[2], elbow[2], armSpread[2] = {8 * kDeg, 8 * kDeg};
  float legPitch[2], knee[2];
  for (int i = 0; i < 2; ++i) {
    const float sign = i == 0 ? 1.0f : -1.0f;
    const float w = std::sin(phase) * sign;
    legPitch[i] = -swing * w;
    knee[i] = swing * 1.2f * std::max(0.0f, std::sin(phase + sign * 1.6f) * sign) + 5 * kDeg;
    if (lean) {
      armPitch[i] = swing * 1.1f * w - 0.3f;
      elbow[i] = -80 * kDeg;
    } else if (crawling) {
      armPitch[i] = -165 * kDeg - 25 * kDeg * w * std::max(stride, 0.2f);
      elbow[i] = -15 * kDeg;
      legPitch[i] = 10 * kDeg + 0.2f * w * stride;
      knee[i] = 15 * kDeg;
    } else {
      armPitch[i] = -80 * kDeg + 6 * kDeg * w;
      elbow[i] = -10 * kDeg;
    }
  }
  const float idle = std::sin(2 * kPi * m.stateTime);
  float bob = crawling ? 0 : 0.03f * std::fabs(std::sin(phase)) * stride;
  if (m.action == FigureAction::Idle) lean_ += 3 * kDeg * idle;

  const float t = m.stateTime;
  if (m.action == FigureAction::Attack) {
    const float u = t - std::floor(t);
    // Up over the head, down on the victim; a crawler rears its arms up from the ground.
    const float raise = crawling ? Keys(u, {{0, -165}, {0.35f, -215}, {0.6f, -150}, {1, -165}}) * kDeg
                                 : Keys(u, {{0, -80}, {0.35f, -165}, {0.6f, -25}, {1, -80}}) * kDeg;
    for (float& a : armPitch) a = raise;
    lean_ += Keys(u, {{0, 0}, {0.35f, -12}, {0.6f, 22}, {1, 0}}) * kDeg;
    elbow[0] = elbow[1] = -20 * kDeg;
  } else if (m.action == FigureAction::Flinch) {
    const float k = std::sin(kPi * Clamp01(t));
    lean_ -= 25 * kDeg * k;
    headPitch -= 25 * kDeg * k;
    armSpread[0] = armSpread[1] = (8 + 35 * k) * kDeg;
  }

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
    lean_ = 0;
  } else {
    const float drop = 0.9f * (1 - std::cos(std::max(std::fabs(legPitch[0]), std::fabs(legPitch[1]))));
    root = Translate(root, 0, bob - drop, 0);
  }

  auto part = [&](Shape shape, const Mat4& at, Vec3 size, const Color& c, bool emissive = false) {
    FigurePart p;
    p.shape = shape;
    p.transform = glm::scale(at, size);
    p.color = c;
    p.emissive = emissive;
    out.push_back(p);
  };

  const Mat4 hips = Translate(root, 0, 0.9f, 0);
  part(Shape::Box, Translate(hips, 0, 0.05f, 0), {0.34f * b, 0.18f, 0.2f * b}, style.trousers);
  const Mat4 torso = PitchX(Translate(root, 0, 1.0f, 0), lean_);
  part(Shape::Box, Translate(torso, 0, 0.25f, 0), {0.42f * b, 0.52f, 0.24f * b}, style.shirt);
  const Mat4 head =
      RollZ(PitchX(Translate(torso, 0, 0.55f, 0.02f), headPitch - (crawling ? 60 * kDeg : 0)), headRoll);
  part(Shape::CoarseSphere, Translate(head, 0, 0.11f, 0), {0.24f, 0.27f, 0.25f}, style.skin);
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.0f : 1.0f;
    part(Shape::Box, Translate(head, side * 0.055f, 0.14f, 0.11f), {0.05f, 0.035f, 0.03f}, style.eyes, true);

    const Mat4 shoulder = RollZ(PitchX(Translate(torso, side * (0.21f * b + 0.05f), 0.46f, 0), armPitch[i]),
                                side * armSpread[i]);
    part(Shape::CoarseCapsule, Translate(shoulder, 0, -0.15f, 0), {0.1f * b, 0.17f, 0.1f * b}, style.shirt);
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

void FigureRenderer::OnCreate() {
  animator_ = Object().FindComponent<Animator>();
  if (animator_ == nullptr) animator_ = Object().FindComponentDownward<Animator>(true);
  if (animator_ == nullptr) animator_ = Object().FindComponentUpward<Animator>();
}

void FigureRenderer::OnActivate() {
  auto& list = ActiveList();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void FigureRenderer::OnDeactivate() {
  Forget(this);
}
void FigureRenderer::OnDestroy() {
  Forget(this);
}

FigureStyle FigureRenderer::Style() const {
  FigureStyle d = DefaultStyle(build);
  FigureStyle s = d;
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
    static const int velocity = Animator::ParameterId("Velocity");
    const AnimatorStateInfo state = animator_->CurrentStateInfo();
    motion_.velocity = animator_->GetFloat(velocity);
    motion_.stateTime = static_cast<float>(state.normalisedTime);
    motion_.action = ActionForState(state.name, motion_.velocity);
    // A plainly named state ("Base", "State 2") may still play a clip that says what it is.
    if (motion_.action == FigureAction::Walk || motion_.action == FigureAction::Idle)
      motion_.action = ActionForState(state.clip, motion_.velocity);
  }
  if (motion_.action == FigureAction::Walk) {
    motion_.walkPhase += StrideOf(motion_.velocity) * CyclesPerSecond(build) * std::max(dt, 0.0f);
    motion_.walkPhase -= std::floor(motion_.walkPhase);
  }
}

}  // namespace engine
