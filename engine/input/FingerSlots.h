#pragma once
// Dense slots for finger ids, for components that keep a small record per finger in lists
// of their own: an id below `direct` is its own slot (the platform hands out the lowest free
// ids), and an id far beyond what a hand can hold takes the next slot after the direct ones,
// so one stray huge id never makes a huge list.
//
//   int size = static_cast<int>(positions.size());
//   const int slot = slots.SlotOf(touch.fingerId, size);
//   positions.resize(size);  // grows only when a new finger needs it

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

// Lists of finger ids (the fingers a component ignores, or steers with), kept without repeats.
inline bool HasFinger(const std::vector<int>& list, int id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}
inline void AddFinger(std::vector<int>& list, int id) {
  if (!HasFinger(list, id)) list.push_back(id);
}
inline void RemoveFinger(std::vector<int>& list, int id) {
  list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

class FingerSlots {
 public:
  explicit FingerSlots(int direct) : direct_(direct) {}

  // The finger's slot (-1 for a negative id). `size` is how many slots the caller's lists
  // hold; it comes back raised to what they must hold now.
  int SlotOf(int fingerId, int& size) {
    if (fingerId < 0) return -1;
    if (fingerId < direct_) {
      if (fingerId >= size) size = fingerId + 1;
      return fingerId;
    }
    for (const auto& [id, slot] : far_)
      if (id == fingerId) return slot;
    if (size < direct_) size = direct_;
    const int slot = size++;
    far_.emplace_back(fingerId, slot);
    return slot;
  }
  // The same for lists that hold `have` slots: `grow(n)` adds n slots to them when a new
  // finger needs room (the component's InitializeLists).
  template <typename Grow>
  int SlotOf(int fingerId, int have, Grow&& grow) {
    int size = have;
    const int slot = SlotOf(fingerId, size);
    if (size > have) grow(size - have);
    return slot;
  }
  void Clear() { far_.clear(); }

 private:
  int direct_;
  std::vector<std::pair<int, int>> far_;  // ids of `direct` and above, with their slots
};

}  // namespace engine
