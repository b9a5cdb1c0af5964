// Contacts in the race as the game assembles it: the authored stages of content/stages/ built by
// the level builder and the racers of content/racers/racers.json, in a scene whose physics world
// the host brings (as the executable's platform set-up does).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/firebase_controller.h"
#include "core/game_scene.h"
#include "core/level.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/time/time.h"
#include "engine/render/platform.h"
#include "engine/store/key_value_store.h"
#include "core/game_manager.h"
#include "levels/stage_marker.h"
#include "obstacles/animation_script.h"
#include "levels/level_manager.h"
#include "levels/stage_script.h"
#include "levels/level_data.h"
#include "levels/stage_tags.h"
#include "moves/swing_anim.h"
#include "race/ai_controller.h"
#include "race/ai_decision_point.h"
#include "race/anim_controller.h"
#include "drivers/autoplay.h"
#include "race/character_base.h"
#include "race/collider_listener.h"
#include "race/game_play_manager.h"
#include "race/race_scene.h"
#include "support/scene_test.h"
#include "util/basic_coroutine_handler.h"
#include "engine/core/assets.h"

namespace {

using AI::AIController;

// What one racer heard through its collider listener.
struct Heard {
  std::vector<std::string> triggers;       // object names of "AiDecisionPoint" triggers
  std::vector<std::string> obstacleHits;   // object names of "Obstacle" colliders
  int pointsTakenUp = 0;                   // decision points the AI had taken up when it heard one
  engine::Subscription triggerSub, collisionSub;

  void Listen(ActorControllerBase& racer) {
    ToolScripts::ColliderListener* listener = racer.ColliderListener();
    ASSERT_NE(listener, nullptr);
    auto* ai = dynamic_cast<AIController*>(&racer);
    // Subscribed after the racer's own handlers, so the AI has judged the point by now.
    triggerSub = listener->onTriggerEnter.Subscribe([this, ai](engine::Collider& other) {
      if (!other.CompareTag(Tags::AiDecisionPoint)) return;
      triggers.push_back(other.Owner().Name());
      if (ai && ai->CurrentDecisionPoint() == other.Owner().GetComponent<AI::AiDecisionPoint>()) ++pointsTakenUp;
    });
    collisionSub = listener->onCollisionEnter.Subscribe([this](const engine::Collision& c) {
      if (c.CompareTag(Tags::Obstacle)) obstacleHits.push_back(c.gameObject->Name());
    });
  }
};

// A race on the test level (every authored obstacle stage in a row, the Hammer Lane first), with
// the player standing at the start and one AI racer.
class RaceContactTest : public testsupport::SceneTest {
 protected:
  void SetUp() override {
    AddPhysicsWorld();
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    FirebaseController::RestoreInitialValues();
    FirebaseController::BonusLevelOn = false;
    FirebaseController::FunStageFrequency = 0;
    // As in the game scene: the AI's stop inside a decision box is timed by the handler.
    Create("handler").AddComponent<ToolScripts::BasicCoroutineHandler>();
    // As in the game scene: the game manager's frame and physics events drive the obstacles.
    Create("game").AddComponent<GameManager>();
    race_ = &Create("race").AddComponent<GamePlayManager>();
    BuildRaceScene(Scene(), {engine::Assets::Root()});
  }
  void TearDown() override {
    AIController::DefaultAiMistakeRate = savedMistakeRates_[0];
    AIController::MinAiMistakeRate = savedMistakeRates_[1];
    SceneTest::TearDown();
    FirebaseController::RestoreInitialValues();
  }

  /// Builds the test level (or `level`) and starts the race with one AI racer (lanes ±1).
  AIController& StartRace(LevelPtr level = nullptr) {
    race_->InitializeLevel(0, std::move(level));
    race_->SetOpponentCount(1);
    AIController* ai = nullptr;
    for (const auto& ref : race_->actors)
      if (auto* a = dynamic_cast<AIController*>(ref.Get()); a && a->Owner().ActiveSelf()) ai = a;
    EXPECT_NE(ai, nullptr);
    ai->ResetActor();
    Step();
    heard_.Listen(*ai);
    race_->StartGame();
    return *ai;
  }

  static StageScript& HammerLane() {
    StageScript* stage = LevelManager::Instance->GetStage(1);
    EXPECT_EQ(stage->stageId, 2);
    return *stage;
  }

  static std::vector<AnimationScript*> Hammers(const engine::GameObject& root) {
    std::vector<AnimationScript*> hammers;
    root.GetComponentsInChildren<AnimationScript>(hammers);
    return hammers;
  }

  // Stops every obstacle animation with its targets hanging halfway between their ends: the
  // hammers straight down, mid-track.
  static void HoldHammersStill(LevelManager& levels) {
    std::vector<AnimationScript*> hammers = Hammers(levels.Owner());
    ASSERT_FALSE(hammers.empty());
    for (AnimationScript* script : hammers) {
      script->StopAnimation();
      for (AnimationData& track : script->animations)
        track.transform->GetTransform().SetLocalEulerAngles((track.startValue + track.destValue) * 0.5f);
    }
  }

  // Every decision point lets the AI go at any obstacle time.
  // With the hammers held still the obstacle time stands still too, so a drawn mistake (going
  // just outside an interval) could never come true; these races draw none.
  static void OpenDecisionPoints(LevelManager& levels) {
    AIController::DefaultAiMistakeRate = 0.0f;
    AIController::MinAiMistakeRate = 0.0f;
    std::vector<StageMarker*> markers;
    levels.Owner().GetComponentsInChildren<StageMarker>(markers, true);
    for (StageMarker* marker : markers)
      for (auto& [name, values] : marker->values)
        if (name == "properTimeIntervalToMove") values = {-1.0f, 1.0f};
    // The points took their intervals from the markers when the level was built.
    std::vector<AI::AiDecisionPoint*> points;
    levels.Owner().GetComponentsInChildren<AI::AiDecisionPoint>(points, true);
    for (AI::AiDecisionPoint* point : points) point->properTimeIntervalToMove = {{-1.0f, 1.0f}};
  }

  /// Steps until `done` or `seconds` of game time have passed; true when done.
  template <typename Done>
  bool StepUntil(float seconds, Done done) {
    int frames = static_cast<int>(seconds * 60.0f);
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  GamePlayManager* race_ = nullptr;
  Heard heard_;
  float savedMistakeRates_[2] = {AIController::DefaultAiMistakeRate, AIController::MinAiMistakeRate};
};

TEST_F(RaceContactTest, EveryColliderOfTheRaceSceneIsInTheHostsPhysicsWorld) {
  ASSERT_NE(engine::PhysicsWorld::Current(), nullptr);
  AIController& ai = StartRace();
  Step();
  CharacterBase* model = ai.SelectedCharacter();
  ASSERT_NE(model, nullptr);
  std::vector<engine::Collider*> racerColliders;
  model->Owner().GetComponentsInChildren<engine::Collider>(racerColliders);
  ASSERT_FALSE(racerColliders.empty());
  for (engine::Collider* c : racerColliders)
    if (c->Enabled()) {  // the swing's grip waits switched off
      EXPECT_TRUE(c->InWorld()) << c->Owner().Name();
    }
  std::vector<engine::Collider*> stageColliders;
  LevelManager::Instance->Owner().GetComponentsInChildren<engine::Collider>(stageColliders);
  ASSERT_FALSE(stageColliders.empty());
  for (engine::Collider* c : stageColliders) EXPECT_TRUE(c->InWorld()) << c->Owner().Name();
}

TEST_F(RaceContactTest, AnAiRacerTakesUpEveryDecisionPointOfTheStageItCrosses) {
  AIController& ai = StartRace();
  HoldHammersStill(*LevelManager::Instance);  // mid-track, clear of the AI's lane: nothing knocks it down
  OpenDecisionPoints(*LevelManager::Instance);
  StageScript* hammers = &HammerLane();
  bool crossed = StepUntil(60.0f, [&] { return ai.CurrentStageIndex >= 2; });
  ASSERT_TRUE(crossed) << "the AI never got past the hammer stage";

  // Each of the stage's three boxes was heard once, by the racer's capsule (its limp body is out
  // of the world while it runs), and each time the AI had taken the point up; every time is
  // proper at these points, so it went on each time.
  EXPECT_EQ(heard_.triggers, (std::vector<std::string>{"Decision A", "Decision B", "Decision C"}))
      << "obstacle hits heard: " << heard_.obstacleHits.size();
  EXPECT_EQ(heard_.pointsTakenUp, static_cast<int>(heard_.triggers.size()));
  EXPECT_EQ(ai.CurrentDecisionPoint(), nullptr);
  EXPECT_FALSE(ai.IsWaitingObstacle());
  // The point component was made from the stage's marker on the first entry.
  std::vector<AI::AiDecisionPoint*> points;
  hammers->Owner().GetComponentsInChildren<AI::AiDecisionPoint>(points);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0]->properTimeIntervalToMove.size(), 1u);  // opened to (-1, 1) above
  EXPECT_FALSE(points[0]->actorCanMakeComboHere);
  EXPECT_TRUE(points[1]->actorCanMakeComboHere);
}

TEST_F(RaceContactTest, AHammerInTheRacersLaneKnocksItDownAndItStartsTheStageAgain) {
  AIController& ai = StartRace();
  HoldHammersStill(*LevelManager::Instance);
  OpenDecisionPoints(*LevelManager::Instance);
  for (const auto& model : ai.characters) model->SetPositionOffset(0.0f);  // the hammers' lane
  int failures = 0;
  engine::Subscription failed = ai.onStageFailed.Subscribe([&](StageScript*) { ++failures; });

  ASSERT_TRUE(StepUntil(30.0f, [&] { return !ai.IsActive; })) << "the racer ran through a hanging hammer";
  ASSERT_FALSE(heard_.obstacleHits.empty());
  EXPECT_EQ(heard_.obstacleHits.front(), "Head");
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(ai.CurrentStageIndex, 1);
  float hitAt = ai.CurrentDistanceInStage();
  EXPECT_GT(hitAt, 6.0f);  // the first hammer hangs 8 m into the stage
  EXPECT_LT(hitAt, 8.5f);
  AnimController* switcher = ai.SelectedCharacter()->animController.Get();
  ASSERT_NE(switcher, nullptr);
  EXPECT_TRUE(switcher->isRagdollActive);
  engine::Rigidbody* pelvis = switcher->pelvis.Get();
  ASSERT_NE(pelvis, nullptr);
  EXPECT_TRUE(pelvis->Enabled() && !pelvis->IsKinematic()) << "the pelvis did not go limp";

  // Still during the respawn wait; then upright at the start of the same stage, and running.
  Step(30);
  EXPECT_FALSE(ai.IsActive);
  EXPECT_FLOAT_EQ(ai.CurrentDistanceInStage(), hitAt);
  ASSERT_TRUE(StepUntil(2.0f, [&] { return ai.IsActive; }));
  EXPECT_EQ(ai.CurrentStageIndex, 1);
  EXPECT_LT(ai.CurrentDistanceInStage(), 0.5f);
  EXPECT_FALSE(switcher->isRagdollActive);
  EXPECT_FALSE(pelvis->Enabled()) << "the limp body is still in the world";
  ASSERT_TRUE(StepUntil(10.0f, [&] { return failures == 2; })) << "the hammer still hangs there: it hits again";
}

TEST_F(RaceContactTest, AHammerSwingsItsHeadOutOfTheMiddleOfTheTrackToEitherSide) {
  StartRace();
  std::vector<AnimationScript*> hammers = Hammers(HammerLane().Owner());
  ASSERT_EQ(hammers.size(), 1u);
  ASSERT_EQ(hammers[0]->animations.size(), 3u);
  engine::Transform& pivot = hammers[0]->animations[0].transform->GetTransform();
  engine::Transform* head = pivot.Find("Head");
  ASSERT_NE(head, nullptr);
  // Across the track, in the frame of the obstacle root the pivot hangs from, over one swing.
  float left = 0.0f, right = 0.0f;
  for (int frame = 0; frame < 180; ++frame) {
    float x = pivot.Parent()->InverseTransformPoint(head->Position()).x;
    left = std::min(left, x);
    right = std::max(right, x);
    Step();
  }
  EXPECT_LT(left, -2.5f);
  EXPECT_GT(right, 2.5f);
}

TEST_F(RaceContactTest, AHammerSwingingIntoARacerThatStandsStillKnocksItDown) {
  StartRace();
  ActorControllerBase& player = *race_->actors.front();  // no finger on the screen: it stands
  std::vector<AnimationScript*> hammers = Hammers(HammerLane().Owner());
  ASSERT_FALSE(hammers.empty());
  AnimationScript& hammer = *hammers[0];
  // Held out at the side of its swing (back at the start of its tracks) ...
  hammer.ResetAnimation();
  Step();
  for (const auto& model : player.characters) model->SetPositionOffset(0.0f);
  engine::Vec3 pivot = hammer.animations[0].transform->GetTransform().Position();
  player.GetTransform().SetPosition({pivot.x, HammerLane().GetTransform().Position().y, pivot.z});
  int failures = 0;
  engine::Subscription failed = player.onStageFailed.Subscribe([&](StageScript*) { ++failures; });
  StepSeconds(3.0f);  // long enough for a body at rest to fall asleep
  ASSERT_EQ(failures, 0);
  // ... then let go: it comes down through the middle of the track within one pass.
  hammer.StartAnimation();
  EXPECT_TRUE(StepUntil(3.0f, [&] { return failures > 0; })) << "the hammer swept through a racer at rest";
}

// The authored swing gap: an AI of the default power (10) that draws no mistakes stops at the edge,
// jumps in a pass of the swing through its moment, catches the bar, lets go over the far deck and
// lands on it, without standing there for swing after swing.
TEST_F(RaceContactTest, ADefaultPowerAiCatchesTheSwingAndLandsOnTheFarDeck) {
  engine::Random::InitState(14);
  AIController::DefaultAiMistakeRate = 0.0f;
  AIController::MinAiMistakeRate = 0.0f;
  GamePlayManager::SetAiPower(10);
  auto level = std::make_shared<Level>();
  level->levelId = 7;
  level->obstacleIds = {9};
  GameManager::Instance->levelData = std::make_shared<LevelData>();  // a level of the catalogue's kind
  AIController& ai = StartRace(level);
  int failures = 0;
  engine::Subscription failed = ai.onStageFailed.Subscribe([&](StageScript*) { ++failures; });
  Anims::SwingAnim* swing = nullptr;
  for (const auto& ref : ai.SelectedCharacter()->animController->anims)
    if (auto* s = dynamic_cast<Anims::SwingAnim*>(ref.Get())) swing = s;
  ASSERT_NE(swing, nullptr);
  ASSERT_TRUE(StepUntil(30.0f, [&] { return swing->isReady; })) << "the AI never stood at the swing";
  float readyAt = engine::Time::GameTime();
  ASSERT_TRUE(StepUntil(30.0f, [&] { return swing->swingState != Anims::SwingState::Waiting; }));
  // The swing comes round every 3 s; the AI takes about two passes in three.
  EXPECT_LT(engine::Time::GameTime() - readyAt, 9.5f) << "the AI let more than three passes go by";
  ASSERT_TRUE(StepUntil(2.0f, [&] { return swing->swingState != Anims::SwingState::Jumping; }));
  EXPECT_EQ(swing->swingState, Anims::SwingState::OnSwing) << "the AI jumped outside the moment that catches";
  ASSERT_TRUE(StepUntil(20.0f, [&] { return ai.CurrentStageIndex >= 2 || failures > 0; }));
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(ai.CurrentStageIndex, 2) << "the AI is past the swing gap, on the finish";
}

// The game as the race executable assembles it (its platform set-up, start-up, race scene,
// autoplay): in the first race the AI racer hears the decision points of each stage it reaches
// that has them (it waits at them for the obstacles, so the player may end the race first).
TEST(AssembledGame, TheAiHearsTheDecisionPointsOfEveryStageInTheFirstRace) {
  engine::Random::InitState(7);
  engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
  FirebaseController::RestoreInitialValues();
  engine::Engine engine{engine::EngineConfig{}};
  engine::AddHeadlessSystems(engine);
  GameStartOptions options;
  options.tunes = {"BonusLevelOn=0"};
  AutoplayOptions autoplay;
  autoplay.seasons = 1;
  LoadGameScene(engine.GetScene(), options,
                [autoplay](engine::Scene& scene) { scene.CreateObject("Autoplay").AddComponent<RaceAutoplay>(autoplay); });
  auto racing = [] {
    GamePlayManager* race = GamePlayManager::Instance.Get();
    return race && race->isGameStarted && race->IsLevelInitialized();
  };
  for (int i = 0; i < 600 && !racing(); ++i) engine.RunFrame();
  ASSERT_TRUE(racing());

  GamePlayManager& race = *GamePlayManager::Instance;
  AIController* ai = nullptr;
  for (const auto& ref : race.actors)
    if (auto* a = dynamic_cast<AIController*>(ref.Get()); a && a->Owner().ActiveSelf()) ai = a;
  ASSERT_NE(ai, nullptr);
  std::vector<int> heardOnStage;
  engine::Subscription heard = ai->ColliderListener()->onTriggerEnter.Subscribe([&](engine::Collider& other) {
    if (other.CompareTag(Tags::AiDecisionPoint)) heardOnStage.push_back(ai->CurrentStageIndex);
  });
  // The level as it stands now: the result screen's choice builds the next one.
  LevelManager& levels = *LevelManager::Instance;
  std::vector<std::pair<int, bool>> stages;  // id, has decision points
  for (int i = 0; i < levels.StageCountPlaced(); ++i) {
    std::vector<engine::Collider*> colliders;
    levels.GetStage(i)->Owner().GetComponentsInChildren<engine::Collider>(colliders);
    bool hasPoints = false;
    for (engine::Collider* c : colliders) hasPoints |= c->CompareTag(Tags::AiDecisionPoint);
    stages.emplace_back(levels.GetStage(i)->stageId, hasPoints);
  }
  int reached = 0;  // the furthest stage the AI stood on
  for (int i = 0; i < 120 * 60 && !ai->IsLevelCompleted && race.isGameStarted; ++i) {
    engine.RunFrame();
    if (race.isGameStarted) reached = std::max(reached, ai->CurrentStageIndex);
  }
  ASSERT_TRUE(ai->IsLevelCompleted || !race.isGameStarted);
  if (ai->IsLevelCompleted) reached = static_cast<int>(stages.size());

  int stagesWithPoints = 0;
  for (int i = 0; i <= std::min(reached, static_cast<int>(stages.size()) - 1); ++i) {
    bool heardHere = std::find(heardOnStage.begin(), heardOnStage.end(), i) != heardOnStage.end();
    if (!stages[static_cast<size_t>(i)].second) continue;
    stagesWithPoints += heardHere;
    if (i < reached) {  // a stage the AI left behind
      EXPECT_TRUE(heardHere) << "no decision point heard on stage " << i << " (id " << stages[static_cast<size_t>(i)].first
                             << ")";
    }
  }
  EXPECT_GT(stagesWithPoints, 0) << "the first level has no decision points; pick another seed (reached " << reached
                                << ", heard " << heardOnStage.size() << ", time " << engine::Time::GameTime() << ")";
}

}  // namespace
