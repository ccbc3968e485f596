// The physics service: registration of colliders and bodies, the sync that brings them in
// and follows their objects, and the order of a step. The work itself is in the files beside
// this one (see WorldInternal.h).
#include "engine/physics/PhysicsWorld.h"

#include <utility>

#include "engine/physics/WorldInternal.h"

namespace engine {

namespace {

using detail::ColliderSlot;

constexpr size_t kRebuildTreesAt = 64;  // colliders entering in one sync

}  // namespace

void PhysicsWorld::Impl::Flush() {
  for (BodySlot* b : pendingBodies) CreateBody(*b);
  pendingBodies.clear();
  if (attachmentsDirty) {
    attachmentsDirty = false;
    for (auto& c : colliders) {
      if (!c->joined) continue;
      if (FindBody(*c->collider) != c->body) {
        Detach(*c);
        Enqueue(*c);
      }
    }
  }
  // Attaching never queues more colliders.
  for (size_t i = 0; i < pendingColliders.size(); ++i) Attach(*pendingColliders[i]);
  // Many at once (a scene coming to life): rebuild the broadphase trees from the top.
  if (pendingColliders.size() >= kRebuildTreesAt) broadphase.Rebuild();
  pendingColliders.clear();
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the world forget it.
  for (auto& s : impl_->colliders) {
    s->collider->world_ = nullptr;
    s->collider->slot_ = nullptr;
    if (s->joined && !s->inCompound && s->object) impl_->world.removeCollisionObject(s->object.get());
  }
  for (auto& b : impl_->bodies) {
    b->component->world_ = nullptr;
    b->component->slot_ = nullptr;
    if (b->joined) impl_->world.removeRigidBody(b->body.get());
  }
}

Vec3 PhysicsWorld::Gravity() const {
  return FromBt(impl_->world.getGravity());
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  impl_->world.setGravity(ToBt(gravity));
}

size_t PhysicsWorld::ColliderCount() const {
  return impl_->joinedColliders;
}
size_t PhysicsWorld::BodyCount() const {
  return impl_->liveBodies.size();
}

void PhysicsWorld::Register(Collider& collider) {
  Impl& m = *impl_;
  m.engine = &collider.GetEngine();
  auto slot = std::make_unique<ColliderSlot>();
  slot->collider = &collider;
  slot->sceneObject = &collider.Object();
  slot->id = m.nextId++;
  slot->registryIndex = m.colliders.size();
  collider.slot_ = slot.get();
  m.colliders.push_back(std::move(slot));
}

void PhysicsWorld::Join(Collider& collider) {
  ColliderSlot* s = collider.slot_;
  if (s == nullptr) return;
  s->active = true;
  if (!s->joined) impl_->Enqueue(*s);
}

void PhysicsWorld::Leave(Collider& collider) {
  ColliderSlot* s = collider.slot_;
  if (s == nullptr) return;
  s->active = false;
  impl_->Unqueue(*s);
  impl_->Detach(*s);
}

void PhysicsWorld::Unregister(Collider& collider) {
  ColliderSlot* s = collider.slot_;
  if (s == nullptr) return;
  Leave(collider);
  Impl& m = *impl_;
  size_t i = s->registryIndex;
  std::swap(m.colliders[i], m.colliders.back());
  m.colliders[i]->registryIndex = i;
  m.colliders.pop_back();
  collider.slot_ = nullptr;
}

void PhysicsWorld::SyncTransforms() {
  Impl& m = *impl_;
  if (!m.pendingBodies.empty() || !m.pendingColliders.empty() || m.attachmentsDirty) m.Flush();
  m.PushBodies();
  m.FollowTransforms();
  m.tree.Prepare();
  if (m.engine != nullptr) m.syncedFrame = m.engine->GetTime().frameCount;
}

void PhysicsWorld::EnsureSynced() {
  Impl& m = *impl_;
  if (m.engine == nullptr) return;
  if (m.syncedFrame != m.engine->GetTime().frameCount || !m.pendingColliders.empty() ||
      !m.pendingBodies.empty())
    SyncTransforms();
}

void PhysicsWorld::OnPhysicsStep(Engine& engine, float dt) {
  Impl& m = *impl_;
  m.engine = &engine;
  SyncTransforms();
  m.world.stepSimulation(dt, 0);  // one step of exactly dt, no interpolation
  m.WriteBack();
  m.tree.Prepare();
  m.CollectTriggerEntries();
  m.syncedFrame = -1;  // the bodies moved: the next query looks again
  m.SendTriggerEntries();
}

}  // namespace engine
