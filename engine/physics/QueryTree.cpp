#include "engine/physics/QueryTree.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

constexpr int kBins = 12;
// An item whose box has at least 1 / kLargeShare of its node's surface is not grouped.
constexpr float kLargeShare = 16;
constexpr float kFar = std::numeric_limits<float>::infinity();
// Boxes are kept within this many metres of the origin: a collider placed at infinity, or
// at a point so far out that sums of its coordinates overflow, gets a box at the edge
// instead, and a box with a NaN corner gets an empty one out there that nothing meets.
// Nothing in a scene comes near it; it only keeps the build's arithmetic finite.
constexpr float kEdge = 1e18f;

float ClampCoordinate(float v) {
  return v > kEdge ? kEdge : (v < -kEdge ? -kEdge : v);  // NaN is handled by the caller
}

// The box the tree keeps for a collider's box.
void KeepFinite(Vec3& min, Vec3& max) {
  for (int axis = 0; axis < 3; ++axis) {
    if (std::isnan(min[axis]) || std::isnan(max[axis])) {
      min = Vec3(kEdge);
      max = Vec3(-kEdge);
      return;
    }
    min[axis] = ClampCoordinate(min[axis]);
    max[axis] = ClampCoordinate(max[axis]);
  }
}

float HalfArea(const Vec3& min, const Vec3& max) {
  Vec3 d = glm::max(max - min, Vec3(0.0f));
  return d.x * d.y + d.y * d.z + d.z * d.x;
}

}  // namespace

QueryTree::QueryTree() {
  items_.reserve(256);
  order_.reserve(256);
  buildNodes_.reserve(512);
  nodes_.reserve(128);
  stackChild_.resize(64);
  stackEnter_.resize(64);
  stackExit_.resize(64);
  free_.reserve(64);
  released_.reserve(64);
}

int QueryTree::Add(void* owner, const Vec3& min, const Vec3& max) {
  int index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<int>(items_.size());
    items_.emplace_back();
  }
  Item& item = items_[static_cast<size_t>(index)];
  item.owner = owner;
  item.min = min;
  item.max = max;
  KeepFinite(item.min, item.max);
  item.lane = -1;
  ++live_;
  structureChanged_ = true;
  return index;
}

void QueryTree::SetLane(Node& node, int lane, const Vec3& min, const Vec3& max, int child) {
  for (int axis = 0; axis < 3; ++axis) {
    node.bounds[axis][lane] = min[axis];
    node.bounds[axis + 3][lane] = max[axis];
  }
  node.child[lane] = child;
}

void QueryTree::Remove(int item) {
  if (item < 0 || static_cast<size_t>(item) >= items_.size()) return;
  Item& it = items_[static_cast<size_t>(item)];
  if (it.owner == nullptr) return;
  it.owner = nullptr;
  // Its lane turns inside out, so that walks no longer enter it.
  if (it.lane >= 0)
    SetLane(nodes_[static_cast<size_t>(it.lane / kWidth)], it.lane % kWidth, Vec3(kFar), Vec3(-kFar), ~item);
  --live_;
  // Free for reuse only after the next rebuild: the tree lists the index until then.
  released_.push_back(item);
  structureChanged_ = true;
}

void QueryTree::SetBounds(int item, const Vec3& min, const Vec3& max) {
  Item& it = items_[static_cast<size_t>(item)];
  it.min = min;
  it.max = max;
  KeepFinite(it.min, it.max);
  if (it.lane >= 0 && it.owner != nullptr)
    SetLane(nodes_[static_cast<size_t>(it.lane / kWidth)], it.lane % kWidth, it.min, it.max, ~item);
  boundsChanged_ = true;
}

void QueryTree::Prepare() {
  if (structureChanged_ || (boundsChanged_ && refits_ >= kRefitsPerRebuild)) {
    Build();
  } else if (boundsChanged_) {
    Refit();
  }
}

void QueryTree::Refit() {
  // Children always follow their parent in the array: walk it backwards, so that each
  // node's lanes are final before its parent takes their union.
  for (size_t i = nodes_.size(); i-- > 0;) {
    Node& n = nodes_[i];
    for (int k = 0; k < kWidth; ++k) {
      const int c = n.child[k];
      if (c < 0) continue;  // items are kept up to date by SetBounds; empty lanes stay empty
      const Node& child = nodes_[static_cast<size_t>(c)];
      for (int axis = 0; axis < 3; ++axis) {
        float lo = child.bounds[axis][0], hi = child.bounds[axis + 3][0];
        for (int j = 1; j < kWidth; ++j) {
          lo = std::min(lo, child.bounds[axis][j]);
          hi = std::max(hi, child.bounds[axis + 3][j]);
        }
        n.bounds[axis][k] = lo;
        n.bounds[axis + 3][k] = hi;
      }
    }
  }
  boundsChanged_ = false;
  ++refits_;
}

void QueryTree::Build() {
  free_.insert(free_.end(), released_.begin(), released_.end());
  released_.clear();
  order_.clear();
  for (size_t i = 0; i < items_.size(); ++i) {
    items_[i].lane = -1;
    if (items_[i].owner != nullptr) order_.push_back(static_cast<int>(i));
  }
  nodes_.clear();
  buildNodes_.clear();
  structureChanged_ = boundsChanged_ = false;
  refits_ = 0;
  if (order_.empty()) return;
  buildNodes_.reserve(2 * order_.size());
  nodes_.reserve(order_.size());  // a node has two lanes at least, so there are fewer
  int root = Split(0, static_cast<int>(order_.size()));
  nodes_.emplace_back();
  int depth;
  if (buildNodes_[static_cast<size_t>(root)].left < 0) {
    // A single item: one node with one lane.
    Node& n = nodes_[0];
    for (int k = 0; k < kWidth; ++k) SetLane(n, k, Vec3(kFar), Vec3(-kFar), kNone);
    const BuildNode& leaf = buildNodes_[static_cast<size_t>(root)];
    SetLane(n, 0, leaf.min, leaf.max, ~leaf.item);
    items_[static_cast<size_t>(leaf.item)].lane = 0;
    depth = 1;
  } else {
    depth = Emit(root, 0);
  }
  // A walk keeps at most three entries per level set aside, and the sphere's one more.
  const size_t need = static_cast<size_t>(kWidth - 1) * static_cast<size_t>(depth) + 2;
  if (stackChild_.size() < need) {
    stackChild_.resize(need);
    stackEnter_.resize(need);
    stackExit_.resize(need);
  }
}

// A binary tree down to single items, split by binned surface-area costs along the widest
// axis of the centres (in the middle when no split is found). Returns the node it made.
int QueryTree::Split(int first, int count) {
  const int index = static_cast<int>(buildNodes_.size());
  buildNodes_.emplace_back();
  Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  Vec3 clo = lo, chi = hi;
  for (int i = first; i < first + count; ++i) {
    const Item& it = items_[static_cast<size_t>(order_[static_cast<size_t>(i)])];
    lo = glm::min(lo, it.min);
    hi = glm::max(hi, it.max);
    Vec3 c = (it.min + it.max) * 0.5f;
    clo = glm::min(clo, c);
    chi = glm::max(chi, c);
  }
  {
    BuildNode& node = buildNodes_[static_cast<size_t>(index)];
    node.min = lo;
    node.max = hi;
    if (count == 1) {
      node.item = order_[static_cast<size_t>(first)];
      return index;
    }
  }

  // An item whose box covers much of the node's (a floor, a wall round an arena) would
  // swell every group it joined: it gets a lane of its own up here instead.
  {
    int largest = -1;
    float largestArea = -1;
    for (int i = first; i < first + count; ++i) {
      const Item& it = items_[static_cast<size_t>(order_[static_cast<size_t>(i)])];
      const float area = HalfArea(it.min, it.max);
      if (area > largestArea) {
        largestArea = area;
        largest = i;
      }
    }
    if (largestArea * kLargeShare >= HalfArea(lo, hi)) {
      std::swap(order_[static_cast<size_t>(first)], order_[static_cast<size_t>(largest)]);
      const int left = Split(first, 1);
      const int right = Split(first + 1, count - 1);
      buildNodes_[static_cast<size_t>(index)].left = left;
      buildNodes_[static_cast<size_t>(index)].right = right;
      return index;
    }
  }

  // Binned surface-area costs along the widest axis of the centres.
  const Vec3 extent = chi - clo;
  const int axis = extent.x > extent.y ? (extent.x > extent.z ? 0 : 2) : (extent.y > extent.z ? 1 : 2);
  const float scale = extent[axis] > 1e-6f ? kBins / extent[axis] : 0.0f;
  auto binOf = [&](const Item& it) {
    const float c = (it.min[axis] + it.max[axis]) * 0.5f;
    // Compared as a float first: a position beyond what an int holds must not reach the cast.
    const float at = (c - clo[axis]) * scale;
    return at >= 0 ? (at < static_cast<float>(kBins - 1) ? static_cast<int>(at) : kBins - 1) : 0;
  };
  int bestSplit = -1;
  if (scale > 0) {
    struct Bin {
      Vec3 lo{std::numeric_limits<float>::max()};
      Vec3 hi{-std::numeric_limits<float>::max()};
      int count = 0;
    };
    Bin bins[kBins];
    for (int i = first; i < first + count; ++i) {
      const Item& it = items_[static_cast<size_t>(order_[static_cast<size_t>(i)])];
      Bin& b = bins[binOf(it)];
      b.lo = glm::min(b.lo, it.min);
      b.hi = glm::max(b.hi, it.max);
      ++b.count;
    }
    float rightArea[kBins];
    int rightCount[kBins];
    Vec3 rlo(std::numeric_limits<float>::max()), rhi(-std::numeric_limits<float>::max());
    int n = 0;
    for (int b = kBins - 1; b > 0; --b) {
      rlo = glm::min(rlo, bins[b].lo);
      rhi = glm::max(rhi, bins[b].hi);
      n += bins[b].count;
      rightArea[b] = HalfArea(rlo, rhi);
      rightCount[b] = n;
    }
    float bestCost = std::numeric_limits<float>::max();
    Vec3 llo(std::numeric_limits<float>::max()), lhi(-std::numeric_limits<float>::max());
    int leftN = 0;
    for (int b = 0; b < kBins - 1; ++b) {
      llo = glm::min(llo, bins[b].lo);
      lhi = glm::max(lhi, bins[b].hi);
      leftN += bins[b].count;
      if (leftN == 0 || rightCount[b + 1] == 0) continue;
      const float cost = HalfArea(llo, lhi) * static_cast<float>(leftN) +
                         rightArea[b + 1] * static_cast<float>(rightCount[b + 1]);
      if (cost < bestCost) {
        bestCost = cost;
        bestSplit = b;
      }
    }
  }

  int* begin = order_.data() + first;
  int* end = begin + count;
  int* mid = begin;
  if (bestSplit >= 0)
    mid =
        std::partition(begin, end, [&](int i) { return binOf(items_[static_cast<size_t>(i)]) <= bestSplit; });
  if (mid == begin || mid == end) {
    // No split by the bins (centres too close together): halves by the centres' order.
    mid = begin + count / 2;
    std::nth_element(begin, mid, end, [&](int a, int b) {
      const Item& x = items_[static_cast<size_t>(a)];
      const Item& y = items_[static_cast<size_t>(b)];
      return x.min[axis] + x.max[axis] < y.min[axis] + y.max[axis];
    });
  }
  const int leftCount = static_cast<int>(mid - begin);
  const int left = Split(first, leftCount);
  const int right = Split(first + leftCount, count - leftCount);
  buildNodes_[static_cast<size_t>(index)].left = left;
  buildNodes_[static_cast<size_t>(index)].right = right;
  return index;
}

// Folds binary nodes into the four-wide node `nodeIndex`: the inner child with the largest
// surface is opened until there are four lanes. Children are emitted after their parent.
int QueryTree::Emit(int buildNode, int nodeIndex) {
  int lanes[kWidth];
  int count = 2;
  lanes[0] = buildNodes_[static_cast<size_t>(buildNode)].left;
  lanes[1] = buildNodes_[static_cast<size_t>(buildNode)].right;
  while (count < kWidth) {
    int widest = -1;
    float widestArea = -1;
    for (int k = 0; k < count; ++k) {
      const BuildNode& b = buildNodes_[static_cast<size_t>(lanes[k])];
      if (b.left < 0) continue;
      const float area = HalfArea(b.min, b.max);
      if (area > widestArea) {
        widestArea = area;
        widest = k;
      }
    }
    if (widest < 0) break;
    const BuildNode& open = buildNodes_[static_cast<size_t>(lanes[widest])];
    lanes[widest] = open.left;
    lanes[count++] = open.right;
  }
  for (int k = 0; k < kWidth; ++k)
    SetLane(nodes_[static_cast<size_t>(nodeIndex)], k, Vec3(kFar), Vec3(-kFar), kNone);
  int depth = 0;
  for (int k = 0; k < count; ++k) {
    const BuildNode& b = buildNodes_[static_cast<size_t>(lanes[k])];
    if (b.left < 0) {
      SetLane(nodes_[static_cast<size_t>(nodeIndex)], k, b.min, b.max, ~b.item);
      items_[static_cast<size_t>(b.item)].lane = nodeIndex * kWidth + k;
      continue;
    }
    const int child = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    SetLane(nodes_[static_cast<size_t>(nodeIndex)], k, b.min, b.max, child);
    depth = std::max(depth, Emit(lanes[k], child));
  }
  return depth + 1;
}

}  // namespace engine::detail
