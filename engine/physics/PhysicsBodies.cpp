// Rigid bodies: their settings given to the solver, their solids built from the colliders
// below them, poses pushed in before a step and written back after it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/WorldInternal.h"

namespace engine {

namespace {

using detail::BodyFrameFromObject;
using detail::BodySlot;
using detail::ColliderSlot;
using detail::Describe;
using detail::FrameFromObject;

// Linear damping for the solver such that a step of `dt` keeps (1 - drag × dt) of the speed.
float DampingFor(float drag, float dt) {
  // The negated test also sends a NaN drag here, so it means no damping.
  if (!(drag > 0)) return 0;
  float keep = 1.0f - drag * dt;
  // From drag × dt = 1 upwards nothing is left to keep, and the power below would get a zero or
  // negative base; full damping stops the body in one step.
  if (keep <= 0) return 1;
  // The solver multiplies speed by (1 - damping)^dt, so the root taken here cancels that power.
  // With drag 5 and dt 0.02, keep is 0.9 and damping is 1 - 0.9^50, about 0.995; one step then
  // gives 0.005^0.02, about 0.9 again.
  return 1.0f - std::pow(keep, 1.0f / dt);
}

// A kinematic body gets mass 0, which the solver reads as immovable. The inertia stays zero for a
// solid without children, and the solver takes zero inertia as "cannot be turned".
void MassProperties(const BodySlot& b, float& mass, btVector3& inertia) {
  mass = b.isKinematic ? 0.0f : b.mass;
  inertia = btVector3(0, 0, 0);
  if (mass > 0 && b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(mass, inertia);
}

}  // namespace

// Gives the solver the body's settings; the body is out of the world meanwhile.
void PhysicsWorld::Impl::Configure(BodySlot& b) {
  const RigidBody& rb = *b.component;
  // These copies are what SettingsChanged compares with the component later, so a setting added
  // here must be added there too.
  b.configured = true;
  b.mass = rb.mass;
  b.drag = rb.drag;
  b.angularDrag = rb.angularDrag;
  b.freezeRotation = rb.freezeRotation;
  b.useGravity = rb.useGravity;
  b.isKinematic = rb.isKinematic;
  if (!std::isfinite(b.mass) || b.mass <= 0) {
    Log::Main().Error(Describe(rb) + ": mass " + std::to_string(rb.mass) + " must be above 0; using 1");
    b.mass = 1;
    // Remembers that 1 stands in for a bad value; otherwise the component's mass would differ from
    // b.mass at each check and the error would be logged again every time.
    b.massRefused = true;
  } else {
    b.massRefused = false;
  }
  btRigidBody& body = *b.body;
  float mass = 0;
  btVector3 inertia;
  MassProperties(b, mass, inertia);
  // Both bits are cleared first, so a body that stops being kinematic does not keep the old flag.
  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  body.setMassProps(mass, inertia);
  body.updateInertiaTensor();
  body.setDamping(DampingFor(b.drag, Time::kPhysicsStep), DampingFor(b.angularDrag, Time::kPhysicsStep));
  body.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
  // A zero angular factor only blocks new turning impulses; spin the body already has would go on,
  // so it is stopped here.
  if (b.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
  if (b.useGravity) {
    // Gravity itself is not set here: adding the body to the world does that when this flag is
    // clear, using the mass just set. That is why callers add the body after Configure.
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  body.forceActivationState(DISABLE_DEACTIVATION);
}

// While the mass is refused, another bad value counts as unchanged and only a usable one triggers
// a new Configure. This also copes with NaN, which is unequal even to itself.
bool PhysicsWorld::Impl::SettingsChanged(const BodySlot& b) const {
  const RigidBody& rb = *b.component;
  bool massSame = b.massRefused ? !(std::isfinite(rb.mass) && rb.mass > 0) : rb.mass == b.mass;
  return !b.configured || !massSame || rb.drag != b.drag || rb.angularDrag != b.angularDrag ||
         rb.freezeRotation != b.freezeRotation || rb.useGravity != b.useGravity ||
         rb.isKinematic != b.isKinematic;
}

// Removing the body drops its solver contacts, but `touching` is left alone, so trigger pairs that
// still touch after the next step are not announced again.
void PhysicsWorld::Impl::Reconfigure(BodySlot& b) {
  world.removeRigidBody(b.body.get());
  Configure(b);
  world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

// Rebuilds the body's solid from its members (in id order) and its mass properties.
void PhysicsWorld::Impl::RebuildCompound(BodySlot& b) {
  world.removeRigidBody(b.body.get());
  // Child i of the compound is b.members[i]; PushBodies and ColliderOf both depend on this match.
  // The false leaves out the compound's own bounding tree.
  auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.members.size()));
  btTransform bodyFrame = BodyFrameFromObject(b.component->Object());
  for (ColliderSlot* m : b.members) {
    // The member's frame as seen from the body: without rotation, a body at x = 2 and a collider
    // at x = 5 give a local x of 3.
    m->local = bodyFrame.inverse() * FrameFromObject(*m->collider);
    m->version = m->collider->Object().TransformVersion();
    compound->addChildShape(m->local, m->shape.get());
    Place(*m, b.body->getWorldTransform() * m->local);
  }
  // The body must point at the new solid before the assignment below destroys the old one.
  // Configure follows because the inertia is computed from b.compound.
  b.body->setCollisionShape(compound.get());
  b.compound = std::move(compound);
  Configure(b);
  world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

// Starts with an empty solid. Colliders come in afterwards through Attach, each one rebuilding the
// compound and its mass properties.
void PhysicsWorld::Impl::CreateBody(BodySlot& b) {
  b.pending = false;
  RigidBody& rb = *b.component;
  SceneObject& o = rb.Object();
  b.compound = std::make_unique<btCompoundShape>(false, 0);
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.compound.get(), btVector3(0, 0, 0));
  b.body = std::make_unique<btRigidBody>(info);
  // Cast to the base before it becomes a void pointer, so that it can be read back as
  // PhysicsSlotBase for bodies and colliders alike.
  b.body->setUserPointer(static_cast<PhysicsSlotBase*>(&b));
  b.body->setWorldTransform(BodyFrameFromObject(o));
  b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
  b.version = o.TransformVersion();
  b.joined = true;
  b.configured = false;
  Configure(b);
  world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // Applies the motion stored while the body was outside the world. The impulse needs the final
  // mass: 10 on a mass of 2 adds 5 to the speed. For a kinematic body the stored values are
  // discarded.
  if (!b.isKinematic) {
    b.body->setLinearVelocity(ToBt(rb.pendingVelocity_));
    b.body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
    b.body->applyCentralImpulse(ToBt(rb.pendingImpulse_));
  }
  rb.pendingVelocity_ = rb.pendingAngularVelocity_ = rb.pendingImpulse_ = Vec3(0.0f);
  liveBodies.push_back(&b);
  attachmentsDirty = true;  // colliders below it now belong to it
}

void PhysicsWorld::Impl::RemoveBody(BodySlot& b) {
  if (!b.joined) return;
  // Its colliders leave with it and come back on their own (or into an outer body).
  world.removeRigidBody(b.body.get());
  std::vector<ColliderSlot*> members;
  // Emptying the list first and unhooking members by hand avoids Detach, which would rebuild a
  // solid about to be destroyed once per member.
  members.swap(b.members);
  for (ColliderSlot* m : members) {
    DropPairsOf(*m);
    RemoveFromTree(*m);
    m->inCompound = false;
    m->joined = false;
    m->body = nullptr;
    m->shape.reset();
    --joinedColliders;
    if (m->active) Enqueue(*m);
  }
  // Triggers and meshes under the body are not in its solid but still point at it; they must let
  // go before the slot loses its body.
  for (auto& c : colliders) {
    if (c->joined && c->body == &b) {
      Detach(*c);
      if (c->active) Enqueue(*c);
    }
  }
  b.body.reset();
  b.compound.reset();
  b.joined = false;
  liveBodies.erase(std::remove(liveBodies.begin(), liveBodies.end(), &b), liveBodies.end());
}

// Brings changes made to objects and components since the last sync into the solver. Poses are
// compared by TransformVersion, which WriteBack records after its own writes, so the solver's
// results are not mistaken for outside moves.
void PhysicsWorld::Impl::PushBodies() {
  for (BodySlot* b : liveBodies) {
    if (SettingsChanged(*b)) Reconfigure(*b);
    const SceneObject& o = b->component->Object();
    bool moved = false;
    std::uint64_t v = o.TransformVersion();
    if (v != b->version) {
      b->version = v;
      btTransform t = BodyFrameFromObject(o);
      if (t.getOrigin() != b->body->getWorldTransform().getOrigin() ||
          t.getRotation() != b->body->getWorldTransform().getRotation()) {
        b->body->setWorldTransform(t);
        // A kinematic body keeps its old interpolation pose: the solver derives its velocity from
        // the difference, so 0.1 units in a 0.02 s step becomes 5 units per second. For other
        // bodies a moved object is a jump without added speed.
        if (!b->isKinematic) b->body->setInterpolationWorldTransform(t);
        moved = true;
      }
    }
    bool reshaped = false;
    for (size_t i = 0; i < b->members.size(); ++i) {
      ColliderSlot& m = *b->members[i];
      std::uint64_t mv = m.collider->Object().TransformVersion();
      if (mv == m.version) continue;
      m.version = mv;
      btTransform local = BodyFrameFromObject(o).inverse() * FrameFromObject(*m.collider);
      // Rounding alone must not count as a move: the limits are 1e-6 units and a tiny turn. The
      // absolute value is needed because q and -q are the same rotation. m.local is replaced only
      // past a limit, so slow drift adds up until it is noticed.
      if ((local.getOrigin() - m.local.getOrigin()).length2() > 1e-12f ||
          std::fabs(local.getRotation().dot(m.local.getRotation())) < 1.0f - 1e-7f) {
        m.local = local;
        // The false postpones the compound's bounds, which are recalculated once after the loop.
        b->compound->updateChildTransform(static_cast<int>(i), local, false);
        reshaped = true;
      }
    }
    if (reshaped) b->compound->recalculateLocalAabb();
    if (moved || reshaped) {
      world.updateSingleAabb(b->body.get());
      for (ColliderSlot* m : b->members) Place(*m, b->body->getWorldTransform() * m->local);
    }
  }
}

void PhysicsWorld::Impl::WriteBack() {
  for (BodySlot* b : liveBodies) {
    // Kinematic bodies are driven by their objects, so nothing flows back.
    if (b->isKinematic) continue;
    const btTransform& t = b->body->getWorldTransform();
    SceneObject& o = b->component->Object();
    o.SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
    b->version = o.TransformVersion();
    for (ColliderSlot* m : b->members) {
      // Moving the body's object can raise the versions of objects below it; recording them keeps
      // the next PushBodies from checking each member again.
      m->version = m->collider->Object().TransformVersion();
      Place(*m, t * m->local);
    }
    world.updateSingleAabb(b->body.get());
  }
}

void PhysicsWorld::Register(RigidBody& body) {
  Impl& m = *impl_;
  m.engine = &body.GetEngine();
  auto slot = std::make_unique<BodySlot>();
  slot->isBody = true;
  slot->component = &body;
  slot->id = m.nextId++;
  slot->registryIndex = m.bodies.size();
  body.slot_ = slot.get();
  m.bodies.push_back(std::move(slot));
}

// Only queues the body; Flush creates it at the next sync. The two flags keep a repeated call from
// queuing it twice.
void PhysicsWorld::Join(RigidBody& body) {
  BodySlot* b = body.slot_;
  if (b == nullptr) return;
  b->active = true;
  if (!b->joined && !b->pending) {
    b->pending = true;
    impl_->pendingBodies.push_back(b);
  }
}

void PhysicsWorld::Leave(RigidBody& body) {
  BodySlot* b = body.slot_;
  if (b == nullptr) return;
  Impl& m = *impl_;
  b->active = false;
  if (b->pending) {
    m.pendingBodies.erase(std::remove(m.pendingBodies.begin(), m.pendingBodies.end(), b),
                          m.pendingBodies.end());
    b->pending = false;
  }
  if (b->joined) {
    // Keep its motion for when it comes back.
    body.pendingVelocity_ = FromBt(b->body->getLinearVelocity());
    body.pendingAngularVelocity_ = FromBt(b->body->getAngularVelocity());
    m.RemoveBody(*b);
  }
}

void PhysicsWorld::Unregister(RigidBody& body) {
  BodySlot* b = body.slot_;
  if (b == nullptr) return;
  // Leave comes first because pendingBodies and liveBodies hold plain pointers to the slot freed
  // below.
  Leave(body);
  Impl& m = *impl_;
  size_t i = b->registryIndex;
  // Constant-time removal: the last slot takes the freed place and learns its new index. If b is
  // already last, the swap changes nothing.
  std::swap(m.bodies[i], m.bodies.back());
  m.bodies[i]->registryIndex = i;
  m.bodies.pop_back();
  body.slot_ = nullptr;
}

}  // namespace engine
