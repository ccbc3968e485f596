#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PairBroadphase.h"
#include "engine/physics/WorldInternal.h"

namespace engine {

namespace {

using ColliderSlot = PhysicsWorld::ColliderSlot;
using BodySlot = PhysicsWorld::BodySlot;

constexpr float kFarDistance = 1e7f;    // how far an unlimited ray is followed
constexpr size_t kRebuildTreesAt = 64;  // colliders entering in one sync

const PhysicsSlotBase* OwnerOf(const btCollisionObject* object) {
  return static_cast<const PhysicsSlotBase*>(object->getUserPointer());
}

const BodySlot* BodyOf(const PhysicsSlotBase* owner) {
  if (owner == nullptr) return nullptr;
  if (owner->isBody) return static_cast<const BodySlot*>(owner);
  return static_cast<const ColliderSlot*>(owner)->body;
}

bool IsTriggerSlot(const PhysicsSlotBase* owner) {
  return owner != nullptr && !owner->isBody && static_cast<const ColliderSlot*>(owner)->isTrigger;
}

bool IsDynamicBody(const PhysicsSlotBase* owner) {
  return owner != nullptr && owner->isBody && !static_cast<const BodySlot*>(owner)->isKinematic;
}

// Which pairs the broadphase keeps: contacts need a dynamic body on one side; trigger
// entries need a body (dynamic or kinematic) on one side; parts of one body never pair.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const PhysicsSlotBase* a = OwnerOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const PhysicsSlotBase* b = OwnerOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    const BodySlot* ba = BodyOf(a);
    const BodySlot* bb = BodyOf(b);
    if (ba != nullptr && ba == bb) return false;
    if (IsDynamicBody(a) || IsDynamicBody(b)) return true;
    return (IsTriggerSlot(a) || IsTriggerSlot(b)) && (ba != nullptr || bb != nullptr);
  }
};

// Linear damping for the solver such that a step of `dt` keeps (1 - drag × dt) of the speed.
float DampingFor(float drag, float dt) {
  if (!(drag > 0)) return 0;
  float keep = 1.0f - drag * dt;
  if (keep <= 0) return 1;
  return 1.0f - std::pow(keep, 1.0f / dt);
}

bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string Describe(const Component& c) {
  return std::string(c.TypeName()) + " on " + c.Object().Path();
}

struct MeshRayCallback final : btTriangleRaycastCallback {
  MeshRayCallback(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, 0) {}
  btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int, int) override {
    hit = true;
    normal = hitNormalLocal;
    return hitFraction;  // later triangles must be closer
  }
  bool hit = false;
  btVector3 normal{0, 0, 0};
};

struct MeshSphereCallback final : btTriangleCallback {
  void processTriangle(btVector3* t, int, int) override {
    if (hit) return;
    Vec3 p = detail::ClosestPointOnTriangle(center, FromBt(t[0]), FromBt(t[1]), FromBt(t[2]));
    hit = glm::dot(p - center, p - center) <= radius * radius;
  }
  Vec3 center{0.0f};
  float radius = 0;
  bool hit = false;
};

}  // namespace

struct PhysicsWorld::Impl {
  Impl() : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);  // moved colliders are updated one by one
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    touching.reserve(64);
    touchingNext.reserve(64);
    entries.reserve(32);
  }

  struct TouchPair {
    std::uint64_t key;
    ColliderSlot* first;
    ColliderSlot* second;
  };

  PairFilter filter;  // outlives the pair cache that points at it
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher;
  detail::PairBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;

  std::vector<std::unique_ptr<ColliderSlot>> colliders;  // every registered collider
  std::vector<std::unique_ptr<BodySlot>> bodies;         // every registered body
  std::vector<ColliderSlot*> pendingColliders;
  std::vector<BodySlot*> pendingBodies;
  std::vector<ColliderSlot*> followers;  // own collision objects on objects that may move
  std::vector<ColliderSlot*> rescaled;
  std::vector<BodySlot*> liveBodies;
  bool attachmentsDirty = false;
  size_t joinedColliders = 0;

  std::vector<TouchPair> touching, touchingNext;
  std::vector<std::pair<Handle<Collider>, Handle<Collider>>> entries;
  detail::QueryTree tree;  // what rays and overlap spheres walk

  std::uint32_t nextId = 1;
  Engine* engine = nullptr;
  std::int64_t syncedFrame = -1;

  // --- membership -------------------------------------------------------------------

  BodySlot* FindBody(const Collider& c) const {
    for (const SceneObject* o = &c.Object(); o != nullptr; o = o->Parent()) {
      RigidBody* rb = o->FindComponent<RigidBody>();
      if (rb != nullptr && rb->slot_ != nullptr && rb->slot_->joined) return rb->slot_;
    }
    return nullptr;
  }

  void Enqueue(ColliderSlot& s) {
    if (s.pending) return;
    s.pending = true;
    pendingColliders.push_back(&s);
  }

  void DropPairsOf(const ColliderSlot& s) {
    touching.erase(std::remove_if(touching.begin(), touching.end(),
                                  [&](const TouchPair& p) { return p.first == &s || p.second == &s; }),
                   touching.end());
  }

  void Detach(ColliderSlot& s) {
    if (!s.joined) return;
    DropPairsOf(s);
    RemoveFromTree(s);
    if (s.inCompound) {
      BodySlot& b = *s.body;
      b.members.erase(std::remove(b.members.begin(), b.members.end(), &s), b.members.end());
      s.inCompound = false;
      RebuildCompound(b);
    } else {
      world.removeCollisionObject(s.object.get());
      if (s.followIndex >= 0) {
        auto i = static_cast<size_t>(s.followIndex);
        followers[i] = followers.back();
        followers[i]->followIndex = s.followIndex;
        followers.pop_back();
        s.followIndex = -1;
      }
    }
    s.object.reset();
    s.shape.reset();
    s.mesh.reset();
    s.body = nullptr;
    s.joined = false;
    --joinedColliders;
  }

  void Unqueue(ColliderSlot& s) {
    if (!s.pending) return;
    pendingColliders.erase(std::remove(pendingColliders.begin(), pendingColliders.end(), &s),
                           pendingColliders.end());
    s.pending = false;
  }

  // Builds the shape for the collider's fields and its object's scale; false with a reason.
  bool BuildShape(ColliderSlot& s, std::string& err) {
    const Collider& c = *s.collider;
    Vec3 sc = glm::abs(c.Object().LossyScale());
    s.scale = sc;
    if (!Finite(c.center)) {
      err = "center is not a finite vector";
      return false;
    }
    switch (c.ShapeKind()) {
      case Collider::Kind::Box: {
        const Vec3& size = static_cast<const BoxCollider&>(c).size;
        if (!Finite(size) || size.x < 0 || size.y < 0 || size.z < 0) {
          err = "size must be finite and not negative";
          return false;
        }
        Vec3 half = size * sc * 0.5f;
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        box->setMargin(std::min({0.04f, half.x, half.y, half.z}));
        s.shape = std::move(box);
        s.volume.kind = detail::WorldVolume::Kind::Box;
        s.volume.halfSize = half;
        return true;
      }
      case Collider::Kind::Sphere: {
        float radius = static_cast<const SphereCollider&>(c).radius;
        if (!std::isfinite(radius) || radius < 0) {
          err = "radius must be finite and not negative";
          return false;
        }
        float r = radius * std::max({sc.x, sc.y, sc.z});
        s.shape = std::make_unique<btSphereShape>(r);
        s.volume.kind = detail::WorldVolume::Kind::Sphere;
        s.volume.radius = r;
        return true;
      }
      case Collider::Kind::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(c);
        if (!std::isfinite(cap.radius) || cap.radius < 0 || !std::isfinite(cap.height) || cap.height < 0) {
          err = "radius and height must be finite and not negative";
          return false;
        }
        int axis = static_cast<int>(cap.direction);
        if (axis < 0 || axis > 2) {
          err = "direction must be X, Y or Z";
          return false;
        }
        float r = cap.radius * std::max(sc[(axis + 1) % 3], sc[(axis + 2) % 3]);
        float half = std::max(0.0f, cap.height * sc[axis] * 0.5f - r);
        s.axis = axis;
        s.halfSegment = half;
        if (axis == 0)
          s.shape = std::make_unique<btCapsuleShapeX>(r, 2 * half);
        else if (axis == 1)
          s.shape = std::make_unique<btCapsuleShape>(r, 2 * half);
        else
          s.shape = std::make_unique<btCapsuleShapeZ>(r, 2 * half);
        s.volume.kind = detail::WorldVolume::Kind::Capsule;
        s.volume.radius = r;
        return true;
      }
      case Collider::Kind::Mesh: {
        const auto& mc = static_cast<const MeshCollider&>(c);
        err = mc.Problem();
        if (!err.empty()) return false;
        std::vector<Vec3> verts;
        std::vector<int> tris;
        mc.AppendLocalTriangles(verts, tris);
        auto mesh = std::make_unique<btTriangleMesh>();
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
          btVector3 p[3];
          for (int k = 0; k < 3; ++k) p[k] = ToBt((verts[static_cast<size_t>(tris[i + k])] - c.center) * sc);
          mesh->addTriangle(p[0], p[1], p[2]);
        }
        if (mesh->getNumTriangles() == 0) {
          err = "the mesh has no triangles";
          return false;
        }
        s.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        s.mesh = std::move(mesh);
        s.volume.kind = detail::WorldVolume::Kind::Mesh;
        return true;
      }
    }
    err = "unknown collider kind";
    return false;
  }

  // The shape's frame from its object's transform.
  static btTransform FrameFromObject(const Collider& c) {
    const SceneObject& o = c.Object();
    return btTransform(ToBt(o.Rotation()), ToBt(o.TransformPoint(c.center)));
  }

  static btTransform BodyFrameFromObject(const SceneObject& o) {
    return btTransform(ToBt(o.Rotation()), ToBt(o.Position()));
  }

  static void Bounds(const ColliderSlot& s, Vec3& lo, Vec3& hi) {
    const detail::WorldVolume& v = s.volume;
    switch (v.kind) {
      case detail::WorldVolume::Kind::Sphere:
        lo = v.center - Vec3(v.radius);
        hi = v.center + Vec3(v.radius);
        return;
      case detail::WorldVolume::Kind::Capsule:
        lo = glm::min(v.segmentA, v.segmentB) - Vec3(v.radius);
        hi = glm::max(v.segmentA, v.segmentB) + Vec3(v.radius);
        return;
      case detail::WorldVolume::Kind::Box: {
        Vec3 e = glm::abs(v.axes[0]) * v.halfSize.x + glm::abs(v.axes[1]) * v.halfSize.y +
                 glm::abs(v.axes[2]) * v.halfSize.z;
        lo = v.center - e;
        hi = v.center + e;
        return;
      }
      case detail::WorldVolume::Kind::Mesh: {
        btVector3 a, b;
        s.shape->getAabb(s.frame, a, b);
        lo = FromBt(a);
        hi = FromBt(b);
        return;
      }
    }
  }

  // Places the query volume at a world frame.
  void Place(ColliderSlot& s, const btTransform& frame) {
    s.frame = frame;
    detail::WorldVolume& v = s.volume;
    v.center = FromBt(frame.getOrigin());
    v.axes = glm::mat3_cast(FromBt(frame.getRotation()));
    if (v.kind == detail::WorldVolume::Kind::Capsule) {
      Vec3 along = v.axes[s.axis] * s.halfSegment;
      v.segmentA = v.center - along;
      v.segmentB = v.center + along;
    }
    if (s.treeItem >= 0) {
      Vec3 lo, hi;
      Bounds(s, lo, hi);
      tree.SetBounds(s.treeItem, lo, hi);
    }
  }

  void AddToTree(ColliderSlot& s) {
    Vec3 lo, hi;
    Bounds(s, lo, hi);
    s.treeItem = tree.Add(&s, lo, hi);
  }

  void RemoveFromTree(ColliderSlot& s) {
    tree.Remove(s.treeItem);
    s.treeItem = -1;
  }

  void Attach(ColliderSlot& s) {
    s.pending = false;
    std::string err;
    if (!BuildShape(s, err)) {
      Log::Main().Error(Describe(*s.collider) + ": " + err + "; the collider is left out of the world");
      return;
    }
    const SceneObject& o = s.collider->Object();
    s.isTrigger = s.collider->isTrigger;
    s.isStatic = o.IsStatic();
    s.body = FindBody(*s.collider);
    s.version = o.TransformVersion();
    bool mesh = s.volume.kind == detail::WorldVolume::Kind::Mesh;
    if (s.body != nullptr && mesh && !s.isTrigger)
      Log::Main().Warning(Describe(*s.collider) + ": a mesh cannot be part of the rigid body of " +
                          s.body->component->Object().Path() + "; it only follows its object");
    s.joined = true;
    ++joinedColliders;
    if (s.body != nullptr && !s.isTrigger && !mesh) {
      s.inCompound = true;
      BodySlot& b = *s.body;
      b.members.insert(
          std::upper_bound(b.members.begin(), b.members.end(), &s,
                           [](const ColliderSlot* x, const ColliderSlot* y) { return x->id < y->id; }),
          &s);
      RebuildCompound(b);
      AddToTree(s);
      return;
    }
    Place(s, FrameFromObject(*s.collider));
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    s.object->setWorldTransform(s.frame);
    s.object->setUserPointer(static_cast<PhysicsSlotBase*>(&s));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (s.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.object->setCollisionFlags(flags);
    // Every pair has a body on one side, and bodies never sleep, so body-less colliders
    // (triggers too) sleep: the solver then leaves their boxes to us, updated when they move.
    s.object->forceActivationState(ISLAND_SLEEPING);
    // Two body-less colliders never report anything to each other (an entry needs a body on one
    // side): in the static group the broadphase never looks at them together, so a packed
    // crowd's hit zones cost nothing for touching each other.
    world.addCollisionObject(s.object.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    if (!s.isStatic) {
      s.followIndex = static_cast<int>(followers.size());
      followers.push_back(&s);
    }
    AddToTree(s);
  }

  // --- bodies -----------------------------------------------------------------------

  void MassProperties(BodySlot& b, float& mass, btVector3& inertia) const {
    mass = b.isKinematic ? 0.0f : b.mass;
    inertia = btVector3(0, 0, 0);
    if (mass > 0 && b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(mass, inertia);
  }

  // Gives the solver the body's settings; the body is out of the world meanwhile.
  void Configure(BodySlot& b) {
    const RigidBody& rb = *b.component;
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
      b.massRefused = true;
    } else {
      b.massRefused = false;
    }
    btRigidBody& body = *b.body;
    float mass = 0;
    btVector3 inertia;
    MassProperties(b, mass, inertia);
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
    body.setDamping(DampingFor(b.drag, Time::kPhysicsStep), DampingFor(b.angularDrag, Time::kPhysicsStep));
    body.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
    if (b.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
    if (b.useGravity) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
    body.forceActivationState(DISABLE_DEACTIVATION);
  }

  bool SettingsChanged(const BodySlot& b) const {
    const RigidBody& rb = *b.component;
    bool massSame = b.massRefused ? !(std::isfinite(rb.mass) && rb.mass > 0) : rb.mass == b.mass;
    return !b.configured || !massSame || rb.drag != b.drag || rb.angularDrag != b.angularDrag ||
           rb.freezeRotation != b.freezeRotation || rb.useGravity != b.useGravity ||
           rb.isKinematic != b.isKinematic;
  }

  void Reconfigure(BodySlot& b) {
    world.removeRigidBody(b.body.get());
    Configure(b);
    world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }

  // Rebuilds the body's solid from its members (in id order) and its mass properties.
  void RebuildCompound(BodySlot& b) {
    world.removeRigidBody(b.body.get());
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.members.size()));
    btTransform bodyFrame = BodyFrameFromObject(b.component->Object());
    for (ColliderSlot* m : b.members) {
      m->local = bodyFrame.inverse() * FrameFromObject(*m->collider);
      m->version = m->collider->Object().TransformVersion();
      compound->addChildShape(m->local, m->shape.get());
      Place(*m, b.body->getWorldTransform() * m->local);
    }
    b.body->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    Configure(b);
    world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }

  void CreateBody(BodySlot& b) {
    b.pending = false;
    RigidBody& rb = *b.component;
    SceneObject& o = rb.Object();
    b.compound = std::make_unique<btCompoundShape>(false, 0);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.compound.get(), btVector3(0, 0, 0));
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(static_cast<PhysicsSlotBase*>(&b));
    b.body->setWorldTransform(BodyFrameFromObject(o));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    b.version = o.TransformVersion();
    b.joined = true;
    b.configured = false;
    Configure(b);
    world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (!b.isKinematic) {
      b.body->setLinearVelocity(ToBt(rb.pendingVelocity_));
      b.body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
      b.body->applyCentralImpulse(ToBt(rb.pendingImpulse_));
    }
    rb.pendingVelocity_ = rb.pendingAngularVelocity_ = rb.pendingImpulse_ = Vec3(0.0f);
    liveBodies.push_back(&b);
    attachmentsDirty = true;  // colliders below it now belong to it
  }

  void RemoveBody(BodySlot& b) {
    if (!b.joined) return;
    // Its colliders leave with it and come back on their own (or into an outer body).
    world.removeRigidBody(b.body.get());
    std::vector<ColliderSlot*> members;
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

  // --- per step -----------------------------------------------------------------------

  void Flush() {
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

  void PushBodies() {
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
        if ((local.getOrigin() - m.local.getOrigin()).length2() > 1e-12f ||
            std::fabs(local.getRotation().dot(m.local.getRotation())) < 1.0f - 1e-7f) {
          m.local = local;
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

  void FollowTransforms() {
    rescaled.clear();
    for (ColliderSlot* s : followers) {
      const SceneObject& o = s->collider->Object();
      std::uint64_t v = o.TransformVersion();
      if (v == s->version) continue;
      s->version = v;
      if (glm::abs(o.LossyScale()) != s->scale) {
        rescaled.push_back(s);
        continue;
      }
      Place(*s, FrameFromObject(*s->collider));
      s->object->setWorldTransform(s->frame);
      world.updateSingleAabb(s->object.get());
    }
    for (ColliderSlot* s : rescaled) {
      Detach(*s);
      Enqueue(*s);
    }
    if (!rescaled.empty()) Flush();
  }

  void WriteBack() {
    for (BodySlot* b : liveBodies) {
      if (b->isKinematic) continue;
      const btTransform& t = b->body->getWorldTransform();
      SceneObject& o = b->component->Object();
      o.SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
      b->version = o.TransformVersion();
      for (ColliderSlot* m : b->members) {
        m->version = m->collider->Object().TransformVersion();
        Place(*m, t * m->local);
      }
      world.updateSingleAabb(b->body.get());
    }
  }

  ColliderSlot* ColliderOf(const PhysicsSlotBase* owner, int childIndex) const {
    if (owner == nullptr) return nullptr;
    if (!owner->isBody) return const_cast<ColliderSlot*>(static_cast<const ColliderSlot*>(owner));
    const auto* b = static_cast<const BodySlot*>(owner);
    if (childIndex >= 0 && static_cast<size_t>(childIndex) < b->members.size())
      return b->members[static_cast<size_t>(childIndex)];
    return b->members.size() == 1 ? b->members[0] : nullptr;
  }

  void CollectTriggerEntries() {
    touchingNext.clear();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const PhysicsSlotBase* a = OwnerOf(m->getBody0());
      const PhysicsSlotBase* b = OwnerOf(m->getBody1());
      if (!IsTriggerSlot(a) && !IsTriggerSlot(b)) continue;
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& p = m->getContactPoint(k);
        if (p.getDistance() > 0) continue;
        ColliderSlot* ca = ColliderOf(a, p.m_index0);
        ColliderSlot* cb = ColliderOf(b, p.m_index1);
        if (ca == nullptr || cb == nullptr || ca == cb) continue;
        // The trigger is told first; between two triggers, the older one.
        bool swap = ca->isTrigger != cb->isTrigger ? cb->isTrigger : cb->id < ca->id;
        if (swap) std::swap(ca, cb);
        std::uint32_t lo = std::min(ca->id, cb->id), hi = std::max(ca->id, cb->id);
        touchingNext.push_back({(std::uint64_t{lo} << 32) | hi, ca, cb});
      }
    }
    auto byKey = [](const TouchPair& x, const TouchPair& y) { return x.key < y.key; };
    std::sort(touchingNext.begin(), touchingNext.end(), byKey);
    touchingNext.erase(std::unique(touchingNext.begin(), touchingNext.end(),
                                   [](const TouchPair& x, const TouchPair& y) { return x.key == y.key; }),
                       touchingNext.end());
    entries.clear();
    // `touching` is sorted too: walk both.
    size_t j = 0;
    for (const TouchPair& p : touchingNext) {
      while (j < touching.size() && touching[j].key < p.key) ++j;
      if (j < touching.size() && touching[j].key == p.key) continue;
      entries.emplace_back(Handle<Collider>(p.first->collider), Handle<Collider>(p.second->collider));
    }
    touching.swap(touchingNext);
  }

  static void TellObject(SceneObject& o, Collider& other) {
    for (size_t i = 0; i < o.Components().size(); ++i) {
      Component* c = o.Components()[i].get();
      if (c->ActiveAndEnabled()) c->OnTriggerEnter(other);
    }
  }

  // The collider's object and, when it belongs to a body elsewhere, the body's object.
  static void TellSide(Collider& self, Collider& other) {
    SceneObject& o = self.Object();
    TellObject(o, other);
    RigidBody* rb = self.AttachedRigidBody();
    if (rb != nullptr && &rb->Object() != &o && self.InWorld()) TellObject(rb->Object(), other);
  }

  void SendTriggerEntries() {
    for (size_t i = 0; i < entries.size(); ++i) {
      Collider* a = entries[i].first.Get();
      Collider* b = entries[i].second.Get();
      if (a == nullptr || b == nullptr || !a->InWorld() || !b->InWorld()) continue;
      TellSide(*a, *b);
      a = entries[i].first.Get();
      b = entries[i].second.Get();
      if (a == nullptr || b == nullptr || !a->InWorld() || !b->InWorld()) continue;
      TellSide(*b, *a);
    }
    entries.clear();
  }

  // --- queries ------------------------------------------------------------------------

  // The layer is read when the query runs, so a layer changed in code counts at once.
  static bool LayerIn(const ColliderSlot& s, LayerMask mask) {
    int layer = s.sceneObject->Layer();
    return layer >= 0 && layer < 32 && (MaskOf(layer) & mask) != 0;
  }

  struct RayQuery {
    Vec3 origin;
    Vec3 dir;
    Vec3 inverseDir;
    LayerMask mask;
    bool triggers;
    float best;
    ColliderSlot* hit = nullptr;
    Vec3 normal{0.0f};
  };

  static void RayCollider(RayQuery& q, ColliderSlot& s, float tEnter, float tExit) {
    if (!LayerIn(s, q.mask) || (s.isTrigger && !q.triggers)) return;
    float t = 0;
    Vec3 n;
    if (s.volume.kind != detail::WorldVolume::Kind::Mesh) {
      if (detail::RayVolume(q.origin, q.dir, s.volume, q.best, t, n)) {
        q.best = t;
        q.hit = &s;
        q.normal = n;
      }
      return;
    }
    // Meshes: the ray clipped to the mesh's box, in the mesh's frame.
    float t1 = std::min(tExit, q.best);
    if (!(tEnter <= t1)) return;
    btVector3 from = s.frame.invXform(ToBt(q.origin + q.dir * tEnter));
    btVector3 to = s.frame.invXform(ToBt(q.origin + q.dir * t1));
    MeshRayCallback cb(from, to);
    static_cast<btBvhTriangleMeshShape*>(s.shape.get())->performRaycast(&cb, from, to);
    if (!cb.hit) return;
    t = tEnter + cb.m_hitFraction * (t1 - tEnter);
    if (!(t < q.best)) return;
    n = FromBt(s.frame.getBasis() * cb.normal);
    float len = glm::length(n);
    n = len > 0 ? n / len : -q.dir;
    if (glm::dot(n, q.dir) > 0) n = -n;
    q.best = t;
    q.hit = &s;
    q.normal = n;
  }

  static void SphereVsCollider(const Vec3& center, float radius, LayerMask mask, bool triggers,
                               ColliderSlot& s, std::vector<Collider*>& out) {
    if (!LayerIn(s, mask) || (s.isTrigger && !triggers)) return;
    if (s.volume.kind != detail::WorldVolume::Kind::Mesh) {
      if (detail::SphereMeetsVolume(center, radius, s.volume)) out.push_back(s.collider);
      return;
    }
    MeshSphereCallback cb;
    cb.center = FromBt(s.frame.invXform(ToBt(center)));
    cb.radius = radius;
    btVector3 lo = ToBt(cb.center - Vec3(radius)), hi = ToBt(cb.center + Vec3(radius));
    static_cast<const btConcaveShape*>(s.shape.get())->processAllTriangles(&cb, lo, hi);
    if (cb.hit) out.push_back(s.collider);
  }
};

// ---------------------------------------------------------------------------------------

SceneObject* RaycastHit::HitObject() const {
  if (RigidBody* rb = rigidBody.Get()) return &rb->Object();
  if (Collider* c = collider.Get()) return &c->Object();
  return nullptr;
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
  Leave(body);
  Impl& m = *impl_;
  size_t i = b->registryIndex;
  std::swap(m.bodies[i], m.bodies.back());
  m.bodies[i]->registryIndex = i;
  m.bodies.pop_back();
  body.slot_ = nullptr;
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

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, LayerMask mask,
                           float maxDistance) {
  hit = RaycastHit();
  float len = glm::length(direction);
  if (!(len > 0) || !std::isfinite(len) || !Finite(origin) || !(maxDistance > 0)) return false;
  EnsureSynced();
  Impl& m = *impl_;
  Impl::RayQuery q;
  q.origin = origin;
  q.dir = direction / len;
  q.inverseDir = detail::QueryTree::InverseDirection(q.dir);
  q.mask = mask;
  q.triggers = triggersInQueries_;
  q.best = std::min(maxDistance, kFarDistance);
  m.tree.Ray(q.origin, q.inverseDir, q.best, [&q](void* owner, float tEnter, float tExit) {
    Impl::RayCollider(q, *static_cast<ColliderSlot*>(owner), tEnter, tExit);
  });
  if (q.hit == nullptr) return false;
  hit.distance = q.best;
  hit.point = q.origin + q.dir * q.best;
  hit.normal = q.normal;
  hit.collider = Handle<Collider>(q.hit->collider);
  if (q.hit->body != nullptr) hit.rigidBody = Handle<RigidBody>(q.hit->body->component);
  return true;
}

void PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                                 LayerMask mask) {
  out.clear();
  if (!Finite(center) || !std::isfinite(radius) || radius < 0) return;
  EnsureSynced();
  Impl& m = *impl_;
  const bool triggers = triggersInQueries_;
  m.tree.Sphere(center, radius, [&](void* owner) {
    Impl::SphereVsCollider(center, radius, mask, triggers, *static_cast<ColliderSlot*>(owner), out);
  });
  std::sort(out.begin(), out.end(),
            [](const Collider* a, const Collider* b) { return a->slot_->id < b->slot_->id; });
}

}  // namespace engine
