// The finish fanfare and its buzz belong to a player who finished ahead of someone: a race of
// three in which the player crosses the line after both opponents, or is left last on the track,
// ends in silence.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/game_sounds.h"
#include "audio/race_sounds.h"
#include "engine/audio/vibration.h"
#include "race/race_fixture.h"

namespace {

class FinishFanfare : public racetest::RaceFixture {
 protected:
  void SetUp() override {
    engine::Vibration::SetHandler([this](int ms) { buzzes_.push_back(ms); });
    Create("sounds").AddComponent<GameSounds>();
    Create("race sounds").AddComponent<RaceSounds>();
    race_ = &Race();
    for (int i = 0; i < 3; ++i) racers_.push_back(&Racer(i == 0));
    for (ActorControllerBase* r : racers_) race_->actors.emplace_back(r);
    Step(2);  // the race sounds find the race
  }
  void TearDown() override {
    engine::Vibration::SetHandler({});
    RaceFixture::TearDown();
  }

  // The player completes the level with `finished` (indices into the racers, 0 = the player)
  // across the line, in `active` racers; the buzzes of the finish that follow.
  int FinishBuzzes(int active, std::vector<int> finished) {
    buzzes_.clear();
    race_->_activeActors.clear();
    race_->_finishedActors.clear();
    for (int i = 0; i < active; ++i) race_->_activeActors.emplace_back(racers_[i]);
    for (int i : finished) race_->_finishedActors.emplace_back(racers_[i]);
    race_->onPlayerCompletedLevel.Invoke();
    int count = 0;
    for (int ms : buzzes_) count += ms == RaceSounds::kFinishBuzz;
    return count;
  }

  GamePlayManager* race_ = nullptr;
  std::vector<ActorControllerBase*> racers_;
  std::vector<int> buzzes_;
};

TEST_F(FinishFanfare, OnlyAPlayerWhoBeatSomeoneIsCelebrated) {
  struct Case {
    const char* what;
    int active;
    std::vector<int> finished;
    int buzzes;
  };
  const Case cases[] = {
      {"first of three", 3, {0}, 1},
      {"second of three", 3, {1, 0}, 1},
      {"crossed the line last of three", 3, {1, 2, 0}, 0},
      {"last of two", 2, {1, 0}, 0},
      {"first of two", 2, {0}, 1},
      {"alone in the race", 1, {0}, 1},
      {"left on the track, not among the finishers", 3, {1, 2}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FinishBuzzes(c.active, c.finished), c.buzzes) << c.what;
}

}  // namespace
