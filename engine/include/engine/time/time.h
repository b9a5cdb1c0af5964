#pragma once
// The clock of the running engine. "Frame time" is the scaled delta time of the current frame;
// inside a physics step the frame time is the step length. Game time is scaled time since start.

#include <cstdint>

namespace engine {

class Time {
 public:
  /// Scaled frame time (the step length inside a physics step).
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float TimeScale();
  /// Negative values are clamped to 0.
  static void SetTimeScale(float scale);
  /// Scaled time since start.
  static float GameTime();
  static double GameTimeAsDouble();
  static float UnscaledTime();
  /// Real (wall-clock) seconds since start; in headless runs, the stepped unscaled time.
  static float RealtimeSinceStartup();
  static uint64_t FrameCount();
  static float FixedDeltaTime();
  /// Physics step length; values below 1e-4 s are raised to it.
  static void SetFixedDeltaTime(float step);
  static float FixedTime();
  static bool InFixedTimeStep();
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
  /// Longest scaled frame time the physics catches up with in one frame.
  static float MaximumDeltaTime();

  /// The engine's side: state of the clock.
  struct State {
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
    double gameTime = 0, unscaledTime = 0, realTime = 0;
    uint64_t frameCount = 0;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0;
    bool inFixedStep = false;
    int targetFrameRate = -1;
    float maximumDeltaTime = 1.0f / 3.0f;
  };
  static State& Mutable();
  static void Reset();
};

}  // namespace engine
