/*
 * Runs coroutines as tasks owned by components. Start takes a slot and runs the routine at once up
 * to its first wait; OnWait then files a handle in one of three queues, and the matching Resume
 * call picks it up later. BeginFrame must set the frame number and time before frame waits are
 * resumed. Stopping or finishing only marks a task dead, and Sweep later frees its coroutine
 * frames and recycles the slot. Handles carry a generation, so those left in queues after a stop
 * resolve to null.
 */
#include <cstdlib>
#include <new>

#include "engine/core/log.h"
#include "engine/routine/routine_scheduler.h"
#include "engine/scene/component.h"

namespace engine {
namespace {

RoutineScheduler* g_current = nullptr;

// Coroutine frames are small and short-lived: recycle them in size classes of 64 bytes.
constexpr std::size_t kFrameClass = 64;
// Classes 1 to 15 are recycled, which covers frames up to 15 * 64 = 960 bytes; larger ones go
// straight to the heap.
constexpr std::size_t kFrameClasses = 16;
struct FreeFrame {
  FreeFrame* next;
};
// One list per class and thread, so no lock is needed; a frame joins the list of the thread that
// frees it.
thread_local FreeFrame* t_freeFrames[kFrameClasses] = {};
thread_local uint64_t t_framesFromHeap = 0;

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  // Rounds up to whole classes: 100 bytes gives (100 + 63) / 64 = 2, a block of 128 bytes.
  // operator delete must compute the same class, or a block could be reused for a frame that
  // doesn't fit.
  std::size_t cls = (size + kFrameClass - 1) / kFrameClass;
  if (cls < kFrameClasses && t_freeFrames[cls]) {
    FreeFrame* f = t_freeFrames[cls];
    t_freeFrames[cls] = f->next;
    return f;
  }
  ++t_framesFromHeap;
  return ::operator new(cls < kFrameClasses ? cls * kFrameClass : size);
}

uint64_t Routine::FramesFromHeap() { return t_framesFromHeap; }

void Routine::promise_type::operator delete(void* p, std::size_t size) {
  std::size_t cls = (size + kFrameClass - 1) / kFrameClass;
  if (cls < kFrameClasses) {
    // The link is written into the freed block itself, so the list needs no memory of its own.
    auto* f = static_cast<FreeFrame*>(p);
    f->next = t_freeFrames[cls];
    t_freeFrames[cls] = f;
    return;
  }
  ::operator delete(p);
}

void Routine::promise_type::unhandled_exception() {
  Log::Error("a routine threw an exception; routines must not throw");
  std::abort();
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  // A nested routine hands control straight back to the routine that awaited it. Only the
  // outermost one has no continuation, and its end finishes the task.
  if (p.continuation) return p.continuation;
  if (p.task) {
    p.task->finished = true;
    p.task->alive = false;
  }
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  // The nested routine inherits the task, so a wait at any depth reaches the same slot. Returning
  // its handle starts it at once, while the parent stays suspended as its continuation.
  handle_.promise().task = parent.promise().task;
  handle_.promise().continuation = parent;
  return handle_;
}

void RoutineWait::await_suspend(Routine::Handle h) noexcept {
  RoutineTask* task = h.promise().task;
  RoutineScheduler* scheduler = RoutineScheduler::Current();
  if (!task || !scheduler) {
    Log::Error("a routine waited without being started on a component; it will never resume");
    return;
  }
  scheduler->OnWait(*task, kind_, seconds_, predicate_, context_, resumeWhen_, h);
}

RoutineScheduler::RoutineScheduler() {
  tasks_.push_back(nullptr);  // index 0 is the empty handle
  g_current = this;
}

RoutineScheduler::~RoutineScheduler() {
  StopAll();
  Sweep();
  if (g_current == this) g_current = nullptr;
}

RoutineScheduler* RoutineScheduler::Current() { return g_current; }

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  // An empty or already completed routine takes no slot and yields the empty handle.
  if (!routine.Valid() || routine.Done()) return {};
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(tasks_.size());
    tasks_.push_back(std::make_unique<RoutineTask>());
    tasks_[index]->index = index;
  }
  // Slots are held by pointer, so this reference stays valid when the routine starts others and
  // tasks_ grows.
  RoutineTask& t = *tasks_[index];
  t.root = std::move(routine);
  t.root.GetHandle().promise().task = &t;
  t.leaf = t.root.GetHandle();
  t.owner = owner;
  t.alive = true;
  t.finished = false;
  t.dead = false;
  t.wait = WaitKind::None;
  if (owner) ++owner->routineCount_;
  ++runningCount_;
  // Taken before Resume. If the routine ends without waiting, the caller gets a handle that
  // already resolves to null.
  RoutineHandle h{index, t.generation};
  Resume(t);
  return h;
}

void RoutineScheduler::Reserve(size_t count) {
  // One extra entry for the empty slot 0.
  tasks_.reserve(count + 1);
  while (SlotCount() < count) {
    auto index = static_cast<uint32_t>(tasks_.size());
    tasks_.push_back(std::make_unique<RoutineTask>());
    tasks_[index]->index = index;
    free_.push_back(index);
  }
  // No list holds more handles than there are slots.
  for (auto* list : {&frameWaits_, &endOfFrameWaits_, &physicsWaits_, &scratch_}) list->reserve(SlotCount());
  free_.reserve(SlotCount());
  dead_.reserve(SlotCount());
}

RoutineTask* RoutineScheduler::Resolve(RoutineHandle h) const {
  if (h.index == 0 || h.index >= tasks_.size()) return nullptr;
  RoutineTask* t = tasks_[h.index].get();
  return (t && t->generation == h.generation && t->alive) ? t : nullptr;
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const { return Resolve(h) != nullptr; }
size_t RoutineScheduler::RunningCount() const { return runningCount_; }

void RoutineScheduler::Resume(RoutineTask& t) {
  // A routine may start another while it runs, so the outer task is remembered and restored.
  RoutineTask* outer = running_;
  running_ = &t;
  t.wait = WaitKind::None;
  t.leaf.resume();
  running_ = outer;
  if (t.finished) Kill(t);
}

void RoutineScheduler::Kill(RoutineTask& t) {
  // The guard is dead and not alive, because a routine that ran to its end arrives with alive
  // already false and must still be uncounted and queued for the sweep.
  if (t.dead) return;
  t.dead = true;
  t.alive = false;
  if (t.owner) {
    --t.owner->routineCount_;
    t.owner = nullptr;
  }
  --runningCount_;
  dead_.push_back(t.index);  // frames are freed in the sweep, never under a running routine
}

void RoutineScheduler::Stop(RoutineHandle h) {
  if (RoutineTask* t = Resolve(h)) Kill(*t);
}

void RoutineScheduler::StopOwned(RoutineHandle h, const Component* owner) {
  if (RoutineTask* t = Resolve(h); t && t->owner == owner) Kill(*t);
}

void RoutineScheduler::StopAllOf(const Component* owner) {
  // The count on the component spares a walk over all slots when it has no routines.
  if (!owner || owner->routineCount_ == 0) return;
  for (size_t i = 1; i < tasks_.size(); ++i) {
    RoutineTask* t = tasks_[i].get();
    if (t->alive && t->owner == owner) Kill(*t);
  }
}

void RoutineScheduler::StopAll() {
  for (size_t i = 1; i < tasks_.size(); ++i)
    if (tasks_[i]->alive) Kill(*tasks_[i]);
}

void RoutineScheduler::OnWait(RoutineTask& t, WaitKind kind, float seconds, bool (*predicate)(void*), void* context,
                              bool resumeWhen, std::coroutine_handle<> leaf) {
  // With nested routines the innermost one is waiting, so that is the handle to resume, not the
  // root.
  t.leaf = leaf;
  t.wait = kind;
  t.waitFrame = frame_;
  t.resumeTime = gameTime_ + seconds;
  t.predicate = predicate;
  t.context = context;
  t.resumeWhen = resumeWhen;
  if (!t.alive) return;  // stopped while running: it stays suspended until the sweep frees it
  RoutineHandle h{t.index, t.generation};
  switch (kind) {
    case WaitKind::EndOfFrame: endOfFrameWaits_.push_back(h); break;
    case WaitKind::PhysicsStep: physicsWaits_.push_back(h); break;
    default: frameWaits_.push_back(h); break;
  }
}

void RoutineScheduler::BeginFrame(uint64_t frame, double gameTime) {
  frame_ = frame;
  gameTime_ = gameTime;
}

void RoutineScheduler::ResumeQueue(std::vector<RoutineHandle>& queue,
                                   bool (*ready)(RoutineScheduler&, RoutineTask&)) {
  // Waits that begin while the queue is processed go to the fresh queue and wait for the next turn.
  scratch_.swap(queue);
  // The queue now holds the old scratch buffer, ready to collect new waits and those not yet
  // ready.
  queue.clear();
  std::vector<RoutineHandle> pending;
  pending.swap(scratch_);  // a local, so a routine that starts routines cannot disturb it
  for (RoutineHandle h : pending) {
    RoutineTask* t = Resolve(h);
    if (!t) continue;
    if (ready(*this, *t))
      Resume(*t);
    else
      queue.push_back(h);
  }
  pending.clear();
  scratch_.swap(pending);  // keep the capacity for the next frame
}

void RoutineScheduler::ResumeFrameWaits() {
  ResumeQueue(frameWaits_, [](RoutineScheduler& s, RoutineTask& t) {
    // A wait begun in frame 10 can't end before frame 11, even one of zero seconds.
    if (t.waitFrame >= s.frame_) return false;
    switch (t.wait) {
      // A 0.5 s wait begun at time 2.0 ends in the first later frame whose time reaches 2.5; the
      // tiny margin absorbs rounding.
      case WaitKind::Seconds: return s.gameTime_ + 1e-9 >= t.resumeTime;
      case WaitKind::Condition: return t.predicate(t.context) == t.resumeWhen;
      default: return true;
    }
  });
}

void RoutineScheduler::ResumeEndOfFrameWaits() {
  ResumeQueue(endOfFrameWaits_, [](RoutineScheduler&, RoutineTask&) { return true; });
}

void RoutineScheduler::ResumePhysicsStepWaits() {
  ResumeQueue(physicsWaits_, [](RoutineScheduler&, RoutineTask&) { return true; });
}

void RoutineScheduler::Sweep() {
  for (uint32_t index : dead_) {
    RoutineTask& t = *tasks_[index];
    t.root = Routine();  // destroys the frames of the routine and of any nested ones
    t.leaf = {};
    // Makes old handles stale before the slot can be handed out again.
    ++t.generation;
    free_.push_back(index);
  }
  dead_.clear();
}

}  // namespace engine
