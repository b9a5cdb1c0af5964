#include "util/basic_coroutine_handler.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/routine/routine_scheduler.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "util/single_instance.h"

namespace ToolScripts {
namespace {

bool IsLive(const engine::Component* runner) { return runner != nullptr && !runner->Owner().IsDestroyPending(); }

// The routines hold the component they run on weakly rather than through `this`: a per-frame
// routine is handed out unstarted and may be started elsewhere, and every routine must stop with
// its runner either way. Destruction is deferred to the end of the frame; a runner on its way out
// calls nothing more.
engine::Routine PerFrame(engine::Ref<engine::Component> runner, CustomUpdateDelegate callback,
                         Action onCompletedCallback) {
  float elapsed = 0.0f;
  co_await engine::NextFrame();
  while (true) {
    if (!IsLive(runner.Get())) co_return;
    elapsed += engine::Time::DeltaTime();
    if (!callback(elapsed)) break;
    co_await engine::NextFrame();
  }
  if (onCompletedCallback) onCompletedCallback();
}

// PerFrame with the callback `step(min(elapsed, sec))` until `sec` has passed, kept in the routine's
// own (recycled) frame: wrapping the step and the duration in one more callback would allocate it
// on the heap each time, and a lane blend starts one at every stage a racer enters.
engine::Routine ForSecondsFrames(engine::Ref<engine::Component> runner, float sec, FloatAction step,
                                 Action onCompletedCallback) {
  float elapsed = 0.0f;
  co_await engine::NextFrame();
  while (true) {
    if (!IsLive(runner.Get())) co_return;
    elapsed += engine::Time::DeltaTime();
    if (step) step(engine::Clamp(elapsed, 0.0f, sec));
    if (!(sec > elapsed)) break;
    co_await engine::NextFrame();
  }
  if (onCompletedCallback) onCompletedCallback();
}

template <typename Wait>
engine::Routine CallAfter(Wait wait, engine::Ref<engine::Component> runner, Action callback) {
  co_await wait;
  if (!IsLive(runner.Get())) co_return;
  callback();
}

template <typename Wait>
void StartCallAfter(engine::Component& runner, Wait wait, Action callback) {
  if (callback) runner.StartRoutine(CallAfter(wait, engine::Ref<engine::Component>(&runner), std::move(callback)));
}

engine::Routine MakeUpdateWhile(engine::Component& runner, CustomUpdateDelegate callback, Action onCompletedCallback) {
  if (!callback) {
    engine::Log::Warning("BasicCoroutineHandler: a per-frame routine was started without a callback");
    callback = [](float) { return false; };
  }
  return PerFrame(engine::Ref<engine::Component>(&runner), std::move(callback), std::move(onCompletedCallback));
}

void StartUntil(engine::Component& runner, CustomWaitDelegate callback, Action onCompletedCallback) {
  CustomUpdateDelegate perFrame;
  if (callback) perFrame = [condition = std::move(callback)](float) { return condition(); };
  runner.StartRoutine(MakeUpdateWhile(runner, std::move(perFrame), std::move(onCompletedCallback)));
}

void StartForSeconds(engine::Component& runner, float sec, FloatAction callback, Action onCompletedCallback) {
  // A negative duration would hand the callback values outside [0, sec]; it means "no time at all".
  sec = std::max(sec, 0.0f);
  runner.StartRoutine(
      ForSecondsFrames(engine::Ref<engine::Component>(&runner), sec, std::move(callback), std::move(onCompletedCallback)));
}

/// The live handler, else the caller; null (with a warning) when there is neither.
engine::Component* Runner(engine::Component* caller, const char* what) {
  if (BasicCoroutineHandler* handler = BasicCoroutineHandler::Live()) return handler;
  if (caller) return caller;
  engine::Log::Warning("{}: no timed-callback handler in the scene; the call is dropped", what);
  return nullptr;
}

}  // namespace

BasicCoroutineHandler* BasicCoroutineHandler::Live() {
  BasicCoroutineHandler* handler = Instance.Get();
  return IsLive(handler) ? handler : nullptr;
}

void BasicCoroutineHandler::Awake() {
  if (!ClaimSingleInstance(Instance, *this)) return;
  // A lane blend starts one at every stage a racer enters.
  ReserveForSeconds(kReadyForSeconds);
}

void BasicCoroutineHandler::ReserveForSeconds(int count) {
  if (count <= 0) return;
  engine::RoutineScheduler& routines = GetScene().Routines();
  routines.Reserve(routines.RunningCount() + static_cast<size_t>(count));
  // Frames made and dropped unstarted go to the frame pool, which hands them to the next routines
  // of their size.
  std::vector<engine::Routine> frames;
  frames.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) frames.push_back(ForSecondsFrames({}, 0.0f, {}, {}));
}

void BasicCoroutineHandler::WaitForSeconds(float time, Action callback) {
  StartCallAfter(*this, engine::Seconds(time), std::move(callback));
}

void BasicCoroutineHandler::WaitForEndOfFrame(Action callback) {
  StartCallAfter(*this, engine::EndOfFrame(), std::move(callback));
}

void BasicCoroutineHandler::WaitForFixedUpdate(Action callback) {
  StartCallAfter(*this, engine::NextPhysicsStep(), std::move(callback));
}

engine::Routine BasicCoroutineHandler::UpdateWhile(CustomUpdateDelegate callback, Action onCompletedCallback) {
  return MakeUpdateWhile(*this, std::move(callback), std::move(onCompletedCallback));
}

void BasicCoroutineHandler::WaitUntil(CustomWaitDelegate callback, Action onCompletedCallback) {
  StartUntil(*this, std::move(callback), std::move(onCompletedCallback));
}

void BasicCoroutineHandler::UpdateForSeconds(float sec, FloatAction callback, Action onCompletedCallback) {
  StartForSeconds(*this, sec, std::move(callback), std::move(onCompletedCallback));
}

namespace Timed {

void AfterSeconds(engine::Component* caller, float seconds, Action callback, const char* what) {
  if (engine::Component* runner = Runner(caller, what)) StartCallAfter(*runner, engine::Seconds(seconds), std::move(callback));
}

void AtEndOfFrame(engine::Component* caller, Action callback, const char* what) {
  if (engine::Component* runner = Runner(caller, what)) StartCallAfter(*runner, engine::EndOfFrame(), std::move(callback));
}

void ForSeconds(engine::Component* caller, float seconds, FloatAction callback, Action onCompletedCallback,
                const char* what) {
  if (engine::Component* runner = Runner(caller, what))
    StartForSeconds(*runner, seconds, std::move(callback), std::move(onCompletedCallback));
}

void Until(engine::Component* caller, CustomWaitDelegate stillWaiting, Action onCompletedCallback, const char* what) {
  if (engine::Component* runner = Runner(caller, what))
    StartUntil(*runner, std::move(stillWaiting), std::move(onCompletedCallback));
}

}  // namespace Timed
}  // namespace ToolScripts
