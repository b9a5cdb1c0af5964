#pragma once
// Runs the started routines: resumes each one when its wait is over, in the frame phase that
// belongs to the wait. Owned by the Engine; components reach it through their scene.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine/routine.h"

namespace engine {

class Component;

struct RoutineTask {
  Routine root;
  std::coroutine_handle<> leaf;  // the innermost routine, the one that is suspended
  Component* owner = nullptr;
  uint32_t generation = 1;
  uint32_t index = 0;
  WaitKind wait = WaitKind::None;
  bool resumeWhen = true;
  bool alive = false;     // started and neither finished nor stopped
  bool finished = false;  // reached its end
  bool dead = false;      // finished or stopped; freed at the next sweep
  uint64_t waitFrame = 0;  // frame in which the current wait began
  double resumeTime = 0;   // for Seconds: game time to reach
  bool (*predicate)(void*) = nullptr;
  void* context = nullptr;
};

class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;

  /// Takes the routine and runs it to its first wait.
  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(RoutineHandle handle);
  /// Stops the routine only if `owner` started it.
  void StopOwned(RoutineHandle handle, const Component* owner);
  void StopAllOf(const Component* owner);
  void StopAll();
  bool IsRunning(RoutineHandle handle) const;
  size_t RunningCount() const;
  /// Makes room for `count` routines running at once (slots and wait queues), so that starting
  /// them later allocates nothing in the scheduler. Their coroutine frames come from the frame pool
  /// (Routine::promise_type), which keeps every frame freed.
  void Reserve(size_t count);
  /// Slots made so far, running or free.
  size_t SlotCount() const { return tasks_.size() - 1; }

  // Frame phases, called by the engine loop.
  /// Sets the clock that new waits are measured against.
  void BeginFrame(uint64_t frame, double gameTime);
  void ResumeFrameWaits();
  void ResumeEndOfFrameWaits();
  void ResumePhysicsStepWaits();
  /// Frees the slots of finished and stopped routines.
  void Sweep();

  // Used by the awaitables.
  static RoutineScheduler* Current();
  void OnWait(RoutineTask& task, WaitKind kind, float seconds, bool (*predicate)(void*), void* context,
              bool resumeWhen, std::coroutine_handle<> leaf);

 private:
  RoutineTask* Resolve(RoutineHandle h) const;
  void Resume(RoutineTask& task);
  void Kill(RoutineTask& task);
  void ResumeQueue(std::vector<RoutineHandle>& queue, bool (*ready)(RoutineScheduler&, RoutineTask&));

  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> dead_;
  std::vector<RoutineHandle> frameWaits_;
  std::vector<RoutineHandle> endOfFrameWaits_;
  std::vector<RoutineHandle> physicsWaits_;
  std::vector<RoutineHandle> scratch_;
  RoutineTask* running_ = nullptr;
  uint64_t frame_ = 0;
  double gameTime_ = 0;
  size_t runningCount_ = 0;
};

}  // namespace engine
