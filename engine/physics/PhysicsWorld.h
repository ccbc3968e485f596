#pragma once
// The physics service: colliders, rigid bodies, trigger contacts and the queries the game
// asks of them (closest hit along a ray, every collider meeting a sphere). The solver
// inside is kept out of this header.
//
//   PhysicsWorld physics;                      // declared before the engine: it must outlive it
//   Engine engine;
//   engine.SetService<PhysicsWorld>(&physics);
//   engine.AddSystem(&physics);
//
//   RaycastHit hit;
//   if (physics.Raycast(origin, direction, hit, MaskFromNames({"Hitbox", "Default"})))
//     if (auto* reg = hit.HitObject()->FindComponent<HitReg>()) reg->RegisterHit(damage);

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace engine {

class Collider;
class RigidBody;
class SceneObject;

// What a ray met first.
struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  // unit, facing back along the ray
  float distance = 0;
  Handle<Collider> collider;
  Handle<RigidBody> rigidBody;  // the body the collider belongs to, empty for a collider without one

  // The object that owns the hit: the rigid body's object when the collider belongs to a
  // body, otherwise the collider's own object. nullptr when nothing was hit.
  SceneObject* HitObject() const;
};

class PhysicsWorld final : public System {
 public:
  // Physics runs early among the systems' physics steps.
  static constexpr int kOrder = -100;

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  int Order() const override { return kOrder; }
  // One solver step of `dt`: pushes moved transforms into the world, steps the bodies,
  // writes their poses back to their objects and sends the trigger entries.
  void OnPhysicsStep(Engine& engine, float dt) override;

  Vec3 Gravity() const;
  void SetGravity(const Vec3& gravity);
  // Whether rays and overlap spheres meet trigger colliders (they do by default).
  bool TriggersInQueries() const { return triggersInQueries_; }
  void SetTriggersInQueries(bool on) { triggersInQueries_ = on; }

  // The closest collider on a layer of `mask` that the ray enters within `maxDistance`
  // (unlimited by default). A ray that starts inside a box, sphere or capsule does not
  // meet that collider; mesh colliders are met from either side. False for a zero or
  // non-finite direction.
  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, LayerMask mask = kAllLayers,
               float maxDistance = std::numeric_limits<float>::infinity());
  // Every collider on a layer of `mask` whose volume meets the sphere, in the order the
  // colliders were made. `out` is cleared first and keeps its storage.
  void OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                     LayerMask mask = kAllLayers);

  // Brings new colliders and bodies in and moves colliders whose objects moved. Runs by
  // itself at each physics step and before the first query after each frame's start;
  // call it after moving objects if a later query in the same frame (or between frames)
  // must see the new places.
  void SyncTransforms();

  // Colliders and bodies that take part in the world now (for tests and tools).
  size_t ColliderCount() const;
  size_t BodyCount() const;

  // The world's records of its colliders and bodies (defined where the solver lives).
  struct ColliderSlot;
  struct BodySlot;
  struct Impl;

 private:
  friend class Collider;
  friend class RigidBody;

  // Called by the components: once created, when they are activated and deactivated,
  // and when they are destroyed.
  void Register(Collider& collider);
  void Join(Collider& collider);
  void Leave(Collider& collider);
  void Unregister(Collider& collider);
  void Register(RigidBody& body);
  void Join(RigidBody& body);
  void Leave(RigidBody& body);
  void Unregister(RigidBody& body);

  void EnsureSynced();

  std::unique_ptr<Impl> impl_;
  bool triggersInQueries_ = true;
};

}  // namespace engine
