#include "race/player_controller.h"

#include "core/game_manager.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene.h"
#include "levels/stage_obstacles.h"
#include "levels/stage_script.h"
#include "levels/stage_tags.h"
#include "race/collider_listener.h"
#include "race/game_play_manager.h"
#include "race/race_state.h"
#include "race/store_queries.h"
#include "race/touch_manager.h"
#include "util/single_instance.h"

void PlayerController::Awake() {
  if (!ToolScripts::ClaimSingleInstance(Instance, *this)) return;
  ActorControllerBase::Awake();
  _isPlayer = true;
}

void PlayerController::OnDestroy() {
  ToolScripts::ReleaseSingleInstance(Instance, *this);
}

void PlayerController::Start() {
  if (Instance.Get() != this) return;
  ActorControllerBase::Start();
  if (GameManager* game = GameManager::Instance.Get()) playerData.name = game->Nickname();
  if (ToolScripts::TouchManager* touch = ToolScripts::TouchManager::Instance.Get()) {
    _began = touch->onTouchBegan.Subscribe([this](ToolScripts::TouchInput t) { OnTouchBegan(t); });
    _moved = touch->onTouchMoved.Subscribe([this](ToolScripts::TouchInput t) { OnTouchMoved(t); });
    _ended = touch->onTouchEnded.Subscribe([this](ToolScripts::TouchInput t) { OnTouchEnded(t); });
  }
  if (GamePlayManager* race = RaceState::Race())
    _gamePlayInitialized = race->onGamePlayInitialized.Subscribe([this] { ApplyStoreChoices(); });
  if (ToolScripts::ColliderListener* listener = ColliderListener())
    _transparency = listener->onTriggerEnter.Subscribe([this](engine::Collider& c) { OnTransparencyTrigger(c); });
}

void PlayerController::ApplyStoreChoices() {
  const StoreQueries& store = StoreQueries::Current();
  SetCharacterType(store.CharacterInUse());
  SetCharacterTexture(store.ShirtInUse());
  SetAnimation(store.AnimationInUse());
}

bool PlayerController::AcceptsInput() const { return RaceState::IsGameStarted() && !IsLevelCompleted && IsActive; }

void PlayerController::OnTouchBegan(const ToolScripts::TouchInput& /*touchInput*/) {
  if (!AcceptsInput()) return;
  StageScript* stage = CurrentStage();
  if (stage && stage->GetAnimationDataForDistance(CurrentDistanceInStage()).moveType == MoveType::swing) JumpToSwing();
}

void PlayerController::OnTouchMoved(const ToolScripts::TouchInput& /*touchInput*/) {
  if (!AcceptsInput()) {
    // A finger still held when the race has ended: the racer eases to a stand instead of running
    // on the spot (a finished racer dances and is left alone).
    if (!RaceState::IsGameStarted() && IsActive && !IsLevelCompleted) StopActor();
    return;
  }
  StageScript* stage = CurrentStage();
  if (!stage) return;
  // The race HUD hides its hold-to-run hint on the first step of a level (stage 0, distance ~0).
  MovementData m = stage->EvaluateMovementVector(*this);
  _distanceCounterForScore += m.MoveDistance.Magnitude();
  // A point when the counter exceeds 1 / scorePerUnit; at most one per frame, the excess dropped.
  // No points per unit (0 or less) means no score.
  GamePlayManager* race = RaceState::Race();
  if (race && race->scorePerUnit > 0.0f && _distanceCounterForScore > 1.0f / race->scorePerUnit) {
    _distanceCounterForScore = 0.0f;
    race->SetScore(race->Score() + 1);
  }
  Move(m);
}

void PlayerController::OnTouchEnded(const ToolScripts::TouchInput& /*touchInput*/) {
  if (RaceState::IsGameStarted()) StopActor();
}

void PlayerController::OnTransparencyTrigger(engine::Collider& other) {
  if (!IsActive || !other.Owner().CompareTag(Tags::ObstacleTransparencyPoint)) return;
  if (auto* point = other.Owner().GetComponent<StageTransparencyPoint>()) point->MakeObstacleTransparent(true);
}
