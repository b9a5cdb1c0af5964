#pragma once
// Runs an AnimatorController on a scene object: parameter values, per-layer state machines with
// crossfades, layer weights and root motion. Parameters are set by name or, in per-frame code,
// by id (AnimatorHash). The animator steps in LateUpdate, after Update and the frame's routines,
// so every value set during the frame is seen in the same frame.
//
// One update, per layer in layer order: advance the current state (and the crossfade target)
// by the frame time; then, unless a crossfade is running, take the first transition whose
// conditions hold: any-state transitions first, then the current state's in authored order.
// Triggers that fired a transition are cleared at the end of the update, so every layer sees a
// trigger during the update in which it is consumed. A trigger nothing consumes stays set.
// Afterwards, with root motion on and some motion this update, the object's root-motion handlers
// are called. A layer
// that found nothing to take looks again only once its state or a parameter its transitions read
// has changed, or always when the state has exit-time transitions (docs/animator.md).

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/animator/animator_controller.h"
#include "engine/animator/animator_state_info.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class RootMotionHandler;

class Animator : public Component {
 public:
  Animator() = default;
  /// A copy shares the controller and starts from its defaults.
  Animator(const Animator& other);

  static constexpr int StringToHash(std::string_view name) { return AnimatorHash(name); }

  /// Installs a controller (null detaches) and resets parameters, layers and weights to its
  /// defaults. Without a controller the animator is inert: setters do nothing, getters read 0.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* Controller() const { return controller_.get(); }

  // Parameters. An unknown name or a parameter of another type logs a warning and is ignored.
  // The name overloads hash the name on every call; per-frame code passes ids.
  void SetFloat(std::string_view name, float value);
  void SetFloat(int id, float value);
  float GetFloat(std::string_view name) const;
  float GetFloat(int id) const;
  /// Integers are held as floats: exact up to 2^24.
  void SetInteger(std::string_view name, int value);
  void SetInteger(int id, int value);
  int GetInteger(std::string_view name) const;
  int GetInteger(int id) const;
  void SetBool(std::string_view name, bool value);
  void SetBool(int id, bool value);
  /// Bools, and whether a trigger is set.
  bool GetBool(std::string_view name) const;
  bool GetBool(int id) const;
  void SetTrigger(std::string_view name);
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int id);
  bool HasParameter(std::string_view name) const { return HasParameter(AnimatorHash(name)); }
  bool HasParameter(int id) const;
  /// The value of the parameter at `index`, its place in the controller's list (as
  /// AnimatorController::FindParameter gives it), for per-frame readers that look the index up
  /// once; no type check; 0 out of range.
  float ParameterValue(int index) const {
    return index >= 0 && static_cast<size_t>(index) < values_.size() ? values_[static_cast<size_t>(index)] : 0.0f;
  }

  // Layers.
  int LayerCount() const { return static_cast<int>(layers_.size()); }
  int GetLayerIndex(std::string_view layerName) const;
  /// Clamped to [0, 1]. Weights scale the layer's pose and root motion; a layer of weight 0
  /// still runs its state machine.
  void SetLayerWeight(int layer, float weight);
  float GetLayerWeight(int layer) const {
    return layer >= 0 && layer < LayerCount() ? layers_[static_cast<size_t>(layer)].weight : 0.0f;
  }

  // States.
  /// Switches the layer to the state at once (cancelling a crossfade) at the normalised time.
  /// The next update shows exactly that time and advances from there; the jump carries no root
  /// motion. Layer -1 means the first layer that has the state. Unknown states log a warning.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
  void Play(int stateHash, int layer = -1, float normalizedTime = 0.0f);
  AnimatorStateInfo GetCurrentStateInfo(int layer) const;
  /// The crossfade target while IsInTransition(layer); otherwise not valid.
  AnimatorStateInfo GetNextStateInfo(int layer) const;
  bool IsInTransition(int layer) const { return NextStateIndex(layer) >= 0; }
  /// Crossfade progress in [0, 1] (0 when not in a transition).
  float TransitionProgress(int layer) const;
  /// What one layer plays, in one read: the current state (its index within the layer and its
  /// normalised time) and, while in a transition, the next state and the crossfade's progress,
  /// each as the getters above give it. For code that follows every layer every frame (a pose).
  struct LayerPlayback {
    int state = -1, next = -1;
    float time = 0.0f, nextTime = 0.0f, progress = 0.0f;
  };
  LayerPlayback Playback(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    const LayerRuntime& rt = layers_[static_cast<size_t>(layer)];
    LayerPlayback p{rt.state, rt.next, rt.time, 0.0f, 0.0f};
    if (rt.next >= 0) {
      p.nextTime = rt.nextTime;
      p.progress = rt.fadeDuration > 0.0f ? Clamp01(rt.fadeElapsed / rt.fadeDuration) : 1.0f;
    }
    return p;
  }
  /// Index of the current (or next) state within the layer's definition, or -1.
  int CurrentStateIndex(int layer) const {
    return layer >= 0 && layer < LayerCount() ? layers_[static_cast<size_t>(layer)].state : -1;
  }
  int NextStateIndex(int layer) const {
    return layer >= 0 && layer < LayerCount() ? layers_[static_cast<size_t>(layer)].next : -1;
  }

  // Root motion.
  bool ApplyRootMotion() const { return applyRootMotion_; }
  void SetApplyRootMotion(bool on) { applyRootMotion_ = on; }
  /// This update's root displacement in world space (zero while root motion is off).
  Vec3 DeltaPosition() const { return deltaPosition_; }

  /// Steps the animator by `deltaTime` seconds (LateUpdate passes the frame time); allocates nothing.
  void Evaluate(float deltaTime);
  /// When set, LateUpdate leaves the stepping to another component of the object, which calls
  /// Evaluate itself right before it reads the result (a pose that must follow this frame's step).
  void SetSteppedByOwner(bool on) { steppedByOwner_ = on; }
  bool SteppedByOwner() const { return steppedByOwner_; }

  void LateUpdate() override;

 private:
  // 48 bytes: ten layers in under eight cache lines. `settled`: the last look at the state's
  // transitions found nothing, and finds nothing again until the state changes or a parameter
  // they read changes after `settledAt`.
  struct LayerRuntime {
    int state = 0;
    int next = -1;
    float time = 0.0f;  // normalised
    float previousTime = 0.0f;
    float nextTime = 0.0f;
    float fadeElapsed = 0.0f, fadeDuration = 0.0f;
    float weight = 0.0f;
    uint64_t settledAt = 0;
    bool hold = false;  // just played: the next update does not advance
    bool settled = false;
  };
  struct Handler {
    Ref<Component> component;
    RootMotionHandler* handler = nullptr;
  };

  enum class Access { Float, Int, Bool, ReadBool, Trigger };
  /// Index of the parameter, or -1 (with a warning naming `name`, or the id when it is empty).
  int Index(int id, Access access, std::string_view name) const;
  float Read(int id, Access access, std::string_view name) const;
  void Write(int id, Access access, float value, std::string_view name);
  void Store(size_t parameter, float value);
  void PlayState(int stateHash, int layer, float normalizedTime, std::string_view name);
  void ResetRuntime();
  /// The root offset of the layer's state between two normalised times.
  Vec3 RootDelta(size_t layer, int state, float from, float to) const;
  /// Advances a running crossfade (ending it when complete); returns the layer's root motion of
  /// this update, the current state's `delta` blended with the destination's.
  Vec3 AdvanceCrossfade(LayerRuntime& rt, size_t layer, Vec3 delta, float deltaTime) const;
  /// `planState`: the layer's current state as an index into the plan's table of all states.
  bool StillSettled(const LayerRuntime& rt, uint32_t planState) const;
  void LookAtTransitions(LayerRuntime& rt, size_t layer);
  void Take(LayerRuntime& rt, uint32_t transition);
  void ClearConsumedTriggers();
  AnimatorStateInfo Info(int layer, int state, float time) const;
  void DeliverRootMotion(Vec3 local);
  void RefreshHandlers();

  std::shared_ptr<const AnimatorController> controller_;
  std::shared_ptr<const AnimatorPlan> plan_;  // null exactly when the animator is inert
  bool steppedByOwner_ = false;
  bool applyRootMotion_ = false;
  bool anyConsumed_ = false;
  std::vector<float> values_;
  std::vector<uint64_t> versions_;  // changeCount_ at each parameter's last change of value
  uint64_t changeCount_ = 0;
  std::vector<unsigned char> consumed_;  // triggers to clear at the end of this update
  std::vector<LayerRuntime> layers_;
  Vec3 deltaPosition_;
  std::vector<Handler> handlers_;
  size_t handlerScanCount_ = static_cast<size_t>(-1);  // owner's component count at the last scan
};

}  // namespace engine
