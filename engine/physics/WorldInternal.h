#pragma once
// The world's records of colliders and bodies, with the solver types inside. Only the
// physics library's own source files include this.

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"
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

}  // namespace engine
