#pragma once
// When a player who watches the swing taps: at the take-off edge, as the swing comes forward and
// is still near the platform (so the jump meets it on its way out); on the swing, once it has
// carried the racer out over the far side. A mistake (drawn per attempt with `mistakeChance`
// from the global generator) shifts the moment, as a hurried or late finger would.

class ActorControllerBase;

class SwingTapper {
 public:
  /// Swing positions (0 at the near end of its arc, 1 at the far end) of a well-timed jump.
  static constexpr float kJumpFrom = 0.08f, kJumpTo = 0.3f;
  /// A well-timed release: far enough out that the flight reaches the far deck.
  static constexpr float kReleaseFrom = 0.8f;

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
