#pragma once
// The tree that rays and overlap spheres walk: the boxes of the colliders in the world,
// in one flat array built by surface-area splits. Boxes that move are refitted in place;
// the tree is rebuilt when colliders come or go, and now and then as refits loosen it.

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Math.h"

namespace engine::detail {

class QueryTree {
 public:
  static constexpr int kRefitsPerRebuild = 64;

  QueryTree();
  // A new item (it joins the tree at the next Prepare); returns its index.
  int Add(void* owner, const Vec3& min, const Vec3& max);
  // The item leaves at once: walks skip it from now on.
  void Remove(int item);
  void SetBounds(int item, const Vec3& min, const Vec3& max);
  // Rebuilds or refits as the changes since the last call require.
  void Prepare();
  size_t ItemCount() const { return live_; }

  // Visits the items whose boxes the ray enters before `best`, nearest subtrees first.
  // visit(owner, tEnter, tExit) may lower `best`; subtrees beyond it are skipped.
  template <typename Visit>
  void Ray(const Vec3& origin, const Vec3& inverseDir, float& best, Visit&& visit);
  // Visits the items whose boxes meet the sphere.
  template <typename Visit>
  void Sphere(const Vec3& center, float radius, Visit&& visit);

 private:
  struct Item {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    void* owner = nullptr;  // nullptr: free
  };
  struct Node {
    Vec3 min{0.0f};
    int first = 0;  // leaf: first index into order_; inner: index of the left child (the right follows)
    Vec3 max{0.0f};
    int count = 0;  // items in a leaf; 0 for an inner node
  };
  struct StackEntry {
    int node;
    float tEnter;
  };

  void Build();
  void Refit();
  // Returns the depth of the subtree it made.
  int Split(int nodeIndex, int first, int count);

  // Entry and exit of the ray in a box, clipped to [0, best]. A zero direction component
  // comes as an inverse of 1e30, never infinity, so no NaN arises. Forced inline: it is the
  // heart of every walk and the compiler's own choice costs a quarter of the ray time.
  [[gnu::always_inline]] static bool RayBox(const Vec3& origin, const Vec3& inverseDir, const Vec3& min,
                                            const Vec3& max, float best, float& tEnter, float& tExit) {
    float ax = (min.x - origin.x) * inverseDir.x, bx = (max.x - origin.x) * inverseDir.x;
    float ay = (min.y - origin.y) * inverseDir.y, by = (max.y - origin.y) * inverseDir.y;
    float az = (min.z - origin.z) * inverseDir.z, bz = (max.z - origin.z) * inverseDir.z;
    float t0 = Max(Max(Min(ax, bx), Min(ay, by)), Max(Min(az, bz), 0.0f));
    float t1 = Min(Min(Max(ax, bx), Max(ay, by)), Min(Max(az, bz), best));
    tEnter = t0;
    tExit = t1;
    return t0 <= t1;
  }
  static float Min(float a, float b) { return b < a ? b : a; }
  static float Max(float a, float b) { return a < b ? b : a; }

  std::vector<Item> items_;
  std::vector<int> free_;
  std::vector<int> order_;  // item indices, grouped by leaf
  std::vector<Node> nodes_;
  std::vector<StackEntry> stack_;
  std::vector<int> released_;  // removed since the last rebuild
  size_t live_ = 0;
  bool structureChanged_ = false;
  bool boundsChanged_ = false;
  int refits_ = 0;
};

template <typename Visit>
void QueryTree::Ray(const Vec3& origin, const Vec3& inverseDir, float& best, Visit&& visit) {
  if (nodes_.empty()) return;
  float t0 = 0, t1 = 0;
  if (!RayBox(origin, inverseDir, nodes_[0].min, nodes_[0].max, best, t0, t1)) return;
  // The stack was sized for the tree's depth when it was built.
  StackEntry* stack = stack_.data();
  int top = 0;
  stack[top++] = {0, t0};
  const Node* nodes = nodes_.data();
  while (top > 0) {
    StackEntry e = stack[--top];
    if (e.tEnter > best) continue;
    const Node& n = nodes[e.node];
    if (n.count > 0) {
      for (int i = n.first; i < n.first + n.count; ++i) {
        const Item& item = items_[static_cast<size_t>(order_[static_cast<size_t>(i)])];
        float a = 0, b = 0;
        if (item.owner != nullptr && RayBox(origin, inverseDir, item.min, item.max, best, a, b))
          visit(item.owner, a, b);
      }
      continue;
    }
    const Node& l = nodes[n.first];
    const Node& r = nodes[n.first + 1];
    float la = 0, lb = 0, ra = 0, rb = 0;
    bool hl = RayBox(origin, inverseDir, l.min, l.max, best, la, lb);
    bool hr = RayBox(origin, inverseDir, r.min, r.max, best, ra, rb);
    if (hl && hr) {
      if (ra < la) {
        stack[top++] = {n.first, la};
        stack[top++] = {n.first + 1, ra};
      } else {
        stack[top++] = {n.first + 1, ra};
        stack[top++] = {n.first, la};
      }
    } else if (hl) {
      stack[top++] = {n.first, la};
    } else if (hr) {
      stack[top++] = {n.first + 1, ra};
    }
  }
}

template <typename Visit>
void QueryTree::Sphere(const Vec3& center, float radius, Visit&& visit) {
  if (nodes_.empty()) return;
  const float r2 = radius * radius;
  auto meets = [&](const Vec3& min, const Vec3& max) {
    Vec3 d = center - glm::clamp(center, min, max);
    return glm::dot(d, d) <= r2;
  };
  StackEntry* stack = stack_.data();
  int top = 0;
  stack[top++] = {0, 0};
  while (top > 0) {
    const Node& n = nodes_[static_cast<size_t>(stack[--top].node)];
    if (!meets(n.min, n.max)) continue;
    if (n.count > 0) {
      for (int i = n.first; i < n.first + n.count; ++i) {
        const Item& item = items_[static_cast<size_t>(order_[static_cast<size_t>(i)])];
        if (item.owner != nullptr && meets(item.min, item.max)) visit(item.owner);
      }
      continue;
    }
    stack[top++] = {n.first, 0};
    stack[top++] = {n.first + 1, 0};
  }
}

}  // namespace engine::detail
