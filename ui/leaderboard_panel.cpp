/*
 * Fills the result board from the race manager's state. LevelFinished sizes the board through
 * SetBoardCount, then hands each used row to SetItem: finished racers first in placing order,
 * question marks for the rest. SetItem also marks the last row's strike as pending, and the owner
 * of the panel then passes elapsed time to DrawStrikeThrough until the row clears that mark.
 */
#include "ui/leaderboard_panel.h"

#include <algorithm>
#include <fmt/format.h>

#include "core/game_manager.h"
#include "engine/ui/element.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "race/actor_controller_base.h"
#include "race/game_play_manager.h"
#include "ui/colour_marks.h"

namespace GameUI {
namespace {

int RacerCount() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  return race ? race->GetActivePlayerCount() : 0;
}

}  // namespace

// Rows are reused between races, so the strike is emptied and badges and colours are set afresh.
// With 5 racers, rank 1 shows the crown, rank 5 the skull, and ranks 2 to 4 their number. In a
// race of one, rank 1 is both first and last, so both badges show.
void LeaderboardItem::SetItem(int rank, std::string_view username, bool isMyPlayer, int racerCount) {
  if (strikeThrough) strikeThrough->SetFillAmount(0.0f);
  if (rankText) rankText->SetText(fmt::format("{}.", rank));
  if (playerNameText) playerNameText->SetText(username);
  const bool first = rank == 1, last = rank == racerCount;
  if (crownImage) crownImage->SetActive(first);
  if (skullImage) skullImage->SetActive(last);
  if (rankText) rankText->Owner().SetActive(!first && !last);
  // Last place is tested before the player's own row, so a player who comes last gets the
  // last-place colours.
  engine::Color bg = last ? lastPlayerBgColor : isMyPlayer ? playerBgColor : defaultBgColor;
  engine::Color name = last ? lastPlayerNameColor : isMyPlayer ? playerNameColor : defaultNameColor;
  if (_bgImage) _bgImage->SetColor(bg);
  if (playerNameText) playerNameText->SetColor(name);
  strikePending_ = last;
}

void LeaderboardItem::DrawStrikeThrough(float elapsed) {
  // The factor 2 is 1 / kDrawStrikeSeconds, so the fill reaches 1 at 0.5 s; change the two
  // together.
  if (strikeThrough) strikeThrough->SetFillAmount(2.0f * elapsed);
  if (elapsed >= kDrawStrikeSeconds) strikePending_ = false;
}

void LeaderboardPanel::SetBoardCount() {
  const int n = RacerCount();
  float height = 0;
  for (size_t i = 0; i < leaderBoardItems.size(); ++i) {
    engine::ui::Element* row = leaderBoardItems[i].row;
    if (!row) continue;
    row->SetActive(static_cast<int>(i) < n);
    if (static_cast<int>(i) < n) height += row->Transform().sizeDelta.y;
  }
  if (!leaderBoard) return;
  float top = leaderBoardLayout ? leaderBoardLayout->padding.top : 0.0f;
  float spacing = leaderBoardLayout ? leaderBoardLayout->spacing : 0.0f;
  // Four rows 80 high with top padding 20 and spacing 10 give 320 + 20 + 60 + 3 * 10 = 430. The
  // max() keeps an empty board from subtracting a gap.
  height += top + 60.0f + spacing * static_cast<float>(std::max(0, n - 1));
  leaderBoard->SetSizeDelta({leaderBoard->Transform().sizeDelta.x, height});
}

int LeaderboardPanel::GetActiveLeaderBoardsCount() const {
  return static_cast<int>(std::count_if(leaderBoardItems.begin(), leaderBoardItems.end(),
                                        [](const LeaderboardItem& item) { return item.row && item.row->ActiveInHierarchy(); }));
}

void LeaderboardPanel::LevelFinished() {
  SetBoardCount();
  GamePlayManager* race = GamePlayManager::Instance.Get();
  const int n = RacerCount();
  GamePlayManager::ActorList finished = race ? race->GetFinishedPlayers() : GamePlayManager::ActorList{};
  const int rows = std::min(n, static_cast<int>(leaderBoardItems.size()));
  int i = 0;
  for (; i < static_cast<int>(finished.size()) && i < rows; ++i) {
    ActorControllerBase* racer = finished[static_cast<size_t>(i)].Get();
    const bool mine = racer && racer->IsPlayer();
    // The player's row carries the nickname the search screen showed.
    GameManager* game = GameManager::Instance.Get();
    std::string name = !racer ? "?" : mine && game ? game->Nickname() : racer->playerData.name;
    LeaderboardItem& item = leaderBoardItems[static_cast<size_t>(i)];
    item.SetItem(i + 1, name, mine, n);
    // The row's colour-blind mark: the shape of the racer's face on the leader bar.
    if (item.row && racer)
      ShowColourMark(*item.row, racer->playerData.skinColor,
                     engine::ui::RectTransform::Fixed({1, 0.5f}, {-60, 0}, {64, 64}));
  }
  // Goes on from the row where the finished racers ended: with 5 racers and 3 finished, rows 4 and
  // 5 get a question mark, and row 5 is still styled as last.
  for (; i < rows; ++i) {
    LeaderboardItem& item = leaderBoardItems[static_cast<size_t>(i)];
    item.SetItem(i + 1, "?", false, n);
    // Hides a colour mark that an earlier result may have left on this row.
    if (engine::ui::Element* mark = item.row ? item.row->Find("mark") : nullptr) mark->SetActive(false);
  }
}

}  // namespace GameUI
