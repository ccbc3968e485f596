#pragma once
// Weak handles. Every scene object and component owns a slot in one table; a handle
// holds the slot and its generation, so it reads as empty once its target is gone.

#include <cstdint>
#include <type_traits>

namespace engine {

class Tracked {
 public:
  Tracked();
  virtual ~Tracked();
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

  std::uint32_t SlotIndex() const { return slot_; }
  std::uint32_t SlotGeneration() const { return generation_; }

  // Looks up a live target; nullptr for a stale or empty handle.
  static Tracked* Resolve(std::uint32_t slot, std::uint32_t generation);

 protected:
  // Makes every handle to this target read as empty from now on (still in memory).
  void Retire();

 private:
  std::uint32_t slot_;
  std::uint32_t generation_;
};

template <typename T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(const T* target) {  // NOLINT: a handle is made from a pointer freely
    if (target != nullptr) {
      slot_ = target->SlotIndex();
      generation_ = target->SlotGeneration();
    }
  }

  T* Get() const {
    if (generation_ == 0) return nullptr;
    return static_cast<T*>(Tracked::Resolve(slot_, generation_));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsEmpty() const { return generation_ == 0; }
  void Reset() { slot_ = generation_ = 0; }

  friend bool operator==(const Handle& a, const Handle& b) {
    return a.slot_ == b.slot_ && a.generation_ == b.generation_;
  }

 private:
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;  // 0 = empty
};

}  // namespace engine
