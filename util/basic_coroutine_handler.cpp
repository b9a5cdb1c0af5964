#include "util/basic_coroutine_handler.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"

namespace ToolScripts {
namespace {

// The per-frame routine. It holds its handler weakly rather than through `this`: the routine is
// handed out unstarted and may be started elsewhere, and it must stop with its handler either way.
engine::Routine PerFrame(engine::Ref<BasicCoroutineHandler> handler, CustomUpdateDelegate callback,
                         Action onCompletedCallback) {
  float elapsed = 0.0f;
  co_await engine::NextFrame();
  while (true) {
    if (!handler || handler->Owner().IsDestroyPending()) co_return;
    elapsed += engine::Time::DeltaTime();
    if (!callback(elapsed)) break;
    co_await engine::NextFrame();
  }
  if (onCompletedCallback) onCompletedCallback();
}

}  // namespace

bool BasicCoroutineHandler::IsLive(const BasicCoroutineHandler* handler) {
  return handler != nullptr && !handler->Owner().IsDestroyPending();
}

void BasicCoroutineHandler::Awake() {
  BasicCoroutineHandler* current = Instance.Get();
  if (current != this && IsLive(current)) {
    GetScene().Destroy(Owner());
    return;
  }
  Instance = this;
}

template <typename Wait>
engine::Routine BasicCoroutineHandler::CallAfter(Wait wait, Action callback) {
  co_await wait;
  // Destruction is deferred to the end of the frame; a handler on its way out calls nothing more.
  if (!IsLive(this)) co_return;
  callback();
}

void BasicCoroutineHandler::WaitForSeconds(float time, Action callback) {
  if (callback) StartRoutine(CallAfter(engine::Seconds(time), std::move(callback)));
}

void BasicCoroutineHandler::WaitForEndOfFrame(Action callback) {
  if (callback) StartRoutine(CallAfter(engine::EndOfFrame(), std::move(callback)));
}

void BasicCoroutineHandler::WaitForFixedUpdate(Action callback) {
  if (callback) StartRoutine(CallAfter(engine::NextPhysicsStep(), std::move(callback)));
}

engine::Routine BasicCoroutineHandler::UpdateWhile(CustomUpdateDelegate callback, Action onCompletedCallback) {
  if (!callback) {
    engine::Log::Warning("BasicCoroutineHandler: a per-frame routine was started without a callback");
    callback = [](float) { return false; };
  }
  return PerFrame(engine::Ref<BasicCoroutineHandler>(this), std::move(callback), std::move(onCompletedCallback));
}

void BasicCoroutineHandler::WaitUntil(CustomWaitDelegate callback, Action onCompletedCallback) {
  CustomUpdateDelegate perFrame;
  if (callback) perFrame = [condition = std::move(callback)](float) { return condition(); };
  StartRoutine(UpdateWhile(std::move(perFrame), std::move(onCompletedCallback)));
}

void BasicCoroutineHandler::UpdateForSeconds(float sec, FloatAction callback, Action onCompletedCallback) {
  // A negative duration would hand the callback values outside [0, sec]; it means "no time at all".
  sec = std::max(sec, 0.0f);
  CustomUpdateDelegate perFrame = [sec, step = std::move(callback)](float elapsed) {
    if (step) step(engine::Clamp(elapsed, 0.0f, sec));
    return sec > elapsed;
  };
  StartRoutine(UpdateWhile(std::move(perFrame), std::move(onCompletedCallback)));
}

}  // namespace ToolScripts
