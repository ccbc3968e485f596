#pragma once
// The aim assist, on the player object beside PlayerLook. Every frame it picks the living,
// visible zombie head nearest to the screen centre, if it lies within aimTrackRadius
// pixels of it, and pulls the view towards it: the aim direction turns towards the head by
// at most rotateSpeed radians a second, and the pan/tilt aim's axis values move a fifth of
// the way to that direction's angles.
//
// Its tables are fixed when it is created: per zombie of `zombies`, the health, the first
// mesh renderer (on the zombie or the parts of it that are switched on), and the hit zone
// tagged "Head". Index i is zombie i and head i at once, so each zombie needs exactly one
// head. A zombie is a candidate while it is alive, its renderer lies inside the main
// camera's view (walls do not hide it) and its object is active (not waiting in its pool).

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
class MeshRenderer;
class SceneObject;
}  // namespace engine

namespace game {

class IAimTarget;
class PlayerLook;

class AimAssist : public engine::Component {
 public:
  static constexpr const char* headString = "Head";
  static constexpr float bigM = 10000;  // the value of a head that cannot be a target

  engine::Handle<engine::SceneObject> activeTarget;
  float rotateSpeed = 1;  // radians a second
  std::vector<engine::Handle<engine::SceneObject>> zombies;
  float aimTrackRadius = 150;  // pixels from the screen centre

  // Running state (the dump shows it).
  std::vector<engine::Handle<engine::SceneObject>> zombieHeads;
  std::vector<float> targetCandidates;  // per head: pixels from the screen centre, or bigM
  engine::Vec2 screenCenter{0, 0};
  float closestDistance = bigM;
  int closestHeadIdx = -1;
  engine::Vec3 targetDirection{0, 0, 0};
  engine::Vec3 newDirection{0, 0, 0};
  float singleStep = 0;
  engine::Vec3 newAngles{0, 0, 0};

  AimAssist();
  ~AimAssist() override;

  void OnCreate() override;
  void OnSceneStart() override;
  void OnFrame() override;

  // The pitch the tilt axis is blended towards, for Euler angle `a` in [0, 360): an upward
  // pitch such as 350 becomes -10 (see the .cpp for pitches beyond the axis's range).
  float AdjustVerticalAimAssist(float newVerticalAngle) const;
  // `current` turned towards `target` by at most `maxRadians`, its length kept.
  static engine::Vec3 RotateTowards(engine::Vec3 current, engine::Vec3 target, float maxRadians);

 private:
  void InitializeArrays();
  void InitializeZombieHeads();
  void GetActiveTarget();
  void AssistAim();
  void TakeScreenCenter();
  engine::Camera* MainCamera();

  std::vector<engine::Handle<engine::Component>> zombieHealths;  // per zombie: its IAimTarget's component
  std::vector<const IAimTarget*> zombieTargets;                  // and the interface, while that lives
  std::vector<engine::Handle<engine::MeshRenderer>> zombieRenderers;
  std::vector<engine::Component*> hitRegs;  // scratch while the heads are gathered: the hit zones
  PlayerLook* playerLook = nullptr;
  engine::Handle<engine::Camera> mainCamera;
  int centerWidth = 0, centerHeight = 0;
  char angleLine[96] = {};
};

}  // namespace game
