#pragma once
// A rigid body: the object moves under gravity, impulses and contacts, as one body with
// the colliders on it and on its children that have no body of their own. After each
// physics step the body's pose is written to its object; an object moved by code takes
// its body along.
//
// Scene fields: mass, drag, angularDrag, freezeRotation, useGravity, isKinematic.
//
// Limits (docs/engine/physics.md): a mass that is finite and above 0 but outside
// [kMinMass, kMaxMass] is clamped into it with one error naming the object (beyond them the
// solver's inverse mass or weight overflows and the body's pose turns NaN); a mass of 0,
// below 0 or not finite is the world's to refuse (it uses 1). A body whose object's world
// position is not finite or lies beyond kMaxCoordinate when it is activated stays out of
// the world, with one error. Impulses and velocities that are not finite are ignored with a
// warning.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class RigidBody final : public Component {
 public:
  static constexpr float kMinMass = 1e-3f;  // kilograms
  static constexpr float kMaxMass = 1e6f;
  static constexpr float kMaxCoordinate = 1e7f;  // metres from the origin, on any axis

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
  void OnPhysicsStep() override;  // re-checks a mass changed since the last check

 private:
  // Clamps a finite mass above 0 into [kMinMass, kMaxMass] with an error; true when it did.
  bool KeepMassInRange();
  bool Finite(const Vec3& v, const char* what);
  float checkedMass_ = 0;

  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  PhysicsWorld::BodySlot* slot_ = nullptr;
  // Kept until the body enters the world.
  Vec3 pendingImpulse_{0.0f};
  Vec3 pendingVelocity_{0.0f};
  Vec3 pendingAngularVelocity_{0.0f};
};

}  // namespace engine
