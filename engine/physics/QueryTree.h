#pragma once
// The tree that rays and overlap spheres walk: the boxes of the colliders in the world,
// in one flat array of four-wide nodes made from a binned surface-area split. Each node
// holds the boxes of its four children side by side (all the x minima, then all the y
// minima, ...), so that one pass tests a ray or a sphere against all four at once; a child
// is another node or an item. Boxes that move are refitted in place; the tree is rebuilt
// when items come or go, and now and then as refits loosen it.
//
// The four-lane box test uses SSE2 where there is SSE2 and plain code elsewhere (phones are
// ARM); both give the same results. Define BACKLINE_SCALAR_QUERIES to try the plain code
// on a desktop.

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__) && !defined(BACKLINE_SCALAR_QUERIES)
#include <emmintrin.h>
#endif

#include "engine/core/Math.h"

namespace engine::detail {

class QueryTree {
 public:
  static constexpr int kRefitsPerRebuild = 64;
  static constexpr int kWidth = 4;

  QueryTree();
  // A new item (it joins the tree at the next Prepare); returns its index.
  int Add(void* owner, const Vec3& min, const Vec3& max);
  // The item leaves at once: walks skip it from now on.
  void Remove(int item);
  void SetBounds(int item, const Vec3& min, const Vec3& max);
  // Rebuilds or refits as the changes since the last call require.
  void Prepare();
  size_t ItemCount() const { return live_; }

  // The inverse of a ray direction as Ray wants it: a zero or tiny component comes as
  // +-1e30, never infinity, so no NaN arises in the box tests.
  static Vec3 InverseDirection(const Vec3& dir) {
    Vec3 inv;
    for (int i = 0; i < 3; ++i) {
      const float v = dir[i] != 0 ? 1.0f / dir[i] : 1e30f;
      inv[i] = v > 1e30f ? 1e30f : (v < -1e30f ? -1e30f : v);
    }
    return inv;
  }
  // Visits the items whose boxes the ray enters before `best`, nearest first.
  // visit(owner, tEnter, tExit) may lower `best`; whatever starts beyond it is skipped.
  template <typename Visit>
  void Ray(const Vec3& origin, const Vec3& inverseDir, float& best, Visit&& visit);
  // Visits the items whose boxes meet the sphere, each once.
  template <typename Visit>
  void Sphere(const Vec3& center, float radius, Visit&& visit);

 private:
  struct Item {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    void* owner = nullptr;  // nullptr: free
    int lane = -1;          // node * kWidth + lane that holds its box, -1 before it joins
  };
  // Four child boxes as rows of four: minX, minY, minZ, maxX, maxY, maxZ. An empty lane
  // holds an inside-out box that nothing meets.
  struct alignas(16) Node {
    float bounds[6][kWidth];
    int child[kWidth];  // >= 0: a node; < 0: ~item; kNone: an empty lane
  };
  static constexpr int kNone = std::numeric_limits<int>::min();
  // The binary tree a build makes first, then folds into four-wide nodes.
  struct BuildNode {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    int left = -1;  // -1: a leaf
    int right = -1;
    int item = -1;  // a leaf's item
  };

  void Build();
  void Refit();
  int Split(int first, int count);
  // Returns the depth (in four-wide nodes) of the subtree it emitted at `nodeIndex`.
  int Emit(int buildNode, int nodeIndex);
  void SetLane(Node& node, int lane, const Vec3& min, const Vec3& max, int child);

  std::vector<Item> items_;
  std::vector<int> free_;
  std::vector<int> order_;  // scratch of a build: item indices being split
  std::vector<BuildNode> buildNodes_;
  std::vector<Node> nodes_;
  std::vector<int> stackChild_;  // the walks' stack, in columns
  std::vector<float> stackEnter_;
  std::vector<float> stackExit_;
  std::vector<int> released_;  // removed since the last rebuild
  size_t live_ = 0;
  bool structureChanged_ = false;
  bool boundsChanged_ = false;
  int refits_ = 0;
};

template <typename Visit>
void QueryTree::Ray(const Vec3& origin, const Vec3& inverseDir, float& best, Visit&& visit) {
  if (nodes_.empty()) return;
  // Per axis, the row of the plane the ray crosses first and of the one it leaves by.
  const int nearX = inverseDir.x >= 0 ? 0 : 3, nearY = inverseDir.y >= 0 ? 1 : 4,
            nearZ = inverseDir.z >= 0 ? 2 : 5;
  const int farX = 3 - nearX, farY = 5 - nearY, farZ = 7 - nearZ;
#if defined(__SSE2__) && !defined(BACKLINE_SCALAR_QUERIES)
  const __m128 ox = _mm_set1_ps(origin.x), oy = _mm_set1_ps(origin.y), oz = _mm_set1_ps(origin.z);
  const __m128 ix = _mm_set1_ps(inverseDir.x), iy = _mm_set1_ps(inverseDir.y), iz = _mm_set1_ps(inverseDir.z);
  const __m128 zero = _mm_setzero_ps();
#endif
  // The stack was sized for the tree's depth when it was built. Its columns are apart so
  // that an entry is never read back across two stores.
  int* stackChild = stackChild_.data();
  float* stackEnter = stackEnter_.data();
  float* stackExit = stackExit_.data();
  const Node* nodes = nodes_.data();
  int top = 0;
  int child = 0;
  float tEnter = 0, tExit = best;
  for (;;) {
    if (child < 0) {
      const Item& item = items_[static_cast<size_t>(~child)];
      if (item.owner != nullptr) visit(item.owner, tEnter, tExit);
    } else {
      const Node& n = nodes[child];
      alignas(16) float enter[kWidth];
      alignas(16) float exit[kWidth];
      unsigned hits;
#if defined(__SSE2__) && !defined(BACKLINE_SCALAR_QUERIES)
      {
        const __m128 ax = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(n.bounds[nearX]), ox), ix);
        const __m128 bx = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(n.bounds[farX]), ox), ix);
        const __m128 ay = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(n.bounds[nearY]), oy), iy);
        const __m128 by = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(n.bounds[farY]), oy), iy);
        const __m128 az = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(n.bounds[nearZ]), oz), iz);
        const __m128 bz = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(n.bounds[farZ]), oz), iz);
        const __m128 t0 = _mm_max_ps(_mm_max_ps(ax, ay), _mm_max_ps(az, zero));
        const __m128 t1 = _mm_min_ps(_mm_min_ps(bx, by), _mm_min_ps(bz, _mm_set1_ps(best)));
        _mm_store_ps(enter, t0);
        _mm_store_ps(exit, t1);
        hits = static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(t0, t1)));
      }
#else
      hits = 0;
      for (int k = 0; k < kWidth; ++k) {
        const float ax = (n.bounds[nearX][k] - origin.x) * inverseDir.x;
        const float bx = (n.bounds[farX][k] - origin.x) * inverseDir.x;
        const float ay = (n.bounds[nearY][k] - origin.y) * inverseDir.y;
        const float by = (n.bounds[farY][k] - origin.y) * inverseDir.y;
        const float az = (n.bounds[nearZ][k] - origin.z) * inverseDir.z;
        const float bz = (n.bounds[farZ][k] - origin.z) * inverseDir.z;
        float t0 = ax < ay ? ay : ax, t1 = bx < by ? bx : by;
        t0 = t0 < az ? az : t0;
        t0 = t0 < 0.0f ? 0.0f : t0;
        t1 = bz < t1 ? bz : t1;
        t1 = best < t1 ? best : t1;
        enter[k] = t0;
        exit[k] = t1;
        hits |= (t0 <= t1 ? 1u : 0u) << k;
      }
#endif
      // The lanes met: the walk goes on with the nearest and sets the others aside,
      // farthest first. One or two lanes are the common case.
      if (hits != 0) {
        const int k0 = std::countr_zero(hits);
        hits &= hits - 1;
        if (hits == 0) {
          child = n.child[k0];
          tEnter = enter[k0];
          tExit = exit[k0];
          continue;
        }
        const int k1 = std::countr_zero(hits);
        hits &= hits - 1;
        if (hits == 0) {
          const bool firstNearer = enter[k0] <= enter[k1];
          const int nearLane = firstNearer ? k0 : k1, farLane = firstNearer ? k1 : k0;
          stackChild[top] = n.child[farLane];
          stackEnter[top] = enter[farLane];
          stackExit[top] = exit[farLane];
          ++top;
          child = n.child[nearLane];
          tEnter = enter[nearLane];
          tExit = exit[nearLane];
          continue;
        }
        const int base = top;
        hits |= (1u << k0) | (1u << k1);
        do {
          const int k = std::countr_zero(hits);
          hits &= hits - 1;
          const float t = enter[k];
          int at = top++;
          while (at > base && stackEnter[at - 1] < t) {
            stackChild[at] = stackChild[at - 1];
            stackEnter[at] = stackEnter[at - 1];
            stackExit[at] = stackExit[at - 1];
            --at;
          }
          stackChild[at] = n.child[k];
          stackEnter[at] = t;
          stackExit[at] = exit[k];
        } while (hits != 0);
        --top;
        child = stackChild[top];
        tEnter = stackEnter[top];
        tExit = stackExit[top];
        continue;
      }
    }
    // The next nearest entry that still starts before the best hit.
    for (;;) {
      if (top == 0) return;
      --top;
      if (stackEnter[top] <= best) break;
    }
    child = stackChild[top];
    tEnter = stackEnter[top];
    tExit = stackExit[top];
  }
}

template <typename Visit>
void QueryTree::Sphere(const Vec3& center, float radius, Visit&& visit) {
  if (nodes_.empty()) return;
  const float r2 = radius * radius;
  int* stack = stackChild_.data();
  const Node* nodes = nodes_.data();
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const int index = stack[--top];
    if (index < 0) {
      const Item& item = items_[static_cast<size_t>(~index)];
      if (item.owner != nullptr) visit(item.owner);
      continue;
    }
    const Node& n = nodes[index];
    for (int k = 0; k < kWidth; ++k) {
      // The squared distance from the centre to the box (inside-out boxes are far away).
      float d2 = 0;
      for (int axis = 0; axis < 3; ++axis) {
        const float c = (&center.x)[axis];
        const float lo = n.bounds[axis][k], hi = n.bounds[axis + 3][k];
        const float d = c < lo ? lo - c : (c > hi ? c - hi : 0.0f);
        d2 += d * d;
      }
      if (d2 <= r2 && n.child[k] != kNone) stack[top++] = n.child[k];
    }
  }
}

}  // namespace engine::detail
