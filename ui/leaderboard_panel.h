#pragma once
// The placings on the level-completed panel: one row per racer, first at the top with a crown,
// the last with a skull, the last-place colours and a line struck through the name.

#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine::ui {
class Element;
class Image;
class LayoutGroup;
class Text;
}  // namespace engine::ui

namespace GameUI {

class LeaderboardItem {
 public:
  engine::ui::Element* row = nullptr;
  engine::ui::Text* rankText = nullptr;
  engine::ui::Text* playerNameText = nullptr;
  engine::ui::Element* crownImage = nullptr;
  engine::ui::Element* skullImage = nullptr;
  /// Filled horizontally across the row; the panel draws it in over DrawStrikeSeconds.
  engine::ui::Image* strikeThrough = nullptr;
  engine::ui::Image* _bgImage = nullptr;
  engine::Color playerBgColor{1.0f, 0.85f, 0.35f, 1}, defaultBgColor{1, 1, 1, 0.9f}, lastPlayerBgColor{0.85f, 0.3f, 0.3f, 1};
  engine::Color playerNameColor{0.35f, 0.2f, 0.05f, 1}, defaultNameColor{0.15f, 0.15f, 0.25f, 1},
      lastPlayerNameColor{1, 1, 1, 1};

  static constexpr float kDrawStrikeSeconds = 0.5f;

  /// Rank `rank` of `racerCount`; the last place takes the last-place colours, the player's own
  /// row (when not last) the player's.
  void SetItem(int rank, std::string_view username, bool isMyPlayer, int racerCount);
  /// True when the row is last and its strike-through still has to be drawn in.
  bool StrikePending() const { return strikePending_; }
  /// Draws the strike-through `elapsed` seconds into its animation.
  void DrawStrikeThrough(float elapsed);

 private:
  bool strikePending_ = false;
};

class LeaderboardPanel {
 public:
  engine::ui::Element* leaderBoard = nullptr;
  engine::ui::LayoutGroup* leaderBoardLayout = nullptr;
  std::vector<LeaderboardItem> leaderBoardItems;

  /// Fills the rows from the race's placings; rows not yet placed show "?".
  void LevelFinished();
  /// Shows one row per racer and sizes the board to them.
  void SetBoardCount();
  int GetActiveLeaderBoardsCount() const;
};

}  // namespace GameUI
