// The AI racer in a scene: its mistake rates through knock-downs and stages, its looks, and its
// handling of decision points.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/firebase_controller.h"
#include "core/season_manager.h"
#include "engine/render/texture.h"
#include "engine/store/key_value_store.h"
#include "race/ai_controller.h"
#include "race/ai_decision_point.h"
#include "race/store_queries.h"
#include "race_fixture.h"
#include "util/basic_coroutine_handler.h"

namespace {

using AI::AIController;

// Runs an AI racer in a three-stage level and checks its mistake rates, its random shirts and
// dances, and how it passes a decision point. SetUp fixes the static rates and the AI power before
// the first frame, because the racer takes its rates from them at start-up. The shirts in use are
// kept in a static set shared by all AI racers, so it is emptied before and after each test.
class AiRacerTest : public racetest::RaceFixture {
 protected:
  void SetUp() override {
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    FirebaseController::RestoreInitialValues();
    AIController::DefaultAiMistakeRate = 0.1f;
    AIController::MinAiMistakeRate = 0.2f;
    AIController::TexturesInUse.clear();
    Create("handler").AddComponent<ToolScripts::BasicCoroutineHandler>();
    levels_ = &BuildLevel(StageTemplate(10), {&StageTemplate(12)}, StageTemplate(8));
    race_ = &Race();
    GamePlayManager::SetAiPower(10);
    ai_ = &AiRacer();
    Step();  // start-up: the rates are taken
  }
  /// An AI racer (the shared fixture builds plain racers for its opponents).
  AIController& AiRacer() {
    RacerDefinition def;
    def.name = "AI";
    def.characters.push_back({0, engine::Color::White(), 0.0f});
    // The cast is to a reference, so it throws if the builder made a racer of another kind, and
    // the test fails here and not later on.
    return dynamic_cast<AIController&>(BuildRacer(Scene(), def, InstantAnims(), racetest::AV::BuildMinimalController()));
  }
  void TearDown() override {
    AIController::TexturesInUse.clear();
    RaceFixture::TearDown();
  }
  static std::vector<std::shared_ptr<engine::Texture>> Shirts(const char* prefix, int count) {
    std::vector<std::shared_ptr<engine::Texture>> out;
    // The prefix ends up in the texture's name, which lets a test tell which pool a shirt was
    // drawn from.
    for (int i = 0; i < count; ++i) out.push_back(engine::Texture::Solid(engine::Color::White(), prefix + std::to_string(i)));
    return out;
  }

  LevelManager* levels_ = nullptr;
  GamePlayManager* race_ = nullptr;
  AIController* ai_ = nullptr;
};

TEST_F(AiRacerTest, EachKnockDownHalvesTheRatesUntilTheStageIsDone) {
  // The expected values fit a minimum of 0.2 plus 0.1 x (1 - power / 100): at power 10 that is 0.2
  // + 0.09 = 0.29. The former rate fits 1 - 10 / 100 = 0.9.
  EXPECT_NEAR(ai_->MistakeRate(), 0.29f, 1e-6f);
  EXPECT_NEAR(ai_->FormerMistakeRate(), 0.9f, 1e-6f);
  race_->StartGame();
  ai_->Fail({0, 0, 0});
  ai_->Fail({0, 0, 0});  // already down: no second halving
  EXPECT_NEAR(ai_->MistakeRate(), 0.145f, 1e-6f);
  StepSeconds(1.1f);  // respawned
  ASSERT_TRUE(ai_->IsActive);
  ai_->Fail({0, 0, 0});
  // The second knock-down in the same stage halves again: 0.29 / 4 = 0.0725 and 0.9 / 4 = 0.225.
  EXPECT_NEAR(ai_->MistakeRate(), 0.29f / 4, 1e-6f);
  EXPECT_NEAR(ai_->FormerMistakeRate(), 0.9f / 4, 1e-6f);
  GamePlayManager::SetAiPower(90);
  // The event is raised by hand, so the racer need not run the stage. At power 90 the rate becomes
  // 0.2 + 0.01 = 0.21, with no trace of the halvings.
  ai_->onStageCompleted.Invoke(levels_->GetStage(0));
  EXPECT_NEAR(ai_->MistakeRate(), 0.21f, 1e-6f);  // computed afresh with the power of now
}

TEST_F(AiRacerTest, SeasonOneShirtsComeFromThePlainColoursAndAreNeverShared) {
  SeasonManager::SetCurrentSeason(1);
  ai_->colors = Shirts("colour", 3);
  ai_->skins = Shirts("special", 3);
  auto& other = AiRacer();
  // Two racers draw from the same three shirts, so one is free at every draw and a clash would
  // soon show over the 30 rounds.
  other.colors = ai_->colors;
  for (int i = 0; i < 30; ++i) {
    ai_->GenerateRandomSkin();
    other.GenerateRandomSkin();
    EXPECT_NE(ai_->CurrentSkin()->Name().find("colour"), std::string::npos);
    EXPECT_NE(ai_->CurrentSkin(), other.CurrentSkin());
    EXPECT_EQ(ai_->playerData.skinTexture, ai_->CurrentSkin());
  }
  EXPECT_EQ(AIController::TexturesInUse.size(), 2u);  // a new shirt gives the old one back
  EXPECT_FALSE(AIController::IsTextureAvailableToUse(store_queries::ShirtInUse()));
}

TEST_F(AiRacerTest, WhenEveryShirtIsTakenTheRacerKeepsItsOwn) {
  ai_->colors = Shirts("colour", 1);
  ai_->GenerateRandomSkin();
  auto first = ai_->CurrentSkin();
  auto& other = AiRacer();
  other.colors = ai_->colors;
  other.GenerateRandomSkin();  // nothing free: a warning, no endless draw
  EXPECT_EQ(other.CurrentSkin(), nullptr);
  ai_->GenerateRandomSkin();  // its own shirt comes free again when it draws anew
  EXPECT_EQ(ai_->CurrentSkin(), first);
}

TEST_F(AiRacerTest, FinishDanceAndModelDraws) {
  std::set<int> dances;
  // With ten ids drawn evenly, the chance that 300 draws miss one of them is negligible, so the
  // exact set can be expected.
  for (int i = 0; i < 300; ++i) {
    ai_->GenerateRandomAnimation();
    dances.insert(ai_->playerData.finishAnimationId);
  }
  EXPECT_EQ(dances, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  SeasonManager::SetCurrentSeason(1);
  EXPECT_EQ(AIController::GetRandomize(), 0);
  SeasonManager::SetCurrentSeason(6);
  EXPECT_EQ(AIController::GetRandomize(), 25);
}

TEST_F(AiRacerTest, ADecisionPointIsHandledOnceAndPassedWhenThereIsNothingToWaitFor) {
  // The point hangs under stage 1, which was built without a movement table, so there is no
  // obstacle time to wait for.
  engine::GameObject& box = Create("point", &levels_->GetStage(1)->GetTransform());
  AI::AiDecisionPoint& point = box.AddComponent<AI::AiDecisionPoint>();
  point.properTimeIntervalToMove = {{0.2f, 0.3f}};
  point.Length = 0.0f;  // the AI stops at once
  race_->StartGame();
  ai_->HandleDecisionPoint(point);
  EXPECT_EQ(ai_->CurrentDecisionPoint(), nullptr) << "the stage has no obstacle animation: the AI goes on";
  EXPECT_FALSE(ai_->IsWaitingObstacle());
  float before = ai_->CurrentDistanceInStage();
  ai_->HandleDecisionPoint(point);  // already passed: ignored
  EXPECT_EQ(ai_->CurrentDecisionPoint(), nullptr);
  // A racer caught by the point a second time would stand still, so progress over ten frames shows
  // that it runs on.
  Step(10);
  EXPECT_GT(ai_->CurrentDistanceInStage(), before);
}

}  // namespace
