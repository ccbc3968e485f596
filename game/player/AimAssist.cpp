/*
 * Pulls the player's view towards the living, visible zombie head nearest the screen's centre.
 * Creation builds lists that are matched by index: zombie, health, renderer and head. Each frame
 * scores every head by its pixel distance from the centre, picks the closest within the radius,
 * and, if there is one, turns a direction towards it by a limited step and blends the pan and tilt
 * axes that way. The target is chosen anew each frame, so nothing holds on to a head that is
 * hidden, dead or out of reach.
 */
#include "game/player/AimAssist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/camera/PanTiltAim.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/MeshRenderer.h"
#include "game/player/PlayerLook.h"
#include "game/player/RendererExtensions.h"
#include "game/shared/IAimTarget.h"

namespace game {

BACKLINE_COMPONENT(AimAssist) {
  type.Field("activeTarget", &AimAssist::activeTarget);
  type.Field("rotateSpeed", &AimAssist::rotateSpeed).AtLeast(0);
  type.Field("zombies", &AimAssist::zombies);
  type.ReadOnly("zombieHeads", &AimAssist::zombieHeads);
  type.ReadOnly("targetCandidates", &AimAssist::targetCandidates);
  type.ReadOnly("screenCenter", &AimAssist::screenCenter);
  type.Field("aimTrackRadius", &AimAssist::aimTrackRadius).AtLeast(0);
  type.ReadOnly("closestDistance", &AimAssist::closestDistance);
  type.ReadOnly("closestHeadIdx", &AimAssist::closestHeadIdx);
  type.ReadOnly("targetDirection", &AimAssist::targetDirection);
  type.ReadOnly("newDirection", &AimAssist::newDirection);
  type.ReadOnly("singleStep", &AimAssist::singleStep);
  type.ReadOnly("newAngles", &AimAssist::newAngles);
}

namespace {

// The zombies wait in their pools, switched off, when the aim assist is created (or are
// still coming to life): their parts count when they are switched on themselves.
template <typename T>
T* FirstOnPartsSwitchedOn(const engine::SceneObject& object) {
  // Depth first: the object's own component wins, then the first child's whole branch is searched
  // before the next child. The starting object's own switch is not tested, so a pooled zombie that
  // is off is still searched.
  if (T* found = object.FindComponent<T>()) return found;
  for (size_t i = 0; i < object.ChildCount(); ++i) {
    const engine::SceneObject* child = object.Child(i);
    if (!child->ActiveSelf()) continue;
    if (T* found = FirstOnPartsSwitchedOn<T>(*child)) return found;
  }
  return nullptr;
}

// The hit zones of the parts switched on (the arena's HitReg implements IHitZone).
void HitZonesOnPartsSwitchedOn(const engine::SceneObject& object, std::vector<engine::Component*>& out) {
  // Collects components by the interface they implement, so any class of hit zone is found;
  // several on one object are all added.
  for (const auto& component : object.Components())
    if (dynamic_cast<const IHitZone*>(component.get()) != nullptr) out.push_back(component.get());
  for (size_t i = 0; i < object.ChildCount(); ++i) {
    const engine::SceneObject* child = object.Child(i);
    if (child->ActiveSelf()) HitZonesOnPartsSwitchedOn(*child, out);
  }
}

// The turn from one heading to another the short way round, in (-180, 180].
float ShortestTurn(float degrees) {
  // 350 becomes -10 and -190 becomes 170; exactly -180 becomes 180, so a half turn has one form
  // only.
  float d = std::fmod(degrees, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

}  // namespace

AimAssist::AimAssist() = default;
AimAssist::~AimAssist() = default;

void AimAssist::OnCreate() {
  InitializeArrays();
  // Heads must be gathered before the next line, which gives each one a candidate slot;
  // `GetActiveTarget` loops over those slots and indexes the heads with them.
  InitializeZombieHeads();
  targetCandidates.assign(zombieHeads.size(), 0.0f);
  TakeScreenCenter();
}

void AimAssist::OnSceneStart() {
  mainCamera = engine::Camera::Main(GetEngine());
  if (aimTrackRadius >= bigM)
    engine::Log::Main().Warning(Object().Path() + ": AimAssist.aimTrackRadius " +
                                std::to_string(aimTrackRadius) + " is not below " + std::to_string(bigM) +
                                "; heads that cannot be targets are still never chosen");
}

void AimAssist::InitializeArrays() {
  engine::Log& log = engine::Log::Main();
  playerLook = Object().FindComponent<PlayerLook>();
  if (playerLook == nullptr)
    log.Error(Object().Path() + ": AimAssist needs a PlayerLook on the same object; the view is not pulled");
  // All three lists get one slot per entry of `zombies`, and a missing object leaves its slots
  // empty instead of shifting the later ones.
  zombieHealths.assign(zombies.size(), {});
  zombieTargets.assign(zombies.size(), nullptr);
  zombieRenderers.assign(zombies.size(), {});
  for (size_t i = 0; i < zombies.size(); ++i) {
    const engine::SceneObject* zombie = zombies[i].Get();
    if (zombie == nullptr) {
      log.Error(Object().Path() + ": AimAssist.zombies[" + std::to_string(i) + "] names no object");
      continue;
    }
    // Its health (the arena's HealthManager) says whether it is alive.
    if (const IAimTarget* target = zombie->FindComponent<IAimTarget>()) {
      // The same component is kept twice: the plain pointer to call `IsAlive` through, and the
      // handle to tell whether it still exists. The pointer may be used only while the handle is
      // not empty.
      zombieTargets[i] = target;
      zombieHealths[i] = dynamic_cast<const engine::Component*>(target);
    }
    engine::MeshRenderer* renderer = FirstOnPartsSwitchedOn<engine::MeshRenderer>(*zombie);
    zombieRenderers[i] = renderer;
    if (renderer != nullptr) log.Plain(renderer->Object().Name());
    if (zombieHealths[i].IsEmpty())
      log.Error(zombie->Path() + ": a zombie of the aim assist needs a HealthManager; it is never a target");
    if (renderer == nullptr)
      log.Error(zombie->Path() + ": a zombie of the aim assist needs a MeshRenderer; it is never a target");
  }
}

// Appends heads in the order of `zombies`. `GetActiveTarget` pairs head i with zombie i, so the
// pairing holds only while each entry contributes exactly one head.
void AimAssist::InitializeZombieHeads() {
  zombieHeads.clear();
  for (const auto& handle : zombies) {
    const engine::SceneObject* zombie = handle.Get();
    if (zombie == nullptr) continue;
    hitRegs.clear();
    HitZonesOnPartsSwitchedOn(*zombie, hitRegs);
    int heads = 0;
    for (const engine::Component* zone : hitRegs) {
      if (!zone->Object().HasTag(headString)) continue;
      zombieHeads.emplace_back(&zone->Object());
      engine::Log::Main().Plain("Found head");
      ++heads;
    }
    if (heads != 1)
      engine::Log::Main().Error(
          zombie->Path() + ": a zombie of the aim assist needs exactly one hit zone tagged \"Head\", not " +
          std::to_string(heads) + "; the heads no longer match their zombies");
  }
  // The list is scratch space; emptying it leaves no plain pointers to hit zones behind.
  hitRegs.clear();
}

// A 1920 by 1080 screen gives (960, 540). The size is remembered so that `OnFrame` can notice a
// resize or rotation and measure again.
void AimAssist::TakeScreenCenter() {
  centerWidth = GetEngine().ScreenWidth();
  centerHeight = GetEngine().ScreenHeight();
  screenCenter = {static_cast<float>(centerWidth) * 0.5f, static_cast<float>(centerHeight) * 0.5f};
}

// Looks the main camera up again when the cached one is gone or switched off. The result may still
// be null, so callers check it.
engine::Camera* AimAssist::MainCamera() {
  engine::Camera* camera = mainCamera.Get();
  if (camera == nullptr || !camera->ActiveAndEnabled()) {
    mainCamera = engine::Camera::Main(GetEngine());
    camera = mainCamera.Get();
  }
  return camera;
}

void AimAssist::OnFrame() {
  if (GetEngine().ScreenWidth() != centerWidth || GetEngine().ScreenHeight() != centerHeight)
    TakeScreenCenter();
  // Must come before the test below, since it replaces or clears `activeTarget` every frame.
  GetActiveTarget();
  if (activeTarget.Get() != nullptr) AssistAim();
}

void AimAssist::GetActiveTarget() {
  std::fill(targetCandidates.begin(), targetCandidates.end(), 0.0f);
  const engine::Camera* camera = MainCamera();
  for (size_t i = 0; i < targetCandidates.size(); ++i) {
    // Stays at `bigM` unless every condition below holds, which marks the head as no candidate.
    float candidate = bigM;
    const engine::SceneObject* zombie = i < zombies.size() ? zombies[i].Get() : nullptr;
    const IAimTarget* health =
        i < zombieHealths.size() && zombieHealths[i].Get() != nullptr ? zombieTargets[i] : nullptr;
    const engine::MeshRenderer* renderer = i < zombieRenderers.size() ? zombieRenderers[i].Get() : nullptr;
    const engine::SceneObject* head = zombieHeads[i].Get();
    if (camera != nullptr && zombie != nullptr && head != nullptr && health != nullptr && health->IsAlive() &&
        renderer != nullptr && RendererExtensions::IsVisibleFrom(*renderer, *camera) &&
        zombie->ActiveInHierarchy()) {
      const engine::Vec3 onScreen = camera->WorldToScreenPoint(head->Position());
      // With the centre at (960, 540), a head at (1000, 570) is 40 and 30 pixels off, a distance
      // of 50.
      candidate = glm::distance(screenCenter, engine::Vec2(onScreen.x, onScreen.y));
    }
    targetCandidates[i] = candidate;
  }

  closestDistance = bigM;
  closestHeadIdx = -1;
  for (size_t i = 0; i < targetCandidates.size(); ++i) {
    // Strictly less, so of two equally near heads the earlier wins, and a candidate still at
    // `bigM` cannot beat the starting value.
    if (targetCandidates[i] < closestDistance) {
      closestDistance = targetCandidates[i];
      closestHeadIdx = static_cast<int>(i);
    }
  }
  // The radius is inclusive; a head that cannot be a target is never chosen, whatever the radius.
  if (closestHeadIdx >= 0 && closestDistance <= aimTrackRadius) {
    activeTarget = zombieHeads[static_cast<size_t>(closestHeadIdx)];
  } else {
    // Only the index and the target are cleared; `closestDistance` keeps the distance of the
    // nearest head even when it lies outside the radius.
    closestHeadIdx = -1;
    activeTarget.Reset();
  }
}

// Turns `current` towards `target` by at most `maxRadians`, keeping the length of `current`. When
// the angle left is within the step it lands exactly on the target's direction, so it never
// overshoots. A vector of almost no length has no direction, and `current` comes back unchanged.
engine::Vec3 AimAssist::RotateTowards(engine::Vec3 current, engine::Vec3 target, float maxRadians) {
  const float currentLength = glm::length(current);
  const float targetLength = glm::length(target);
  if (currentLength < 1e-6f || targetLength < 1e-6f) return current;
  const engine::Vec3 from = current / currentLength;
  const engine::Vec3 to = target / targetLength;
  // Rounding can push the dot product of two unit vectors just past 1, where `acos` gives NaN; the
  // clamp prevents that.
  const float angle = std::acos(std::clamp(glm::dot(from, to), -1.0f, 1.0f));
  if (angle <= maxRadians) return to * currentLength;
  if (maxRadians <= 0) return current;
  engine::Vec3 axis = glm::cross(from, to);
  if (glm::length(axis) < 1e-6f) {
    // Straight behind: turn round through the side.
    axis = glm::cross(from, engine::kUp);
    // When looking straight up or down the cross product with up vanishes too, so the right axis
    // stands in.
    if (glm::length(axis) < 1e-6f) axis = glm::cross(from, engine::kRight);
  }
  const engine::Quat turn = glm::angleAxis(maxRadians, glm::normalize(axis));
  return (turn * from) * currentLength;
}

// Brings a pitch from the 0 to 360 form into the tilt axis's range. For a range of -70 to 70, 30
// stays 30 and 350 becomes -10. A pitch of 100 fits neither way: it is 30 past the top, while -260
// is 190 below the bottom, so 100 is kept.
float AimAssist::AdjustVerticalAimAssist(float newVerticalAngle) const {
  const float a = newVerticalAngle;
  const engine::PanTiltAim* aim = playerLook != nullptr ? playerLook->pov.Get() : nullptr;
  // With no axis to give a range, the angle is simply folded at 180: 350 becomes -10.
  if (aim == nullptr) return a > 180 ? a - 360 : a;
  const float maxValue = aim->verticalAxis.maxValue;
  const float minValue = aim->verticalAxis.minValue;
  if (a <= maxValue) return a;
  const float upward = a - 360;  // 350 is 10 degrees above the horizon
  if (upward >= minValue) return upward;
  // Neither form lies within the tilt's range (a head far below the lowest tilt): the nearer
  // one, so that the view presses against that end instead of swinging to the other.
  return (a - maxValue) <= (minValue - upward) ? a : upward;
}

void AimAssist::AssistAim() {
  const engine::SceneObject* head = activeTarget.Get();
  const engine::Camera* camera = MainCamera();
  if (head == nullptr || camera == nullptr) return;
  targetDirection = head->Position() - Object().Position();
  // The step is in radians, as `RotateTowards` expects: a speed of 2 with a frame time of 0.02
  // gives 0.04, about 2.3 degrees.
  singleStep = rotateSpeed * GetEngine().DeltaTime();
  newDirection = RotateTowards(camera->Forward(), targetDirection, singleStep);
  newAngles = engine::ToEulerDegrees(engine::LookRotation(newDirection, engine::kUp));
  std::snprintf(angleLine, sizeof(angleLine), "(%.2f, %.2f, %.2f)", static_cast<double>(newAngles.x),
                static_cast<double>(newAngles.y), static_cast<double>(newAngles.z));
  engine::Log::Main().Plain(angleLine);

  engine::PanTiltAim* aim = playerLook != nullptr ? playerLook->pov.Get() : nullptr;
  if (aim == nullptr) return;
  // The yaw is in [0, 360) and the pan's value in its own range (by default -180 to 180):
  // the blend goes the short way round, so a head a little to the left turns the view left.
  aim->horizontalAxis.value += ShortestTurn(newAngles.y - aim->horizontalAxis.value) * 0.2f;
  // Closes a fifth of the gap: a tilt of 0 with a goal of -10 moves to -2. The goal is itself at
  // most one step away from the camera's forward direction, so the pull is limited twice.
  aim->verticalAxis.value += (AdjustVerticalAimAssist(newAngles.x) - aim->verticalAxis.value) * 0.2f;
}

}  // namespace game
