// The leaderboard component against the reference backend: it authenticates and shows the board,
// reports scores, and says so in its log lines when any of it fails.

#include "online/leaderboard_manager.h"

#include "online_test.h"

namespace {

using engine::LogLevel;
using onlinetest::LogCapture;

// Runs the leaderboard component in a scene and observes it through its shown event and its log
// lines. Create subscribes before the first frame, so the list shown right after the
// authentication is caught as well. Both success and failure are logged at Info level, which is
// why the tests count lines there.
class LeaderboardManagerTest : public onlinetest::OnlineTest {
 protected:
  LeaderboardManager& Create(OnlineSettings settings) {
    auto& board = Create("Leaderboard").AddComponent<LeaderboardManager>();
    board.SetSettings(std::move(settings));
    subscription_ = board.OnLeaderboardShown.Subscribe([this](const std::vector<LeaderboardEntry>& e) {
      ++shownCount_;
      // A copy, so the tests can look at the entries after the event has returned.
      shown_ = e;
    });
    return board;
  }
  using OnlineTest::Create;

  engine::Subscription subscription_;
  std::vector<LeaderboardEntry> shown_;
  // Tells an empty list that was shown from one never shown, as shown_ is empty in both cases.
  int shownCount_ = 0;
};

TEST_F(LeaderboardManagerTest, AuthenticatesShowsReportsAndShowsAgain) {
  // The board must exist first; without it a report ends in the 404 of the next test.
  backend_.CreateLeaderboard("seasons");
  LogCapture log;
  LeaderboardManager& board = Create(Settings());
  Settle();
  EXPECT_TRUE(board.IsAuthenticated());
  EXPECT_EQ(log.Count("Authentication successful", LogLevel::Info), 1);
  EXPECT_EQ(shownCount_, 1) << "shown after the authentication";
  EXPECT_TRUE(shown_.empty());

  board.ReportScore(12);
  Settle();
  EXPECT_EQ(log.Count("Reported score successfully", LogLevel::Info), 1);
  // Asked for after the report has settled, so the new score is already stored when the list is
  // read.
  board.ShowLeaderboard();
  Settle();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].score, 12);
  EXPECT_EQ(shown_[0].rank, 1);
}

TEST_F(LeaderboardManagerTest, FailuresWriteTheirLogLines) {
  LogCapture log;
  // The board was never made on the backend.
  LeaderboardManager& board = Create(Settings());
  // The authentication does not need the board, so the report gets as far as the backend and is
  // refused there.
  Settle();
  board.ReportScore(3);
  Settle();
  EXPECT_EQ(log.Count("Failed to report score: HTTP 404 (code 5): Leaderboard not found.", LogLevel::Info), 1)
      << log.All();

  backend_.Stop();
  LeaderboardManager& offline = Create(Settings());
  Settle();
  EXPECT_FALSE(offline.IsAuthenticated());
  EXPECT_EQ(log.Count("Authentication failed: connect failed", LogLevel::Info), 1) << log.All();
  // No Settle follows: the refusal is logged within the call itself.
  offline.ReportScore(5);
  EXPECT_EQ(log.Count("Failed to report score: not authenticated", LogLevel::Info), 1);
}

}  // namespace
