/*
 * Hands out slots in one shared table. Construction claims a slot, a freed one first, and retiring
 * clears it and steps its generation, so that older handles stop matching.
 */
#include "engine/core/Handle.h"

#include <vector>

namespace engine {

namespace {

struct Slot {
  Tracked* target = nullptr;
  std::uint32_t generation = 1;
};

struct SlotTable {
  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeList;
};

SlotTable& Table() {
  static SlotTable table;
  return table;
}

}  // namespace

Tracked::Tracked() {
  SlotTable& t = Table();
  if (!t.freeList.empty()) {
    slot_ = t.freeList.back();
    t.freeList.pop_back();
  } else {
    slot_ = static_cast<std::uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  t.slots[slot_].target = this;
  generation_ = t.slots[slot_].generation;
}

Tracked::~Tracked() {
  // Does nothing if the target has retired already, so the generation steps once per object.
  Retire();
  SlotTable& t = Table();
  if (t.slots[slot_].target == nullptr && t.slots[slot_].generation != generation_) {
    t.freeList.push_back(slot_);
    generation_ = 0;
  }
}

void Tracked::Retire() {
  SlotTable& t = Table();
  Slot& s = t.slots[slot_];
  if (s.target == this) {
    s.target = nullptr;
    // Generation 0 marks an empty handle, so a wrap past 4294967295 lands on 1.
    if (++s.generation == 0) s.generation = 1;
  }
}

Tracked* Tracked::Resolve(std::uint32_t slot, std::uint32_t generation) {
  SlotTable& t = Table();
  if (slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[slot];
  return s.generation == generation ? s.target : nullptr;
}

}  // namespace engine
