#pragma once
// A rigid body: the object moves under gravity, impulses and contacts, as one body with
// the colliders on it and on its children that have no body of their own. After each
// physics step the body's pose is written to its object; an object moved by code takes
// its body along.
//
// Scene fields: mass, drag, angularDrag, freezeRotation, useGravity, isKinematic.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class RigidBody final : public Component {
 public:
  float mass = 1;             // kilograms, above 0
  float drag = 0;             // each physics step the velocity loses drag × 0.02 s of itself
  float angularDrag = 0.05f;  // the same for the spin
  bool freezeRotation = false;
  bool useGravity = true;
  bool isKinematic = false;  // moved only by code; pushes dynamic bodies, is not pushed

  // An impulse in world axes: the velocity changes by impulse / mass at once. Kinematic
  // bodies ignore impulses.
  void AddImpulse(Vec3 worldImpulse);
  Vec3 Velocity() const;
  void SetVelocity(const Vec3& velocity);
  Vec3 AngularVelocity() const;  // radians per second about world axes
  void SetAngularVelocity(const Vec3& velocity);
  bool InWorld() const;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  PhysicsWorld::BodySlot* slot_ = nullptr;
  // Kept until the body enters the world.
  Vec3 pendingImpulse_{0.0f};
  Vec3 pendingVelocity_{0.0f};
  Vec3 pendingAngularVelocity_{0.0f};
};

}  // namespace engine
