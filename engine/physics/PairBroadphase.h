#pragma once
// The solver's broadphase for a world of few rigid bodies among many colliders without one
// (walls, props, and above all the hit zones and hands of a crowd of zombies).
//
// Proxies added in the static filter group ("loose": colliders without a body) never pair
// with each other, so they are never even looked at together: loose proxies live in one
// tree, bodies in another; a moved loose proxy is tested against the bodies' tree only, a
// moved body against both. With a packed crowd the cost of a step then grows with the crowd,
// not with the number of hit zones touching each other. Whether a found pair is kept is
// still the pair cache's filter's decision.
//
// Leaves are kept fattened by a small margin, so that a collider moving a little stays in
// its leaf; a pair lives while the two leaves overlap. Nothing is allocated while proxies
// only move.
//
// Only the physics library's own source files include this.

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

namespace engine::detail {

class PairBroadphase final : public btBroadphaseInterface {
 public:
  PairBroadphase();
  ~PairBroadphase() override;
  PairBroadphase(const PairBroadphase&) = delete;
  PairBroadphase& operator=(const PairBroadphase&) = delete;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                 void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                 btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin, const btVector3& aabbMax) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                btBroadphaseAabbCallback& callback) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
  const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  void printStats() override {}

  // Rebuilds both trees from the top (after many colliders came at once).
  void Rebuild();

  // How far a leaf reaches beyond its collider's box.
  static constexpr btScalar kLeafMargin = 0.05f;

  struct Proxy;

 private:
  // Pairs the proxy with every proxy of `tree` whose leaf its leaf overlaps.
  void PairWith(Proxy& proxy, btDbvt& tree);

  btDbvt bodies_;
  btDbvt loose_;
  btHashedOverlappingPairCache pairs_;
  btNodeStack stack_;  // the tree walks' own, kept between calls
  int nextId_ = 1;
};

}  // namespace engine::detail
