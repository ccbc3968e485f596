// Rays and overlap spheres: the query tree finds the candidates, the shapes' own tests
// (ShapeMath, or the triangles of a mesh) decide.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/WorldInternal.h"

namespace engine {

namespace {

using detail::ColliderSlot;
using detail::Finite;

constexpr float kFarDistance = 1e7f;  // how far an unlimited ray is followed

struct MeshRayCallback final : btTriangleRaycastCallback {
  // Flags of 0 leave back faces in, so a triangle can be hit from either side.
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
    // Compares squares to avoid a root; a triangle exactly at the radius counts as hit.
    hit = glm::dot(p - center, p - center) <= radius * radius;
  }
  Vec3 center{0.0f};
  float radius = 0;
  bool hit = false;
};

// The state of one ray. `best` starts as the length limit and shrinks with each accepted hit, so
// at the end it is the distance to the nearest one.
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

// The layer is read when the query runs, so a layer changed in code counts at once.
bool LayerIn(const ColliderSlot& s, LayerMask mask) {
  int layer = s.sceneObject->Layer();
  return layer >= 0 && layer < 32 && (MaskOf(layer) & mask) != 0;
}

void RayCollider(RayQuery& q, ColliderSlot& s, float tEnter, float tExit) {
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
  // The box begins beyond the best hit so far, so no triangle in it can be nearer. The negated
  // form also rejects NaN.
  if (!(tEnter <= t1)) return;
  btVector3 from = s.frame.invXform(ToBt(q.origin + q.dir * tEnter));
  btVector3 to = s.frame.invXform(ToBt(q.origin + q.dir * t1));
  MeshRayCallback cb(from, to);
  static_cast<btBvhTriangleMeshShape*>(s.shape.get())->performRaycast(&cb, from, to);
  if (!cb.hit) return;
  // The fraction runs along the clipped piece, not the whole ray: entering at 4, leaving at 10 and
  // hitting at 0.5 gives 4 + 0.5 × 6 = 7.
  t = tEnter + cb.m_hitFraction * (t1 - tEnter);
  if (!(t < q.best)) return;
  n = FromBt(s.frame.getBasis() * cb.normal);
  float len = glm::length(n);
  // A normal without length cannot be normalised, so the reversed ray direction replaces it. The
  // next line turns the normal against the ray, whichever side of the triangle was hit.
  n = len > 0 ? n / len : -q.dir;
  if (glm::dot(n, q.dir) > 0) n = -n;
  q.best = t;
  q.hit = &s;
  q.normal = n;
}

void SphereVsCollider(const Vec3& center, float radius, LayerMask mask, bool triggers, ColliderSlot& s,
                      std::vector<Collider*>& out) {
  if (!LayerIn(s, mask) || (s.isTrigger && !triggers)) return;
  if (s.volume.kind != detail::WorldVolume::Kind::Mesh) {
    if (detail::SphereMeetsVolume(center, radius, s.volume)) out.push_back(s.collider);
    return;
  }
  MeshSphereCallback cb;
  // The sphere is taken into the mesh's frame rather than each triangle into the world. The frame
  // only turns and shifts, so the radius stays as it is.
  cb.center = FromBt(s.frame.invXform(ToBt(center)));
  cb.radius = radius;
  // The box round the sphere limits which triangles are visited.
  btVector3 lo = ToBt(cb.center - Vec3(radius)), hi = ToBt(cb.center + Vec3(radius));
  static_cast<const btConcaveShape*>(s.shape.get())->processAllTriangles(&cb, lo, hi);
  if (cb.hit) out.push_back(s.collider);
}

}  // namespace

SceneObject* RaycastHit::HitObject() const {
  // The body's object takes precedence over the collider's own, which may lie further down the
  // hierarchy. Both are handles and can come back null, hence the checks.
  if (RigidBody* rb = rigidBody.Get()) return &rb->Object();
  if (Collider* c = collider.Get()) return &c->Object();
  return nullptr;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, LayerMask mask,
                           float maxDistance) {
  hit = RaycastHit();
  float len = glm::length(direction);
  // Written as negated comparisons so that NaN fails too. The hit has already been reset, so a
  // refused ray leaves no old result behind.
  if (!(len > 0) || !std::isfinite(len) || !Finite(origin) || !(maxDistance > 0)) return false;
  EnsureSynced();
  Impl& m = *impl_;
  RayQuery q;
  q.origin = origin;
  q.dir = direction / len;
  q.inverseDir = detail::QueryTree::InverseDirection(q.dir);
  q.mask = mask;
  q.triggers = triggersInQueries_;
  // Also turns an infinite maxDistance into a finite length, which the end points built for the
  // mesh test need.
  q.best = std::min(maxDistance, kFarDistance);
  m.tree.Ray(q.origin, q.inverseDir, q.best, [&q](void* owner, float tEnter, float tExit) {
    RayCollider(q, *static_cast<ColliderSlot*>(owner), tEnter, tExit);
  });
  if (q.hit == nullptr) return false;
  hit.distance = q.best;
  hit.point = q.origin + q.dir * q.best;
  hit.normal = q.normal;
  hit.collider = Handle<Collider>(q.hit->collider);
  if (q.hit->body != nullptr) hit.rigidBody = Handle<RigidBody>(q.hit->body->component);
  return true;
}

// The result list is emptied even when the input is refused. A radius of 0 is accepted and tests a
// single point.
void PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                                 LayerMask mask) {
  out.clear();
  if (!Finite(center) || !std::isfinite(radius) || radius < 0) return;
  EnsureSynced();
  Impl& m = *impl_;
  const bool triggers = triggersInQueries_;
  m.tree.Sphere(center, radius, [&](void* owner) {
    SphereVsCollider(center, radius, mask, triggers, *static_cast<ColliderSlot*>(owner), out);
  });
  // The tree's visiting order depends on its layout; sorting by id gives callers a stable order,
  // the first registered first.
  std::sort(out.begin(), out.end(),
            [](const Collider* a, const Collider* b) { return a->slot_->id < b->slot_->id; });
}

}  // namespace engine
