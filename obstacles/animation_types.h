#pragma once
// The vocabulary of property animation tracks: what a track drives, how a component's tracks
// repeat, and which axes a track leaves alone.

#include <cstdint>

/// What one track writes: a position, Euler angles in degrees, or a scale.
enum class AnimationType : int32_t { Move = 0, Rotate = 1, Scale = 2 };

/// How every track of one component repeats after a pass.
enum class LoopType : int32_t { Loop = 0, PingPong = 1, Once = 2 };

/// Axes a track never writes: the transform keeps its own value there (so a track can, say,
/// raise a platform while something else slides it sideways).
struct AnimationConstraints {
  bool doNotAnimateX = false;
  bool doNotAnimateY = false;
  bool doNotAnimateZ = false;

  bool Any() const { return doNotAnimateX || doNotAnimateY || doNotAnimateZ; }
};
