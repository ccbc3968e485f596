#pragma once
// Resumable routines on C++20 coroutines. A routine belongs to a component; it ends when
// the component's object is deactivated or destroyed, or when stopped through its handle.
//
//   Routine SpawnLoop() {
//     while (true) {
//       co_await WaitSeconds(2.0f);
//       Release();
//     }
//   }
//   StartRoutine("SpawnLoop", SpawnLoop());

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

// A long operation (asynchronous scene load, an initialisation) that routines can wait for.
struct AsyncOperation {
  float progress = 0;
  bool isDone = false;
};

struct RoutineHandle {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
};

struct RoutineWait {
  enum class Kind { None, Seconds, NextFrame, EndOfFrame, Until, Async, Routine };
  Kind kind = Kind::None;
  double seconds = 0;        // for Seconds: how long, from the moment of the wait
  std::function<bool()> condition;
  std::shared_ptr<AsyncOperation> operation;
  std::uint32_t routineId = 0;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from the routine frame pool: starting a routine after one of its size
    // has ended allocates nothing.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Hands the coroutine over to the scheduler.
  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Seconds of scaled game time.
inline detail::WaitAwaiter WaitSeconds(float seconds) {
  detail::WaitAwaiter a;
  a.wait.kind = RoutineWait::Kind::Seconds;
  a.wait.seconds = seconds;
  return a;
}
// Until the next frame's routine step.
inline detail::WaitAwaiter NextFrame() {
  detail::WaitAwaiter a;
  a.wait.kind = RoutineWait::Kind::NextFrame;
  return a;
}
// Until the end of this frame, after everything else has run.
inline detail::WaitAwaiter EndOfFrame() {
  detail::WaitAwaiter a;
  a.wait.kind = RoutineWait::Kind::EndOfFrame;
  return a;
}
// Until the condition holds, tested once per frame in the routine step.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
  detail::WaitAwaiter a;
  a.wait.kind = RoutineWait::Kind::Until;
  a.wait.condition = std::move(condition);
  return a;
}
// Until the operation is done.
inline detail::WaitAwaiter WaitFor(std::shared_ptr<AsyncOperation> operation) {
  detail::WaitAwaiter a;
  a.wait.kind = RoutineWait::Kind::Async;
  a.wait.operation = std::move(operation);
  return a;
}
// Until another routine has ended.
inline detail::WaitAwaiter WaitFor(RoutineHandle routine) {
  detail::WaitAwaiter a;
  a.wait.kind = RoutineWait::Kind::Routine;
  a.wait.routineId = routine.id;
  return a;
}

}  // namespace engine
