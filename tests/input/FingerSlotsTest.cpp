// Dense slots for finger ids: small ids are their own slots, huge ones share the next slots.

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/FingerSlots.h"

namespace {

TEST(FingerSlots, SmallIdsAreTheirOwnSlotsAndHugeOnesTakeTheNextSlotsOnce) {
  engine::FingerSlots slots(5);
  const struct {
    int finger;
    int slot;
    int sizeAfter;  // the lists' size the caller must hold afterwards
  } steps[] = {
      {-1, -1, 2},                        // a negative id has no slot and grows nothing
      {0, 0, 2},   {1, 1, 2}, {3, 3, 4},  // a direct id past the lists grows them to reach it
      {900, 5, 6},                        // a huge id: after the direct ones (the lists grow to 5 first)
      {7, 6, 7},                          // the next one in order of first use
      {900, 5, 7},                        // the same finger again: its slot, no growth
      {4, 4, 7},
  };
  int size = 2;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.finger);
    EXPECT_EQ(slots.SlotOf(s.finger, size), s.slot);
    EXPECT_EQ(size, s.sizeAfter);
  }
  slots.Clear();
  EXPECT_EQ(slots.SlotOf(7, size), 7) << "after Clear the huge ids are handed out afresh";
}

}  // namespace
