#include "engine/physics/QueryTree.h"

#include <algorithm>

namespace engine::detail {

namespace {

constexpr int kBins = 12;
constexpr int kMaxLeafItems = 4;
constexpr float kTraversalCost = 1.0f;

float HalfArea(const Vec3& min, const Vec3& max) {
  Vec3 d = glm::max(max - min, Vec3(0.0f));
  return d.x * d.y + d.y * d.z + d.z * d.x;
}

}  // namespace

QueryTree::QueryTree() {
  items_.reserve(256);
  order_.reserve(256);
  nodes_.reserve(512);
  stack_.resize(64);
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
  ++live_;
  structureChanged_ = true;
  return index;
}

void QueryTree::Remove(int item) {
  if (item < 0 || static_cast<size_t>(item) >= items_.size()) return;
  Item& it = items_[static_cast<size_t>(item)];
  if (it.owner == nullptr) return;
  it.owner = nullptr;
  --live_;
  // Free for reuse only after the next rebuild: the tree lists the index until then.
  released_.push_back(item);
  structureChanged_ = true;
}

void QueryTree::SetBounds(int item, const Vec3& min, const Vec3& max) {
  Item& it = items_[static_cast<size_t>(item)];
  it.min = min;
  it.max = max;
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
  // Children always follow their parent in the array: walk it backwards.
  for (size_t i = nodes_.size(); i-- > 0;) {
    Node& n = nodes_[i];
    if (n.count > 0) {
      Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
      for (int k = n.first; k < n.first + n.count; ++k) {
        const Item& item = items_[static_cast<size_t>(order_[static_cast<size_t>(k)])];
        if (item.owner == nullptr) continue;
        lo = glm::min(lo, item.min);
        hi = glm::max(hi, item.max);
      }
      n.min = lo;
      n.max = hi;
    } else {
      const Node& l = nodes_[static_cast<size_t>(n.first)];
      const Node& r = nodes_[static_cast<size_t>(n.first) + 1];
      n.min = glm::min(l.min, r.min);
      n.max = glm::max(l.max, r.max);
    }
  }
  boundsChanged_ = false;
  ++refits_;
}

void QueryTree::Build() {
  free_.insert(free_.end(), released_.begin(), released_.end());
  released_.clear();
  order_.clear();
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].owner != nullptr) order_.push_back(static_cast<int>(i));
  nodes_.clear();
  structureChanged_ = boundsChanged_ = false;
  refits_ = 0;
  if (order_.empty()) return;
  nodes_.reserve(2 * order_.size());  // never moves while splitting
  nodes_.emplace_back();
  int depth = Split(0, 0, static_cast<int>(order_.size()));
  // A walk holds at most one entry per level plus the sibling it set aside.
  if (stack_.size() < static_cast<size_t>(depth) + 2) stack_.resize(static_cast<size_t>(depth) + 2);
}

int QueryTree::Split(int nodeIndex, int first, int count) {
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
  Node& node = nodes_[static_cast<size_t>(nodeIndex)];
  node.min = lo;
  node.max = hi;
  node.first = first;
  node.count = count;
  if (count <= 2) return 1;

  Vec3 extent = chi - clo;
  int axis = extent.x > extent.y ? (extent.x > extent.z ? 0 : 2) : (extent.y > extent.z ? 1 : 2);
  if (!(extent[axis] > 1e-6f)) return 1;  // every centre in one place: one leaf

  // Binned surface-area split along the widest axis of the centres.
  struct Bin {
    Vec3 lo{std::numeric_limits<float>::max()};
    Vec3 hi{-std::numeric_limits<float>::max()};
    int count = 0;
  };
  Bin bins[kBins];
  const float scale = kBins / extent[axis];
  auto binOf = [&](const Item& it) {
    float c = (it.min[axis] + it.max[axis]) * 0.5f;
    return std::min(kBins - 1, static_cast<int>((c - clo[axis]) * scale));
  };
  for (int i = first; i < first + count; ++i) {
    const Item& it = items_[static_cast<size_t>(order_[static_cast<size_t>(i)])];
    Bin& b = bins[binOf(it)];
    b.lo = glm::min(b.lo, it.min);
    b.hi = glm::max(b.hi, it.max);
    ++b.count;
  }
  float rightArea[kBins];
  int rightCount[kBins];
  {
    Vec3 rlo(std::numeric_limits<float>::max()), rhi(-std::numeric_limits<float>::max());
    int n = 0;
    for (int b = kBins - 1; b > 0; --b) {
      rlo = glm::min(rlo, bins[b].lo);
      rhi = glm::max(rhi, bins[b].hi);
      n += bins[b].count;
      rightArea[b] = HalfArea(rlo, rhi);
      rightCount[b] = n;
    }
  }
  float bestCost = std::numeric_limits<float>::max();
  int bestSplit = -1;
  Vec3 llo(std::numeric_limits<float>::max()), lhi(-std::numeric_limits<float>::max());
  int leftN = 0;
  for (int b = 0; b < kBins - 1; ++b) {
    llo = glm::min(llo, bins[b].lo);
    lhi = glm::max(lhi, bins[b].hi);
    leftN += bins[b].count;
    if (leftN == 0 || rightCount[b + 1] == 0) continue;
    float cost = HalfArea(llo, lhi) * static_cast<float>(leftN) +
                 rightArea[b + 1] * static_cast<float>(rightCount[b + 1]);
    if (cost < bestCost) {
      bestCost = cost;
      bestSplit = b;
    }
  }
  // A few items stay together when no split pays for itself.
  // Testing a node's two boxes costs about as much as testing one more item.
  float leafCost = HalfArea(lo, hi) * static_cast<float>(count);
  bestCost += kTraversalCost * HalfArea(lo, hi);
  if (count <= kMaxLeafItems && (bestSplit < 0 || bestCost >= leafCost)) return 1;

  int* begin = order_.data() + first;
  int* end = begin + count;
  int* mid;
  if (bestSplit >= 0) {
    mid =
        std::partition(begin, end, [&](int i) { return binOf(items_[static_cast<size_t>(i)]) <= bestSplit; });
  } else {
    mid = begin + count / 2;
    std::nth_element(begin, mid, end, [&](int a, int b) {
      const Item& x = items_[static_cast<size_t>(a)];
      const Item& y = items_[static_cast<size_t>(b)];
      return x.min[axis] + x.max[axis] < y.min[axis] + y.max[axis];
    });
  }
  int leftCount = static_cast<int>(mid - begin);
  if (leftCount == 0 || leftCount == count) return 1;
  int left = static_cast<int>(nodes_.size());
  nodes_.emplace_back();
  nodes_.emplace_back();
  Node& parent = nodes_[static_cast<size_t>(nodeIndex)];
  parent.first = left;
  parent.count = 0;
  int a = Split(left, first, leftCount);
  int b = Split(left + 1, first + leftCount, count - leftCount);
  return 1 + std::max(a, b);
}

}  // namespace engine::detail
