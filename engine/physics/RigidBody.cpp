#include "engine/physics/RigidBody.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/WorldInternal.h"

namespace engine {

namespace {
btRigidBody* LiveBody(PhysicsWorld::BodySlot* slot) {
  return slot != nullptr && slot->joined ? slot->body.get() : nullptr;
}
}  // namespace

void RigidBody::AddImpulse(Vec3 worldImpulse) {
  if (btRigidBody* b = LiveBody(slot_)) {
    if (slot_->isKinematic) return;
    b->applyCentralImpulse(ToBt(worldImpulse));
    return;
  }
  pendingImpulse_ += worldImpulse;
}

Vec3 RigidBody::Velocity() const {
  if (btRigidBody* b = LiveBody(slot_)) return FromBt(b->getLinearVelocity());
  return pendingVelocity_;
}

void RigidBody::SetVelocity(const Vec3& velocity) {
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
  if (world_ != nullptr) world_->Join(*this);
}

void RigidBody::OnDeactivate() {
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
