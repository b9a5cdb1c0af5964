#pragma once
// How a player leads the bonus crowd: hold to walk the waiting crowd up to each row of obstacles,
// lift the finger just before it and watch: when the row's obstacles have just swept past the
// crowd's lane, go after a moment's reaction and hold until the whole crowd is past the row. Now
// and then the player misjudges (goes after a watch of random length, whatever the obstacles do)
// or does not stop at all. Every draw comes from the global generator, so a seeded run replays.
//
// A row is the objects tagged "Obstacle" in the built level at about the same depth (world z).

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/scene/object.h"

namespace engine {
class GameObject;
}

class BonusPlayer {
 public:
  /// The crowd stops this far short of a row (world units, front racer to row).
  static constexpr float kStopShort = 1.6f;
  /// A row counts as passed once the last waiting racer is this far beyond it.
  static constexpr float kPastRow = 1.2f;
  /// Obstacles closer than this in depth are one row.
  static constexpr float kRowMerge = 1.5f;
  /// An obstacle this far to the side of the crowd, or this high above its feet, is out of its way.
  static constexpr float kClearSide = 0.9f, kClearHeight = 2.6f;
  /// Chance that the player rushes a row without stopping, and that it misjudges one.
  static constexpr float kRushChance = 0.1f, kMisjudgeChance = 0.3f;
  /// A misjudged row is watched this long (seconds) before going.
  static constexpr float kMinWatch = 0.2f, kMaxWatch = 2.6f;
  /// The reaction after the row cleared (seconds).
  static constexpr float kMinReaction = 0.05f, kMaxReaction = 0.45f;
  /// A row that never clears is given up on after this long: the player goes anyway.
  static constexpr float kPatience = 8.0f;

  /// A row: its depth and its obstacles, `count` of them from `first` in the obstacle list.
  struct Row {
    float z = 0.0f;
    size_t first = 0, count = 0;
  };

  /// Room for the rows of a bonus level of up to kRoom obstacles.
  BonusPlayer();
  static constexpr size_t kRoom = 256;

  /// Reads the rows of the level that is built; call when the bonus race starts. The lists keep
  /// their room from one bonus level to the next, so a level no bigger than one before (or than
  /// kRoom obstacles) allocates nothing here.
  void Begin();
  /// Whether the finger is down this frame.
  bool WantsHold(float dt);

 private:
  enum class Watch { Approaching, Judging, Misjudged, Reacting, Going };

  bool RowClear(const Row& row, float minX, float maxX, float feet) const;

  std::vector<Row> rows_;
  std::vector<engine::Ref<engine::GameObject>> obstacles_;
  /// The tagged obstacles found by Begin, with their depth.
  std::vector<std::pair<float, engine::GameObject*>> found_;
  size_t next_ = 0;
  Watch watch_ = Watch::Approaching;
  /// Seconds left of a misjudged watch or of the reaction; time spent on the row.
  float left_ = 0.0f, watched_ = 0.0f;
  bool wasClear_ = true;
};
