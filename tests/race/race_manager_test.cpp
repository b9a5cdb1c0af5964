// The race manager in a scene: who takes part, how a race ends and is ranked, what it pays and
// reports, who goes on, the opponent search and the camera.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/season_manager.h"
#include "engine/render/camera.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time.h"
#include "race/ai_controller.h"
#include "race/fake_nicknames.h"
#include "race/finish_celebration.h"
#include "race_fixture.h"
#include "util/basic_coroutine_handler.h"

namespace {

class RaceManagerTest : public racetest::RaceFixture {
 protected:
  void SetUp() override {
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    FirebaseController::RestoreInitialValues();
    GamePlayManager::OpponentCount = -1;
    GamePlayManager::StartStageFrom = -1;
    Create("handler").AddComponent<ToolScripts::BasicCoroutineHandler>();
    game_ = &Create("game").AddComponent<GameManager>();
    levels_ = &BuildLevel(StageTemplate(10), {&StageTemplate(12)}, StageTemplate(8));
    race_ = &Race();
    player_ = &Racer(true);
    for (int i = 0; i < 3; ++i) ai_.push_back(&Racer(false));
    race_->actors = {player_, ai_[0], ai_[1], ai_[2]};
    result_ = race_->onLevelCompleted.Subscribe([this](LevelPtr, int rank) { reported_ = rank; });
  }
  void TearDown() override {
    GamePlayManager::OpponentCount = -1;
    RaceFixture::TearDown();
  }

  /// A prepared level with `opponents` AI racers, started.
  void StartRace(int opponents) {
    race_->PrepareActorsForNormalLevel(0);
    race_->SetOpponentCount(opponents);
    race_->StartGame();
  }
  /// The racer crosses the finish line alone in a frame; the frame's late update places it.
  void Finish(ActorControllerBase& racer) {
    Cross(racer, 0.0f);
    Step();
  }
  /// The racer reaches the end of the final stage (8 long) with `secondsPastLine` of the frame
  /// left: the larger, the earlier it crossed.
  static void Cross(ActorControllerBase& racer, float secondsPastLine) {
    PlaceAt(racer, 2, 8.0f);
    racer.StageCompleted(secondsPastLine);
  }
  static void PlaceAt(ActorControllerBase& racer, int stage, float distance) {
    racer.CurrentStageIndex = stage;
    racer.SetCurrentDistanceInStage(distance);
  }
  std::vector<ActorControllerBase*> Finished() const {
    std::vector<ActorControllerBase*> out;
    for (const auto& r : race_->GetFinishedPlayers()) out.push_back(r.Get());
    return out;
  }

  GameManager* game_ = nullptr;
  LevelManager* levels_ = nullptr;
  GamePlayManager* race_ = nullptr;
  ActorControllerBase* player_ = nullptr;
  std::vector<ActorControllerBase*> ai_;
  std::optional<int> reported_;
  engine::Subscription result_;
};

TEST_F(RaceManagerTest, OpponentCountChoosesTheActiveRacersAndTheTunedCountWins) {
  race_->SetOpponentCount(2);
  EXPECT_EQ(race_->GetActivePlayerCount(), 3);
  EXPECT_TRUE(ai_[1]->Owner().ActiveSelf());
  EXPECT_FALSE(ai_[2]->Owner().ActiveSelf());
  GamePlayManager::OpponentCount = 0;  // the tuning panel's override: the player races alone
  race_->SetOpponentCount(2);
  EXPECT_EQ(race_->GetActivePlayerCount(), 1);
  EXPECT_EQ(race_->GetActiveActors().front().Get(), player_);
  EXPECT_FALSE(ai_[0]->Owner().ActiveSelf());
}

TEST_F(RaceManagerTest, LanesFollowTheNumberOfRacers) {
  auto lane = [](ActorControllerBase* r) { return r->SelectedCharacter()->PositionOffset(); };
  race_->SetOpponentCount(1);
  EXPECT_EQ(lane(player_), 1.0f);
  EXPECT_EQ(lane(ai_[0]), -1.0f);
  race_->SetOpponentCount(2);
  EXPECT_EQ(lane(player_), 0.0f);
  EXPECT_EQ(lane(ai_[0]), -1.0f);
  EXPECT_EQ(lane(ai_[1]), 1.0f);
  race_->SetOpponentCount(0);
  EXPECT_EQ(lane(player_), 0.0f);
  race_->SetOpponentCount(3);  // four racers: the lanes stay as they were
  EXPECT_EQ(lane(player_), 0.0f);
  EXPECT_EQ(lane(ai_[2]), 0.0f);
}

TEST_F(RaceManagerTest, WithFinishLevelWhenLastTheRaceEndsWhenOnlyThePlayerIsLeft) {
  FirebaseController::FinishLevelWhenLast = true;
  GamePlayManager::SetAiPower(20);
  StartRace(2);
  Finish(*ai_[1]);
  EXPECT_EQ(Finished().size(), 1u);
  Finish(*ai_[0]);
  EXPECT_EQ(Finished(), (std::vector<ActorControllerBase*>{ai_[1], ai_[0], player_}));
  EXPECT_TRUE(player_->IsLevelCompleted);
  StepSeconds(0.6f);  // the player is last: the result follows after 0.5 s
  ASSERT_TRUE(reported_);
  EXPECT_EQ(*reported_, 3);
  EXPECT_EQ(GamePlayManager::AiPower(), 17);
  EXPECT_TRUE(race_->_opponentsForNextTour.empty());
  EXPECT_FALSE(race_->IsLevelInitialized());
}

// Every racer runs at its slot's speed and the bot holds perfectly, so whole fields cross the line
// in one frame. The places follow when each crossed within that frame, never the order in which
// the frame happened to move them, and a player who crossed with both AIs is not counted as left
// alone on the track.
TEST_F(RaceManagerTest, RacersCrossingInOneFrameArePlacedByWhenTheyCrossed) {
  FirebaseController::FinishLevelWhenLast = true;
  auto& podium = Create("podium").AddComponent<FinishCelebration>();
  struct Crossing {
    int racer;  // 0 the player, 1 and 2 the AIs
    float secondsPastLine;
  };
  struct Case {
    const char* what;
    std::vector<Crossing> frame;  // in the order the frame moves them
    std::vector<int> places;
  };
  for (const Case& c : {
           Case{"the player moved first but crossed last", {{0, 0.001f}, {1, 0.010f}, {2, 0.005f}}, {1, 2, 0}},
           Case{"both AIs moved first, the player crossed first", {{1, 0.002f}, {2, 0.004f}, {0, 0.008f}}, {0, 2, 1}},
           Case{"the player between the two", {{2, 0.009f}, {1, 0.001f}, {0, 0.004f}}, {2, 0, 1}},
           Case{"a dead heat keeps the field order", {{2, 0.00507f}, {1, 0.00505f}, {0, 0.00506f}}, {0, 1, 2}},
       }) {
    SCOPED_TRACE(c.what);
    std::vector<ActorControllerBase*> field = {player_, ai_[0], ai_[1]};
    race_->InitializeLevel(0, levels_->CurrentLevel);
    race_->SetOpponentCount(2);
    race_->StartGame();
    reported_.reset();
    for (Crossing crossing : c.frame) Cross(*field[static_cast<size_t>(crossing.racer)], crossing.secondsPastLine);
    Step(2);
    std::vector<ActorControllerBase*> expected;
    for (int i : c.places) expected.push_back(field[static_cast<size_t>(i)]);
    EXPECT_EQ(Finished(), expected);
    for (size_t place = 0; place < expected.size(); ++place)
      EXPECT_EQ(podium.BlockOf(*expected[place]), static_cast<int>(place) + 1) << "podium block of place " << place + 1;
    EXPECT_GE(Param(*expected.back(), racetest::AV::DanceId), 15.0f) << "the last of the field dances the lose dance";
    StepSeconds(3.2f);
    ASSERT_TRUE(reported_);
    int rank = static_cast<int>(std::find(expected.begin(), expected.end(), player_) - expected.begin()) + 1;
    EXPECT_EQ(*reported_, rank);
  }
}

TEST_F(RaceManagerTest, BothAisCrossingInOneFrameLeaveAPlayerWhoDidNotCrossLast) {
  FirebaseController::FinishLevelWhenLast = true;
  StartRace(2);
  PlaceAt(*player_, 2, 7.9f);
  Cross(*ai_[1], 0.003f);
  Cross(*ai_[0], 0.006f);
  Step();
  EXPECT_EQ(Finished(), (std::vector<ActorControllerBase*>{ai_[0], ai_[1], player_}));
  EXPECT_TRUE(player_->IsLevelCompleted);
  StepSeconds(0.6f);
  ASSERT_TRUE(reported_);
  EXPECT_EQ(*reported_, 3);
}

TEST_F(RaceManagerTest, WithoutFinishLevelWhenLastTheRaceWaitsForThePlayerAndRanksTheRestByPath) {
  FirebaseController::FinishLevelWhenLast = false;
  FirebaseController::BonusLevelOn = false;
  GamePlayManager::SetAiPower(20);
  StartRace(3);
  Finish(*ai_[2]);
  Finish(*ai_[0]);
  EXPECT_FALSE(player_->IsLevelCompleted);
  PlaceAt(*player_, 1, 11.0f);  // 21 units along: ahead of the AI's 10 + 2
  PlaceAt(*ai_[1], 1, 2.0f);
  race_->LevelCompleted();
  EXPECT_EQ(Finished(), (std::vector<ActorControllerBase*>{ai_[2], ai_[0], player_, ai_[1]}));
  StepSeconds(2.0f);
  EXPECT_FALSE(reported_) << "not last: the result waits 3 s";
  StepSeconds(1.2f);
  ASSERT_TRUE(reported_);
  EXPECT_EQ(*reported_, 3);
  race_->LevelCompleted();  // a repeated end of the same race pays and reports nothing more
  StepSeconds(3.2f);
  EXPECT_EQ(GamePlayManager::AiPower(), 17);
}

TEST_F(RaceManagerTest, SecondOfThreeLowersThePowerAndKeepsTheWinnerForTheNextRace) {
  FirebaseController::BonusLevelOn = false;
  GamePlayManager::SetAiPower(20);
  ai_[0]->playerData.name = "A";
  ai_[1]->playerData.name = "B";
  StartRace(2);
  Finish(*ai_[0]);
  Finish(*player_);
  race_->LevelCompleted();
  ASSERT_EQ(race_->_opponentsForNextTour.size(), 1u);
  EXPECT_EQ(race_->_opponentsForNextTour[0].name, "A");
  EXPECT_EQ(game_->GoldCount(), 30);  // second of three
  StepSeconds(3.2f);
  EXPECT_EQ(*reported_, 2);
  EXPECT_EQ(GamePlayManager::AiPower(), 17);
}

TEST_F(RaceManagerTest, GoldByPlacingOnlyWithoutTheBonusLevel) {
  struct Case {
    bool bonusLevelOn;
    int gold;
  };
  for (Case c : {Case{true, 0}, Case{false, 50}}) {
    FirebaseController::BonusLevelOn = c.bonusLevelOn;
    game_->SetGoldCount(0);
    race_->InitializeLevel(0, levels_->CurrentLevel);
    race_->SetOpponentCount(2);
    race_->StartGame();
    Finish(*player_);
    race_->LevelCompleted();
    EXPECT_EQ(game_->GoldCount(), c.gold) << c.bonusLevelOn;
    StepSeconds(3.2f);
    EXPECT_EQ(*reported_, 1);
  }
}

// Gold, AI power and the season's bookkeeping of one result reach the file together: a game
// killed between the ranking and the report loses the whole race, never half of it.
TEST_F(RaceManagerTest, ARaceResultReachesTheStoreFileInOneTransaction) {
  std::string pattern = (std::filesystem::temp_directory_path() / "race-result-XXXXXX").string();
  std::filesystem::path dir = mkdtemp(pattern.data());
  const std::string path = (dir / "prefs.sqlite").string();
  engine::Prefs::Install(engine::KeyValueStore::Open(path));
  SeasonManager::Instance().Initialize();
  FirebaseController::BonusLevelOn = false;
  SeasonManager::SetCurrentSeason(3);
  SeasonManager::SetCurrentStage(0);
  GamePlayManager::SetAiPower(20);
  game_->SetGoldCount(100);
  auto onFile = [&path](const char* key) { return engine::KeyValueStore::Open(path)->GetInt(key, -1); };

  StartRace(2);
  Finish(*player_);
  race_->LevelCompleted();
  EXPECT_EQ(game_->GoldCount(), 150);  // the game shows it at once
  StepSeconds(1.0f);
  EXPECT_EQ(onFile("GoldCount"), 100);  // the file holds the state before the race, whole
  EXPECT_EQ(onFile("CurrentStage"), 0);
  StepSeconds(2.2f);
  ASSERT_EQ(reported_, 1);
  EXPECT_EQ(onFile("GoldCount"), 150);
  EXPECT_EQ(onFile("AiPower"), 23);
  EXPECT_EQ(onFile("CurrentStage"), 1);
  EXPECT_EQ(engine::Prefs::Get().UnsavedCount(), 0u);

  game_->SetGoldCount(INT_MAX - 10);  // a long career: the next payment stops at the top
  race_->InitializeLevel(0, levels_->CurrentLevel);
  race_->SetOpponentCount(2);
  race_->StartGame();
  Finish(*player_);
  race_->LevelCompleted();
  EXPECT_EQ(game_->GoldCount(), INT_MAX);
  StepSeconds(3.2f);
  engine::Prefs::Install(nullptr);
  std::filesystem::remove_all(dir);
}

TEST_F(RaceManagerTest, SearchWithSamePlayersFillsMissingOpponentsWithFreshOnes) {
  DataScripts::FakeNicknames::SetNames({"fresh one", "fresh two", "fresh three"});
  PlayerData kept;
  kept.name = "kept";
  kept.finishAnimationId = 7;
  race_->_opponentsForNextTour = {kept};
  GamePlayManager::OpponentCount = 2;  // more than went on from the last race
  race_->InitializeLevel(0, levels_->CurrentLevel);
  std::optional<int> searched;
  auto sub = race_->onSearchingStarted.Subscribe([&] { searched = race_->GetActivePlayerCount(); });
  race_->StartSearching(true);
  EXPECT_EQ(searched, 3);
  EXPECT_EQ(ai_[0]->playerData.name, "kept");
  EXPECT_EQ(ai_[0]->playerData.finishAnimationId, 7);
  EXPECT_NE(ai_[1]->playerData.name.find("fresh"), std::string::npos);
  EXPECT_FALSE(ai_[0]->Visible());  // the search screen reveals the opponents
  EXPECT_TRUE(player_->Visible());
  EXPECT_TRUE(race_->GetLeaderBar().threePlayerMode);
}

TEST_F(RaceManagerTest, TheFieldShrinksByOnePerWonStage) {
  game_->LevelWinPoints = {1, 10000};  // every season two wins long
  for (auto [stage, racers] : {std::pair{0, 3}, std::pair{1, 2}}) {
    SeasonManager::SetCurrentSeason(1);
    SeasonManager::SetCurrentStage(stage);
    race_->StartSearching(false);
    EXPECT_EQ(race_->GetActivePlayerCount(), racers) << stage;
  }
}

TEST_F(RaceManagerTest, LeaderBarGetsTheProgressOfTheFirstThreeRacers) {
  race_->InitializeLevel(0, levels_->CurrentLevel);
  race_->SetOpponentCount(1);
  race_->StartGame();
  PlaceAt(*ai_[0], 1, 5.0f);  // 15 of 30
  Step();
  const LeaderBar& bar = race_->GetLeaderBar();
  EXPECT_NEAR(bar.progress[1], 0.5f, 0.01f);  // the AI runs on during the frame
  EXPECT_EQ(bar.progress[2], 0.0f);  // no third racer
  EXPECT_FALSE(bar.threePlayerMode);
}

TEST_F(RaceManagerTest, CameraFollowsInWorldSpaceOrCarriedByTheRacerAndEasesItsFieldOfView) {
  engine::GameObject& rig = Create("rig", &player_->GetTransform());
  engine::GameObject& cam = Create("camera", &rig.GetTransform());
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.fieldOfView = 60.0f;
  race_->gameCamera = &camera;
  race_->PrepareActorsForNormalLevel(0);
  Step();  // the racer stands at the start of stage 0
  StageScript* stage = levels_->GetStage(0);
  stage->cameraData.positionOffset = {0, 3, -4};
  stage->cameraData.fov = 70.0f;
  float dt = engine::Time::DeltaTime();

  stage->cameraFollowRotation = true;  // carried: local offset over the racer's scale
  player_->GetTransform().SetLocalScale({2, 2, 2});
  rig.GetTransform().SetLocalPosition({0, 0, 0});
  race_->UpdateCameraData(false);
  engine::Vec3 local = rig.GetTransform().LocalPosition();
  EXPECT_NEAR(local.y, 1.5f * 3.0f * dt, 1e-4f);
  EXPECT_NEAR(local.z, -2.0f * 3.0f * dt, 1e-4f);
  EXPECT_NEAR(camera.fieldOfView, 60.0f + 10.0f * 3.0f * dt, 1e-3f);

  stage->cameraFollowRotation = false;  // world space, 5 x dt towards racer + offset
  player_->GetTransform().SetLocalScale({1, 1, 1});
  engine::Vec3 from = rig.GetTransform().Position();
  engine::Vec3 target = player_->GetTransform().Position() + engine::Vec3{0, 3, -4};
  race_->UpdateCameraData(false);
  engine::Vec3 moved = rig.GetTransform().Position();
  EXPECT_NEAR(moved.y, from.y + (target.y - from.y) * 5.0f * dt, 1e-3f);
  EXPECT_NEAR(moved.z, from.z + (target.z - from.z) * 5.0f * dt, 1e-3f);
}

}  // namespace
