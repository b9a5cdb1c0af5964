#pragma once
// When a player who watches the swing taps: at the take-off edge, as the swing comes back towards
// the platform (the jump meets the bar on its way in); on the swing, once it has carried the racer
// out over the far deck. A mistake (drawn per attempt with `mistakeChance` from the global
// generator) shifts the moment, as a hurried or late finger would.

class ActorControllerBase;

class SwingTapper {
 public:
  /// Swing positions (0 at the near end of its arc, 1 at the far end) of a well-timed jump, taken
  /// while the swing comes back: the jump then rises into the bar's way.
  static constexpr float kJumpFrom = 0.24f, kJumpTo = 0.36f;
  /// A well-timed release, on the way out: far enough that the flight reaches the far deck ...
  static constexpr float kReleaseFrom = 0.92f;
  /// ... and the latest, at the far end of the arc, so that a late finger still lets go.
  static constexpr float kReleaseLatest = 0.97f;

  explicit SwingTapper(float mistakeChance = 0.0f) : mistakeChance_(mistakeChance) {}

  /// True in the frame the player's finger should tap.
  bool ShouldTap(const ActorControllerBase& player);

 private:
  float mistakeChance_;
  float last_ = -1.0f;
  /// Shift of the current attempt's window (0 for a well-timed one), drawn when it begins.
  float shift_ = 0.0f;
  bool attempt_ = false;
  int state_ = -1;
};
