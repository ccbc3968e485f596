// Colliders entering and leaving the world: their shapes, their places in the query tree,
// and the ones on moving objects followed before each step and query.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/WorldInternal.h"

namespace engine {

namespace {

using detail::BodySlot;
using detail::ColliderSlot;
using detail::Describe;
using detail::Finite;
using detail::FrameFromObject;

// The box round a collider's volume, for the query tree.
void Bounds(const ColliderSlot& s, Vec3& lo, Vec3& hi) {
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
      // Each world extent sums what the three turned half-axes contribute to it. Half sizes (2, 1,
      // 1) turned 45° about Z give 0.707 × 2 + 0.707 × 1, about 2.12, in both x and y, and 1 in z.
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

}  // namespace

// Walks from the collider's own object upwards, so the nearest body wins. A body that has not
// joined is passed over and an outer one may be found instead; Flush compares this answer with
// s.body to find colliders that must change owner.
BodySlot* PhysicsWorld::Impl::FindBody(const Collider& c) const {
  for (const SceneObject* o = &c.Object(); o != nullptr; o = o->Parent()) {
    RigidBody* rb = o->FindComponent<RigidBody>();
    if (rb != nullptr && rb->slot_ != nullptr && rb->slot_->joined) return rb->slot_;
  }
  return nullptr;
}

void PhysicsWorld::Impl::Enqueue(ColliderSlot& s) {
  if (s.pending) return;
  s.pending = true;
  pendingColliders.push_back(&s);
}

// Undoes Attach and does not queue the collider again; callers that want it back call Enqueue.
void PhysicsWorld::Impl::Detach(ColliderSlot& s) {
  if (!s.joined) return;
  DropPairsOf(s);
  RemoveFromTree(s);
  if (s.inCompound) {
    BodySlot& b = *s.body;
    b.members.erase(std::remove(b.members.begin(), b.members.end(), &s), b.members.end());
    s.inCompound = false;
    // Must run before the shape is released below, since the old compound still points at it.
    RebuildCompound(b);
  } else {
    world.removeCollisionObject(s.object.get());
    if (s.followIndex >= 0) {
      auto i = static_cast<size_t>(s.followIndex);
      // The last follower fills the gap. When s is itself the last, the next line writes its own
      // index back, so followIndex may be set to -1 only after the pop.
      followers[i] = followers.back();
      followers[i]->followIndex = s.followIndex;
      followers.pop_back();
      s.followIndex = -1;
    }
  }
  // Released from user to used: the object points at the shape, and a mesh shape points at the
  // triangle data.
  s.object.reset();
  s.shape.reset();
  s.mesh.reset();
  s.body = nullptr;
  s.joined = false;
  --joinedColliders;
}

void PhysicsWorld::Impl::Unqueue(ColliderSlot& s) {
  if (!s.pending) return;
  pendingColliders.erase(std::remove(pendingColliders.begin(), pendingColliders.end(), &s),
                         pendingColliders.end());
  s.pending = false;
}

// Builds the shape for the collider's fields and its object's scale; false with a reason.
bool PhysicsWorld::Impl::BuildShape(ColliderSlot& s, std::string& err) {
  const Collider& c = *s.collider;
  // The sign is dropped, so a mirrored object still gets positive sizes.
  Vec3 sc = glm::abs(c.Object().LossyScale());
  // The scale is baked into the shape; FollowTransforms compares against this copy to see when a
  // new shape is needed.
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
      // The margin lies inside the box, so it may not exceed the smallest half size: a plate with
      // half height 0.01 gets a margin of 0.01 instead of 0.04.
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
      // A sphere cannot stretch, so the largest axis counts: radius 0.5 at scale (1, 2, 3) becomes
      // 1.5.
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
      // The modulo picks the two axes across the capsule: for Y (1) they are Z (2) and X (0). The
      // larger scale of the two sizes the radius.
      float r = cap.radius * std::max(sc[(axis + 1) % 3], sc[(axis + 2) % 3]);
      // The height includes both caps: height 2 and radius 0.5 leave a half segment of 1 - 0.5 =
      // 0.5. A height below twice the radius gives 0, which is a sphere.
      float half = std::max(0.0f, cap.height * sc[axis] * 0.5f - r);
      s.axis = axis;
      s.halfSegment = half;
      // The capsule shapes take the distance between the cap centres, not the full height, hence 2
      // * half.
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
      // The bound skips an incomplete triple at the end of the index list.
      for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        btVector3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = ToBt((verts[static_cast<size_t>(tris[i + k])] - c.center) * sc);
        mesh->addTriangle(p[0], p[1], p[2]);
      }
      if (mesh->getNumTriangles() == 0) {
        err = "the mesh has no triangles";
        return false;
      }
      // The shape refers to the triangle data without owning it, so s.mesh has to live as long as
      // s.shape.
      s.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      s.mesh = std::move(mesh);
      s.volume.kind = detail::WorldVolume::Kind::Mesh;
      return true;
    }
  }
  err = "unknown collider kind";
  return false;
}

// Places the query volume at a world frame.
void PhysicsWorld::Impl::Place(ColliderSlot& s, const btTransform& frame) {
  // Solver objects are not moved here, only the volume used by queries; callers move the solver's
  // side themselves.
  s.frame = frame;
  detail::WorldVolume& v = s.volume;
  v.center = FromBt(frame.getOrigin());
  v.axes = glm::mat3_cast(FromBt(frame.getRotation()));
  if (v.kind == detail::WorldVolume::Kind::Capsule) {
    Vec3 along = v.axes[s.axis] * s.halfSegment;
    v.segmentA = v.center - along;
    v.segmentB = v.center + along;
  }
  // Before AddToTree there is no tree item and just the volume is set; later calls also refresh
  // the box in the tree.
  if (s.treeItem >= 0) {
    Vec3 lo, hi;
    Bounds(s, lo, hi);
    tree.SetBounds(s.treeItem, lo, hi);
  }
}

// Place must have run first, because the box is computed from the placed volume.
void PhysicsWorld::Impl::AddToTree(ColliderSlot& s) {
  Vec3 lo, hi;
  Bounds(s, lo, hi);
  s.treeItem = tree.Add(&s, lo, hi);
}

void PhysicsWorld::Impl::RemoveFromTree(ColliderSlot& s) {
  tree.Remove(s.treeItem);
  s.treeItem = -1;
}

void PhysicsWorld::Impl::Attach(ColliderSlot& s) {
  // Cleared even if the shape fails below: a refused collider is not retried until something
  // queues it again.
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
  // Solid, non-mesh colliders under a body become part of its compound. The rest get a collision
  // object of their own; for a trigger or mesh under a body, s.body still records the owner.
  if (s.body != nullptr && !s.isTrigger && !mesh) {
    s.inCompound = true;
    BodySlot& b = *s.body;
    // Sorted by id, so the child order does not depend on the order in which colliders were
    // attached.
    b.members.insert(
        std::upper_bound(b.members.begin(), b.members.end(), &s,
                         [](const ColliderSlot* x, const ColliderSlot* y) { return x->id < y->id; }),
        &s);
    // The rebuild also places s, which gives AddToTree a valid volume to bound.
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
  // Colliders on static objects are not followed: later moves of such an object do not reach them
  // here.
  if (!s.isStatic) {
    s.followIndex = static_cast<int>(followers.size());
    followers.push_back(&s);
  }
  AddToTree(s);
}

// Handles colliders with their own collision object; those inside a compound are followed by
// PushBodies.
void PhysicsWorld::Impl::FollowTransforms() {
  rescaled.clear();
  for (ColliderSlot* s : followers) {
    const SceneObject& o = s->collider->Object();
    std::uint64_t v = o.TransformVersion();
    if (v == s->version) continue;
    s->version = v;
    if (glm::abs(o.LossyScale()) != s->scale) {
      // Only noted for now: Detach reorders `followers`, which would upset the loop running over
      // it.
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
  // Flushing at once brings the rescaled colliders back within the same sync, so the step or query
  // that follows finds them.
  if (!rescaled.empty()) Flush();
}

}  // namespace engine
