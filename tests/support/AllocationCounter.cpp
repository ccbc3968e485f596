/*
 * Replaces the global operator new and delete with versions over malloc and free, and counts the
 * requests. The array forms forward to the single-object forms, so an array counts once. Deleting
 * does not lower the total, so a caller measures a stretch of code by subtracting two readings.
 */
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define BACKLINE_COUNTS_ALLOCATIONS 0
#else
#define BACKLINE_COUNTS_ALLOCATIONS 1
#endif

namespace {
// Initialised at compile time, so allocations made by static constructors are counted too. Relaxed
// order is enough because the number guards no other data.
std::atomic<long> allocations{0};
#if BACKLINE_COUNTS_ALLOCATIONS
// Kept out of line so that the compiler does not pair a new with a free it can see.
[[gnu::noinline]] void RawFree(void* p) noexcept { std::free(p); }
#endif
}  // namespace

namespace testing_support {
bool CountsAllocations() { return BACKLINE_COUNTS_ALLOCATIONS != 0; }
long AllocationCount() { return allocations.load(std::memory_order_relaxed); }
}  // namespace testing_support

#if BACKLINE_COUNTS_ALLOCATIONS
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(align);
  // Rounds the size up to a multiple of the alignment: 20 bytes at alignment 16 become 35 / 16 *
  // 16 = 32.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
// GCC takes the free of a replaced operator new's memory for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { RawFree(p); }
void operator delete(void* p, std::size_t) noexcept { RawFree(p); }
void operator delete[](void* p) noexcept { RawFree(p); }
void operator delete[](void* p, std::size_t) noexcept { RawFree(p); }
// Memory from aligned_alloc is released with plain free, so the alignment is not needed.
void operator delete(void* p, std::align_val_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { RawFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { RawFree(p); }
#pragma GCC diagnostic pop
#endif
