#include "engine/core/Routine.h"

#include <array>
#include <exception>
#include <new>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Ended routines' frames, kept by size class for the next routine of that size. Each thread
// has its own lists, made when it first starts a routine and never taken down (routines may
// still end while the program's statics go). A routine frame is at most a few hundred bytes,
// and the lists hold at most as many frames as were ever alive at once.
class FramePool {
 public:
  static constexpr std::size_t kGrain = 64;
  static constexpr std::size_t kClasses = 32;  // frames up to 2 KiB; larger ones go to the heap

  static std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }

  void* Take(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeFrame* f = free_[c]) {
      free_[c] = f->next;
      return f;
    }
    return ::operator new(c * kGrain);
  }

  void Give(void* frame, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) {
      ::operator delete(frame);
      return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = free_[c];
    free_[c] = f;
  }

 private:
  struct FreeFrame {
    FreeFrame* next;
  };
  std::array<FreeFrame*, kClasses> free_{};
};

FramePool& Pool() {
  thread_local FramePool* pool = new FramePool;
  return *pool;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  return Pool().Take(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  Pool().Give(frame, size);
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Main().Error(std::string("a routine ended with an exception: ") + e.what());
  } catch (...) {
    Log::Main().Error("a routine ended with an unknown exception");
  }
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

}  // namespace engine
