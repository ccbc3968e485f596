/*
 * Links a body component to its Bullet body through the slot it shares with the physics world.
 * Creation looks up the world and registers, activation joins, deactivation leaves and destruction
 * unregisters; without a world these later steps do nothing. Motion calls go straight to the
 * solver's body while the slot is joined, and otherwise use the pending fields. Vectors from
 * callers are tested for finiteness first, and the mass is checked on activation and again when a
 * physics step finds it changed.
 */
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/WorldInternal.h"

namespace engine {

namespace {
// Null both before there is a slot and while the slot is not joined; callers take null as the sign
// to use the pending values.
btRigidBody* LiveBody(PhysicsWorld::BodySlot* slot) {
  return slot != nullptr && slot->joined ? slot->body.get() : nullptr;
}
}  // namespace

bool RigidBody::Finite(const Vec3& v, const char* what) {
  if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return true;
  char line[160];
  std::snprintf(line, sizeof(line), ": %s (%g, %g, %g) is not finite; ignored", what,
                static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
  Log::Main().Warning("RigidBody on " + Object().Path() + line);
  return false;
}

bool RigidBody::KeepMassInRange() {
  // Recorded before the early returns, so a refused mass such as 0 is not examined again at each
  // step.
  checkedMass_ = mass;
  if (!std::isfinite(mass) || mass <= 0) return false;  // the world refuses it and uses 1
  if (mass >= kMinMass && mass <= kMaxMass) return false;
  const float kept = std::clamp(mass, kMinMass, kMaxMass);
  char line[200];
  std::snprintf(line, sizeof(line), ": mass %g is outside [%g, %g] kg; using %g", static_cast<double>(mass),
                static_cast<double>(kMinMass), static_cast<double>(kMaxMass), static_cast<double>(kept));
  Log::Main().Error("RigidBody on " + Object().Path() + line);
  // Both change together, so the next step sees no difference and the error is logged once: 5e6
  // becomes 1e6 in each.
  mass = checkedMass_ = kept;
  return true;
}

void RigidBody::OnPhysicsStep() {
  // A NaN mass differs even from itself, so it goes in at each step and returns at the finite test
  // without logging.
  if (mass != checkedMass_) KeepMassInRange();  // one comparison while it stays the same
}

void RigidBody::AddImpulse(Vec3 worldImpulse) {
  if (!Finite(worldImpulse, "impulse")) return;
  if (btRigidBody* b = LiveBody(slot_)) {
    if (slot_->isKinematic) return;
    b->applyCentralImpulse(ToBt(worldImpulse));
    return;
  }
  // Impulses add up while waiting, (1, 0, 0) and (2, 0, 0) to (3, 0, 0), whereas a pending
  // velocity is replaced.
  pendingImpulse_ += worldImpulse;
}

Vec3 RigidBody::Velocity() const {
  if (btRigidBody* b = LiveBody(slot_)) return FromBt(b->getLinearVelocity());
  // Leaves out any impulse still waiting in pendingImpulse_.
  return pendingVelocity_;
}

void RigidBody::SetVelocity(const Vec3& velocity) {
  if (!Finite(velocity, "velocity")) return;
  if (btRigidBody* b = LiveBody(slot_)) {
    b->setLinearVelocity(ToBt(velocity));
    return;
  }
  pendingVelocity_ = velocity;
}

Vec3 RigidBody::AngularVelocity() const {
  if (btRigidBody* b = LiveBody(slot_)) return FromBt(b->getAngularVelocity());
  return pendingAngularVelocity_;
}

void RigidBody::SetAngularVelocity(const Vec3& velocity) {
  if (!Finite(velocity, "angular velocity")) return;
  if (btRigidBody* b = LiveBody(slot_)) {
    b->setAngularVelocity(ToBt(velocity));
    return;
  }
  pendingAngularVelocity_ = velocity;
}

bool RigidBody::InWorld() const {
  return LiveBody(slot_) != nullptr;
}

void RigidBody::OnCreate() {
  world_ = GetEngine().Service<PhysicsWorld>();
  if (world_ == nullptr) {
    Log::Main().Error("RigidBody on " + Object().Path() +
                      ": the engine has no physics world; the body does nothing");
    return;
  }
  world_->Register(*this);
}

void RigidBody::OnActivate() {
  if (world_ == nullptr) return;
  KeepMassInRange();
  const Vec3 p = Object().Position();
  // Written as a negated <= because each comparison with NaN is false, so NaN is turned away too;
  // exactly kMaxCoordinate passes.
  if (!(std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate &&
        std::fabs(p.z) <= kMaxCoordinate)) {
    char line[200];
    std::snprintf(
        line, sizeof(line),
        ": the world position (%g, %g, %g) is not finite or beyond %g m; the body is left out of the world",
        static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
        static_cast<double>(kMaxCoordinate));
    Log::Main().Error("RigidBody on " + Object().Path() + line);
    return;
  }
  world_->Join(*this);
}

void RigidBody::OnDeactivate() {
  // Does not ask whether OnActivate joined the body or kept it out.
  if (world_ != nullptr) world_->Leave(*this);
}

void RigidBody::OnDestroy() {
  if (world_ != nullptr) world_->Unregister(*this);
  world_ = nullptr;
}

BACKLINE_COMPONENT(RigidBody) {
  type.Field("mass", &RigidBody::mass);
  type.Field("drag", &RigidBody::drag);
  type.Field("angularDrag", &RigidBody::angularDrag);
  type.Field("freezeRotation", &RigidBody::freezeRotation);
  type.Field("useGravity", &RigidBody::useGravity);
  type.Field("isKinematic", &RigidBody::isKinematic);
  type.Operation("AddImpulse", &RigidBody::AddImpulse);
}

}  // namespace engine
