#pragma once
// The frame loop. One frame, in order:
//   1. clock: frame time = unscaled frame time x time scale
//   2. systems' BeginFrame (input is sampled here, once per frame)
//   3. physics steps from an accumulator of frame time: FixedUpdate of components, the systems'
//      PhysicsStep (simulation and contact callbacks), then routines waiting for a physics step
//   4. Start of new components, then Update
//   5. timed routines (frame, seconds and condition waits)
//   6. LateUpdate
//   7. systems' Render (nothing is drawn headless)
//   8. routines waiting for the end of the frame
//   9. deferred destruction, a pending scene load, freeing finished routines
// Headless runs step a fixed unscaled frame time, so a seed and an input script replay exactly.

#include <chrono>
#include <memory>
#include <vector>

#include "engine/scene/scene.h"

namespace engine {

/// A backend plugged into the loop (input, physics, renderer, window).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame() {}
  virtual void PhysicsStep(float /*step*/) {}
  virtual void Render() {}
  virtual void EndFrame() {}
  /// Whether the frames this system handles reach pixels (a renderer that draws to a window).
  virtual bool DrawsPixels() const { return false; }
};

struct EngineConfig {
  bool headless = true;
  /// Unscaled frame time of a headless frame.
  float headlessFrameTime = 1.0f / 60.0f;
  /// Physics step length at start (scaled seconds).
  float physicsStep = 0.02f;
  /// Longest unscaled frame time a windowed frame may report (a stall does not jump the game).
  float maxFrameTime = 0.1f;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;

  static Engine* Current();

  Scene& GetScene() { return *scene_; }
  const EngineConfig& Config() const { return config_; }

  /// Adds a backend; systems run in the order they were added.
  template <typename T>
  T& AddSystem(std::unique_ptr<T> system) {
    T& ref = *system;
    drawsPixels_ = drawsPixels_ || ref.DrawsPixels();
    systems_.push_back(std::move(system));
    return ref;
  }

  /// One frame. Headless: the configured frame time; windowed: the measured one, paced to the
  /// target frame rate.
  void RunFrame();
  /// One frame with the given unscaled frame time (tests).
  void RunFrame(float unscaledFrameTime);
  void RunFrames(int count);
  /// Runs until a quit is requested.
  void Run();
  void RequestQuit() { quit_ = true; }
  bool QuitRequested() const { return quit_; }
  /// Physics steps run so far.
  uint64_t PhysicsStepCount() const { return physicsSteps_; }
  /// With drawing off, frames skip the systems' Render (everything else runs as ever): a run that
  /// wants one picture of frame N draws only that frame instead of paying for all before it.
  void SetDrawing(bool drawing) { drawing_ = drawing; }
  bool Drawing() const { return drawing_; }
  /// Whether this frame will be seen: drawing is on and a system draws pixels. Work that only
  /// changes what is drawn (shadow discs, say) may skip frames that nobody sees: headless runs,
  /// benchmarks, and the frames a screenshot run does not draw.
  bool FrameSeen() const { return drawing_ && drawsPixels_; }

 private:
  void StepPhysics();

  EngineConfig config_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::unique_ptr<Scene> scene_;
  double accumulator_ = 0;
  uint64_t physicsSteps_ = 0;
  bool quit_ = false;
  bool drawing_ = true;
  bool drawsPixels_ = false;  // a system added so far draws pixels (a renderer's kind never changes)
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastFrame_;
  bool firstFrame_ = true;
};

}  // namespace engine
