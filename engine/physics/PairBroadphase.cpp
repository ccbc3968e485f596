/*
 * Finds the pairs of boxes close enough to touch for Bullet's solver, using one tree for bodies
 * and one for loose proxies. Creating a proxy, or moving it out of its leaf, adds its pairs to the
 * shared cache at once; calculateOverlappingPairs later drops those whose leaves have parted. Ray
 * and box queries walk both trees and pass the proxies they reach to Bullet's callback. A proxy
 * and its leaf point at each other, so they have to be removed together.
 */
#include "engine/physics/PairBroadphase.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>

#include <initializer_list>

namespace engine::detail {

struct PairBroadphase::Proxy final : btBroadphaseProxy {
  Proxy(const btVector3& lo, const btVector3& hi, void* user, int group, int mask)
      : btBroadphaseProxy(lo, hi, user, group, mask) {}
  // The proxy's node in its tree. The node's data points back here, which is how a tree walk gets
  // from a leaf to its proxy.
  btDbvtNode* leaf = nullptr;
  // Set once from the filter group and used to pick the tree from then on; changing it on a live
  // proxy would make removal and updates go to the wrong tree.
  bool loose = false;  // no body: never pairs with another loose proxy
};

namespace {

using Proxy = PairBroadphase::Proxy;

// A box from 0 to 1 gets a leaf from -0.05 to 1.05, so two colliders can already pair across a gap
// of almost 0.1.
btDbvtVolume LeafVolume(const btVector3& lo, const btVector3& hi) {
  btDbvtVolume v = btDbvtVolume::FromMM(lo, hi);
  v.Expand(btVector3(PairBroadphase::kLeafMargin, PairBroadphase::kLeafMargin, PairBroadphase::kLeafMargin));
  return v;
}

// A body walking its own tree meets its own leaf, which must not become a pair. The hashed cache
// keeps one entry per pair, so finding a known pair again adds no second one.
struct AddPairs final : btDbvt::ICollide {
  AddPairs(Proxy& p, btOverlappingPairCache& c) : self(p), cache(c) {}
  void Process(const btDbvtNode* n) override {
    auto* other = static_cast<Proxy*>(n->data);
    if (other != &self) cache.addOverlappingPair(&self, other);
  }
  Proxy& self;
  btOverlappingPairCache& cache;
};

// The callback's return value is dropped, so it cannot end the walk early.
struct AabbVisit final : btDbvt::ICollide {
  explicit AabbVisit(btBroadphaseAabbCallback& c) : callback(c) {}
  void Process(const btDbvtNode* n) override { callback.process(static_cast<Proxy*>(n->data)); }
  btBroadphaseAabbCallback& callback;
};

}  // namespace

PairBroadphase::PairBroadphase() {
  stack_.reserve(btDbvt::DOUBLE_STACKSIZE);
}

PairBroadphase::~PairBroadphase() {
  // The world removes its objects before the broadphase goes; anything left is freed here.
  btAlignedObjectArray<const btDbvtNode*> leaves;
  for (btDbvt* tree : {&bodies_, &loose_}) {
    leaves.resize(0);
    // An empty tree has a null root, which extractLeaves would dereference. Only the proxies are
    // deleted here; the trees free their own nodes.
    if (tree->m_root != nullptr) btDbvt::extractLeaves(tree->m_root, leaves);
    for (int i = 0; i < leaves.size(); ++i) delete static_cast<Proxy*>(leaves[i]->data);
  }
}

// Reads the proxy's stored leaf volume, so the leaf has to be inserted or updated before this
// call.
void PairBroadphase::PairWith(Proxy& proxy, btDbvt& tree) {
  AddPairs add(proxy, pairs_);
  tree.collideTVNoStackAlloc(tree.m_root, proxy.leaf->volume, stack_, add);
}

btBroadphaseProxy* PairBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int,
                                               void* userPtr, int collisionFilterGroup,
                                               int collisionFilterMask, btDispatcher*) {
  auto* p = new Proxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
  // The hashed cache orders and hashes pairs by this id, so it must be unique and set before the
  // first pair is added.
  p->m_uniqueId = nextId_++;
  p->loose = (collisionFilterGroup & btBroadphaseProxy::StaticFilter) != 0;
  p->leaf = (p->loose ? loose_ : bodies_).insert(LeafVolume(aabbMin, aabbMax), p);
  PairWith(*p, bodies_);
  if (!p->loose) PairWith(*p, loose_);
  return p;
}

void PairBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto* p = static_cast<Proxy*>(proxy);
  // The pairs go first, while the proxy still exists, because the cache's entries point at it.
  pairs_.removeOverlappingPairsContainingProxy(p, dispatcher);
  (p->loose ? loose_ : bodies_).remove(p->leaf);
  delete p;
}

void PairBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher*) {
  auto* p = static_cast<Proxy*>(proxy);
  p->m_aabbMin = aabbMin;
  p->m_aabbMax = aabbMax;
  btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  // A box edge at 1 has its leaf edge at 1.05: moving to 1.04 changes nothing, while 1.06 moves
  // the leaf edge to 1.11 and looks for new pairs. Pairs that ended stay until
  // calculateOverlappingPairs.
  if (!(p->loose ? loose_ : bodies_).update(p->leaf, box, kLeafMargin)) return;  // still inside its leaf
  PairWith(*p, bodies_);
  if (!p->loose) PairWith(*p, loose_);
}

void PairBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

// Leaves are larger than the boxes in them, so the callback can receive a proxy whose own box the
// ray misses.
void PairBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                             btBroadphaseRayCallback& rayCallback, const btVector3&, const btVector3&) {
  AabbVisit visit(rayCallback);
  for (btDbvt* tree : {&bodies_, &loose_})
    if (tree->m_root != nullptr) btDbvt::rayTest(tree->m_root, rayFrom, rayTo, visit);
}

// The walk runs on stack_, which createProxy and setAabb use too, so the callback must not call
// these or start another box query.
void PairBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                              btBroadphaseAabbCallback& callback) {
  AabbVisit visit(callback);
  const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  for (btDbvt* tree : {&bodies_, &loose_}) tree->collideTVNoStackAlloc(tree->m_root, box, stack_, visit);
}

void PairBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  // Pairs whose leaves have come apart go; from the end, as a removal moves the last pair in.
  btBroadphasePairArray& all = pairs_.getOverlappingPairArray();
  for (int i = all.size() - 1; i >= 0; --i) {
    const btBroadphasePair& pair = all[i];
    const auto* a = static_cast<const Proxy*>(pair.m_pProxy0);
    const auto* b = static_cast<const Proxy*>(pair.m_pProxy1);
    if (!Intersect(a->leaf->volume, b->leaf->volume))
      pairs_.removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
  }
  // A few leaves put back in better places each step keep the loose tree's walks short.
  loose_.optimizeIncremental(1 + loose_.m_leaves / 128);
  // The loose tree gets one pass plus one for each full 128 leaves: 1000 leaves give 1 + 7 = 8.
  // The bodies' tree gets a single pass.
  bodies_.optimizeIncremental(1);
}

// Only the inner nodes are built anew. The leaves survive, so each proxy's leaf pointer and the
// cached pairs stay valid.
void PairBroadphase::Rebuild() {
  bodies_.optimizeTopDown();
  loose_.optimizeTopDown();
}

// The first tree that is not empty replaces the starting box instead of merging with it; otherwise
// leaves from 5 to 8 would report 0 to 8. With both trees empty the result is a point at the
// origin.
void PairBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  btDbvtVolume box = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
  bool any = false;
  for (const btDbvt* tree : {&bodies_, &loose_}) {
    if (tree->m_root == nullptr) continue;
    if (any)
      Merge(box, tree->m_root->volume, box);
    else
      box = tree->m_root->volume;
    any = true;
  }
  aabbMin = box.Mins();
  aabbMax = box.Maxs();
}

}  // namespace engine::detail
