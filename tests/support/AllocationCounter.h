#pragma once
// Counts the heap allocations of a test or benchmark program: linking this library replaces
// the global operator new. Not under the address sanitizer, which keeps the allocation
// functions to itself.

namespace testing_support {

// Whether this build counts allocations.
bool CountsAllocations();
// Heap allocations made by this program so far (always 0 when they are not counted).
long AllocationCount();

}  // namespace testing_support
