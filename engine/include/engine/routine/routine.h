#pragma once
// Timed routines on C++20 coroutines. A routine is a function returning Routine that waits with
//   co_await Seconds(0.5f);         scaled game time
//   co_await NextFrame();           resumes after the next frame's updates
//   co_await EndOfFrame();          resumes after rendering of this frame
//   co_await NextPhysicsStep();     resumes after the next physics step
//   co_await Until([&] { ... });    resumes in the first frame the condition holds
//   co_await While([&] { ... });    resumes in the first frame the condition fails
//   co_await OtherRoutine();        runs a nested routine to its end
// Routines are started on a component (Component::StartRoutine) and die with it. Frame-based
// waits are first checked in the frame after the wait began.
//
// Awaitables have constructors (never aggregates): g++ 12 destroys members of aggregate
// awaitables twice.

#include <coroutine>
#include <cstdint>
#include <utility>

namespace engine {

class RoutineScheduler;
struct RoutineTask;

/// Identifies a started routine; stale handles are ignored.
struct RoutineHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;              // the root routine's bookkeeping
    std::coroutine_handle<> continuation;     // the routine awaiting this one, if nested
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() { Destroy(); }

  /// Coroutine frames this thread has taken from the heap so far; freed frames are kept, by size,
  /// for the next routines.
  static uint64_t FramesFromHeap();

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }
  Handle GetHandle() const { return handle_; }

  // Awaiting a routine runs it nested, resuming the caller when it ends.
  bool await_ready() const noexcept { return Done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() noexcept {}

 private:
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

enum class WaitKind : uint8_t { None, NextFrame, Seconds, EndOfFrame, PhysicsStep, Condition };

/// Common base of the waits: records what the routine is waiting for.
class RoutineWait {
 public:
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() noexcept {}

 protected:
  explicit RoutineWait(WaitKind kind, float seconds = 0.0f) : kind_(kind), seconds_(seconds) {}
  using Predicate = bool (*)(void*);
  void SetCondition(Predicate p, void* context, bool resumeWhen) {
    predicate_ = p;
    context_ = context;
    resumeWhen_ = resumeWhen;
  }

 private:
  WaitKind kind_;
  float seconds_;
  Predicate predicate_ = nullptr;
  void* context_ = nullptr;
  bool resumeWhen_ = true;
};

class Seconds : public RoutineWait {
 public:
  explicit Seconds(float s) : RoutineWait(WaitKind::Seconds, s) {}
};
class NextFrame : public RoutineWait {
 public:
  NextFrame() : RoutineWait(WaitKind::NextFrame) {}
};
class EndOfFrame : public RoutineWait {
 public:
  EndOfFrame() : RoutineWait(WaitKind::EndOfFrame) {}
};
class NextPhysicsStep : public RoutineWait {
 public:
  NextPhysicsStep() : RoutineWait(WaitKind::PhysicsStep) {}
};

/// Waits until `condition()` returns `resumeWhen`; checked once per frame from the next frame on.
template <typename F>
class ConditionWait : public RoutineWait {
 public:
  ConditionWait(F condition, bool resumeWhen) : RoutineWait(WaitKind::Condition), condition_(std::move(condition)) {
    SetCondition(&Call, this, resumeWhen);
  }
  ConditionWait(const ConditionWait&) = delete;

 private:
  static bool Call(void* self) { return static_cast<bool>(static_cast<ConditionWait*>(self)->condition_()); }
  F condition_;
};
template <typename F>
ConditionWait<F> Until(F condition) {
  return ConditionWait<F>(std::move(condition), true);
}
template <typename F>
ConditionWait<F> While(F condition) {
  return ConditionWait<F>(std::move(condition), false);
}

}  // namespace engine
