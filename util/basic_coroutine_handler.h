#pragma once
// One per scene: runs small timed routines on behalf of other objects, so that a delayed call, an
// end-of-frame call, a call after a physics step, a per-frame call for a duration and a wait while a
// condition holds are one call each. Plain records and components that may be disabled use it
// instead of running routines of their own.
//
// Every routine runs on the handler's scene object. It ends after its callback, or, with no callback
// or completion at all, when that object is deactivated or destroyed (from the frame of the Destroy
// call on). Nothing returns a handle: a caller that may stop wanting its callback guards it itself.
//
// Absent callbacks: the one-shot waits with an empty action start nothing. The completions may be
// empty. UpdateForSeconds without a per-frame callback still times out and completes. An empty
// condition (WaitUntil) or per-frame callback (UpdateWhile) is a caller's mistake: it is logged as a
// warning and treated as "stop now", so the completion still runs one frame later.

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "util/callbacks.h"

namespace ToolScripts {

class BasicCoroutineHandler : public engine::Component {
 public:
  /// The live handler of the scene; reads null once it is destroyed.
  static inline engine::Ref<BasicCoroutineHandler> Instance;

  /// Calls `callback` once after `time` seconds of scaled game time.
  void WaitForSeconds(float time, Action callback);
  /// Calls `callback` once at the end of the current frame, after rendering.
  void WaitForEndOfFrame(Action callback);
  /// Calls `callback` once after the next physics step.
  void WaitForFixedUpdate(Action callback);

  /// The per-frame routine, not started: in the frame it starts it only yields; each later frame it
  /// adds the scaled frame time to the elapsed time and calls `callback(elapsed)`, until that
  /// returns false; then, in the same frame, `onCompletedCallback` (may be empty).
  engine::Routine UpdateWhile(CustomUpdateDelegate callback, Action onCompletedCallback = {});
  /// Goes on waiting while `callback` returns true, then calls `onCompletedCallback`. The condition
  /// is first tested one frame after this call, even when it is already false.
  void WaitUntil(CustomWaitDelegate callback, Action onCompletedCallback = {});
  /// Each frame from the next one on, calls `callback` with the elapsed time clamped to [0, sec],
  /// until `sec` has passed; the last call gets exactly `sec`, and `onCompletedCallback` follows
  /// in the same frame. A negative `sec` counts as 0.
  void UpdateForSeconds(float sec, FloatAction callback, Action onCompletedCallback = {});

  /// Readies `count` duration routines (UpdateForSeconds, Timed::ForSeconds) running at once to
  /// start without allocating: the scheduler's room for them and their coroutine frames. Awake
  /// readies kReadyForSeconds.
  void ReserveForSeconds(int count);
  static constexpr int kReadyForSeconds = 32;

  /// Claims `Instance`, or destroys its own object when another live handler holds it; readies
  /// the duration routines.
  void Awake() override;

  /// The scene's handler when it is live (not destroyed, not about to be at the end of this frame).
  static BasicCoroutineHandler* Live();
};

/// Timed calls on behalf of `caller`, the one fallback when the scene has no live handler: they
/// run on the handler when there is one (and so outlive the caller's deactivation), otherwise on
/// the caller's own routines (which stop with it), with the same timing either way. With neither
/// (a plain record and no handler) the call is dropped with a warning naming `what`.
namespace Timed {
void AfterSeconds(engine::Component* caller, float seconds, Action callback, const char* what);
void AtEndOfFrame(engine::Component* caller, Action callback, const char* what);
void ForSeconds(engine::Component* caller, float seconds, FloatAction callback, Action onCompletedCallback,
                const char* what);
void Until(engine::Component* caller, CustomWaitDelegate stillWaiting, Action onCompletedCallback, const char* what);
}  // namespace Timed

}  // namespace ToolScripts
