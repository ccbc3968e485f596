#pragma once
// The world's records of colliders and bodies and the world's own state (the solver, the
// pending and moving lists, the trigger contacts, the query tree). Only the physics library's
// own source files include this. The world's work is split by concern:
//
//   PhysicsWorld.cpp      the service: registration, the sync before queries, the step's order
//   PhysicsColliders.cpp  colliders entering and leaving the world, their shapes and places
//   PhysicsBodies.cpp     rigid bodies: settings, solids, poses pushed in and written back
//   PhysicsTriggers.cpp   trigger contacts: the entries of a step, sent to both sides
//   PhysicsQueries.cpp    rays and overlap spheres on the query tree

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PairBroadphase.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/QueryTree.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/ShapeMath.h"

namespace engine {

inline btVector3 ToBt(const Vec3& v) {
  return btVector3(v.x, v.y, v.z);
}
inline Vec3 FromBt(const btVector3& v) {
  return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quat& q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat FromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

// What a collision object's user pointer points at.
struct PhysicsSlotBase {
  bool isBody = false;
};

struct PhysicsWorld::ColliderSlot : PhysicsSlotBase {
  // What a query looks at first, kept together.
  bool isTrigger = false;
  const SceneObject* sceneObject = nullptr;  // the collider's object, whose layer a query reads
  detail::WorldVolume volume;
  Collider* collider = nullptr;
  std::uint32_t id = 0;
  size_t registryIndex = 0;
  bool active = false;       // activated: wants to be in the world
  bool pending = false;      // waits for the next sync to enter
  bool joined = false;       // in the world now
  bool isStatic = false;     // on a static object: never moves, so never checked
  BodySlot* body = nullptr;  // the body it belongs to
  bool inCompound = false;   // part of the body's solid shape (else its own collision object)
  int axis = 1;              // capsule
  float halfSegment = 0;     // capsule
  Vec3 scale{1.0f};          // the object's scale the shape was built for
  std::unique_ptr<btTriangleMesh> mesh;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;
  btTransform local = btTransform::getIdentity();  // in the body's frame, for compound members
  btTransform frame = btTransform::getIdentity();  // the shape's frame in the world
  std::uint64_t version = 0;                       // the object's transform version last seen
  int followIndex = -1;
  int treeItem = -1;  // in the query tree
};

struct PhysicsWorld::BodySlot : PhysicsSlotBase {
  RigidBody* component = nullptr;
  std::uint32_t id = 0;
  size_t registryIndex = 0;
  bool active = false;
  bool pending = false;
  bool joined = false;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderSlot*> members;  // compound children, in order of id
  // The settings as given to the solver.
  bool configured = false;
  float mass = 0, drag = 0, angularDrag = 0;
  bool freezeRotation = false, useGravity = true, isKinematic = false;
  bool massRefused = false;
  std::uint64_t version = 0;
};

namespace detail {

using ColliderSlot = PhysicsWorld::ColliderSlot;
using BodySlot = PhysicsWorld::BodySlot;

inline const PhysicsSlotBase* OwnerOf(const btCollisionObject* object) {
  return static_cast<const PhysicsSlotBase*>(object->getUserPointer());
}

inline const BodySlot* BodyOf(const PhysicsSlotBase* owner) {
  if (owner == nullptr) return nullptr;
  if (owner->isBody) return static_cast<const BodySlot*>(owner);
  return static_cast<const ColliderSlot*>(owner)->body;
}

inline bool IsTriggerSlot(const PhysicsSlotBase* owner) {
  return owner != nullptr && !owner->isBody && static_cast<const ColliderSlot*>(owner)->isTrigger;
}

inline bool IsDynamicBody(const PhysicsSlotBase* owner) {
  return owner != nullptr && owner->isBody && !static_cast<const BodySlot*>(owner)->isKinematic;
}

inline bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// "BoxCollider on Player/Main Camera", for the log.
inline std::string Describe(const Component& c) {
  return std::string(c.TypeName()) + " on " + c.Object().Path();
}

// A collider's shape frame from its object's transform.
inline btTransform FrameFromObject(const Collider& c) {
  const SceneObject& o = c.Object();
  return btTransform(ToBt(o.Rotation()), ToBt(o.TransformPoint(c.center)));
}

inline btTransform BodyFrameFromObject(const SceneObject& o) {
  return btTransform(ToBt(o.Rotation()), ToBt(o.Position()));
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

}  // namespace detail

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

  detail::PairFilter filter;  // outlives the pair cache that points at it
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

  // What is due before a step or a query: new bodies, then colliders that wait to enter
  // (or to move into a body); PhysicsWorld.cpp.
  void Flush();

  // Colliders (PhysicsColliders.cpp).
  BodySlot* FindBody(const Collider& c) const;  // the nearest joined body at or above it
  void Enqueue(ColliderSlot& s);
  void Unqueue(ColliderSlot& s);
  // Builds the collider's shape and enters it: into its body's solid or as its own object.
  void Attach(ColliderSlot& s);
  void Detach(ColliderSlot& s);
  // Builds the shape for the collider's fields and its object's scale; false with a reason.
  bool BuildShape(ColliderSlot& s, std::string& err);
  // Places the query volume at a world frame.
  void Place(ColliderSlot& s, const btTransform& frame);
  void AddToTree(ColliderSlot& s);
  void RemoveFromTree(ColliderSlot& s);
  // Moves body-less colliders whose objects moved; a rescaled one is built again.
  void FollowTransforms();

  // Bodies (PhysicsBodies.cpp).
  // Gives the solver the body's settings; the body is out of the world meanwhile.
  void Configure(BodySlot& b);
  bool SettingsChanged(const BodySlot& b) const;
  void Reconfigure(BodySlot& b);
  // Rebuilds the body's solid from its members (in id order) and its mass properties.
  void RebuildCompound(BodySlot& b);
  void CreateBody(BodySlot& b);
  void RemoveBody(BodySlot& b);
  // Before a step: settings changed, objects moved by someone else, members moved on the body.
  void PushBodies();
  // After a step: the dynamic bodies' poses onto their objects and their members' volumes.
  void WriteBack();

  // Trigger contacts (PhysicsTriggers.cpp).
  void DropPairsOf(const ColliderSlot& s);
  // The contacts of the step just taken that were not there before.
  void CollectTriggerEntries();
  void SendTriggerEntries();
};

}  // namespace engine
