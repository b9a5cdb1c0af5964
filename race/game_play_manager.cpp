/*
 * Drives a race from level set-up to paid result. InitializeLevel builds the level and resets the
 * racers, StartSearching picks and dresses the field in _activeActors, and StartGame lets the
 * leader bar run. Racers report their finish through callbacks into _crossedThisFrame; LateUpdate
 * sorts these into _finishedActors and calls LevelCompleted, which ranks and leaves the report to
 * a delayed AfterRanking. On a bonus level the crowd fills _finishedActors directly and
 * BonusLevelCompleted pays per racer. Store writes between ranking and report share one open
 * batch.
 */
#include "race/game_play_manager.h"

#include <algorithm>

#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/persisted_keys.h"
#include "core/player_pref_keys.h"
#include "core/season_manager.h"
#include "engine/animator/animator.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time.h"
#include "levels/level_manager.h"
#include "levels/stage_obstacles.h"
#include "levels/stage_script.h"
#include "race/actor_controller_base.h"
#include "race/ai_controller.h"
#include "race/ai_decision_point.h"
#include "race/anim_controller.h"
#include "race/bonus_racers.h"
#include "race/camera_boom.h"
#include "race/character_base.h"
#include "race/fake_nicknames.h"
#include "race/race_events.h"
#include "race/race_rules.h"
#include "util/basic_coroutine_handler.h"
#include "util/shake.h"
#include "util/single_instance.h"

namespace {
constexpr float kRankingDelay = 3.0f;
constexpr float kRankingDelayWhenLast = 0.5f;
constexpr float kBonusResultDelay = 1.5f;
// Height above a racer's feet that the camera frames: about its pelvis.
constexpr float kCameraFocusHeight = 0.9f;
}  // namespace

int GamePlayManager::AiPower() {
  // The floor of 1 applies on reading: SetAiPower may store 0, which comes back as 1. The inner
  // max keeps the upper bound at 1 or more, because std::clamp is undefined when its bounds are
  // reversed.
  int stored = engine::Prefs::GetInt(PlayerPrefKeys::AiPower, FirebaseController::AIStartValue);
  return std::clamp(stored, 1, std::max(1, FirebaseController::MaxAiPower));
}
void GamePlayManager::SetAiPower(int value) {
  engine::Prefs::SetInt(PlayerPrefKeys::AiPower, std::clamp(value, 0, std::max(0, FirebaseController::MaxAiPower)));
}
bool GamePlayManager::AiStartValueTaken() { return persisted::AiStartValueTaken.Read() == 1; }
void GamePlayManager::SetAiStartValueTaken(bool taken) { persisted::AiStartValueTaken.Write(taken ? 1 : 0); }
int GamePlayManager::LevelSucceededPoint() { return FirebaseController::LevelSucceededPoint; }
int GamePlayManager::LevelFailedPoint() { return FirebaseController::LevelFailedPoint; }

void GamePlayManager::SetScore(int score) {
  _score = score;
  onScoreChanged.Invoke(score);
}

void GamePlayManager::Awake() {
  ToolScripts::ClaimSingleInstance(Instance, *this);
}

void GamePlayManager::OnDestroy() {
  // The manager can go away in the delay between ranking and AfterRanking; closing the batch here
  // commits the gold already written instead of leaving the batch open.
  EndResultWrites();
  ToolScripts::ReleaseSingleInstance(Instance, *this);
}

void GamePlayManager::BeginResultWrites() {
  if (resultWritesOpen_) return;
  engine::Prefs::Get().BeginBatch();
  resultWritesOpen_ = true;
}

void GamePlayManager::EndResultWrites() {
  if (!resultWritesOpen_) return;
  resultWritesOpen_ = false;
  engine::Prefs::Get().CommitBatch();
}

void GamePlayManager::Start() {
  initialized_ = GameManager::OnGameInitialized.Subscribe([this] { Initialize(); });
}

// Relies on the player's racer being first in actors, without checking IsPlayer; null for an empty
// list or a racer that is gone.
ActorControllerBase* GamePlayManager::Player() const { return actors.empty() ? nullptr : actors.front().Get(); }

bool GamePlayManager::CurrentLevelIsBonus() {
  LevelManager* levels = LevelManager::Instance.Get();
  return levels && levels->CurrentLevel && levels->CurrentLevel->levelType == LevelType::BonusLevel;
}

void GamePlayManager::Initialize() {
  for (const auto& ref : actors)
    if (ActorControllerBase* actor = ref.Get()) actor->SetVisible(actor->IsPlayer());
  // The panel manager initialises itself until the panels exist.
  InitializeLevel(0, GameManager::Instance ? GameManager::Instance->GetCurrentLevelData() : nullptr);
  onGamePlayInitialized.Invoke();
}

namespace {
engine::Transform* RigOf(engine::Camera& camera, CameraBoom*& boom);
}  // namespace

void GamePlayManager::InitializeLevel(int stageIndex, LevelPtr levelData) {
  GameManager* game = GameManager::Instance.Get();
  if (isUseCustomLevel && game && currentLevelForSettingsPanel >= 0 &&
      currentLevelForSettingsPanel < static_cast<int>(game->allLevels.size())) {
    levelData = game->allLevels[static_cast<size_t>(currentLevelForSettingsPanel)];
    engine::Log::Info("custom level data: {}", levelData ? levelData->levelId : -1);
  }
  bool bonus = SeasonManager::Instance().ShouldGoBonusLevel();
  LevelManager* levels = LevelManager::Instance.Get();
  if (levels) {
    levels->CreateLevel(levelData, bonus);
    // The AI's decision points come with the level rather than on an AI's first contact.
    for (const engine::Ref<StageScript>& stage : levels->GetAllStages())
      if (StageScript* placed = stage.Get()) AI::AiDecisionPoint::AttachAll(*placed);
    // And the camera's see-through copies of the obstacles' materials, rather than the first time
    // an obstacle passes in front of it.
    CameraBoom* boom = nullptr;
    // Called for its second result alone: RigOf sets boom, or leaves it null, which skips the
    // fades.
    if (engine::Camera* camera = gameCamera.Get()) RigOf(*camera, boom);
    if (boom)
      for (const engine::Ref<StageScript>& stage : levels->GetAllStages())
        if (StageScript* placed = stage.Get()) boom->PrepareFades(placed->Owner());
  }
  if (engine::Component* crowd = bonusLevelCharactersController.Get()) crowd->Owner().SetActive(bonus);
  if (bonus) {
    PrepareActorsForBonusLevel();
  } else {
    PrepareActorsForNormalLevel(StartStageFrom != -1 ? StartStageFrom : stageIndex);
  }
  StageTransparencyPoint::MakeAllObstaclesVisible();
  if (levels)
    if (StageMarker* marker = levels->LevelEndParticle.Get())
      if (auto* particle = marker->Owner().GetComponent<StageLevelEndParticle>()) particle->StopParticle();
  // Reopens LevelCompleted for the new level. The two flags below are set after
  // onLevelInitialized, so StartGame has to come after this method returns: a start made by a
  // listener of that event would be undone.
  _ranked = false;
  onLevelInitialized.Invoke(levels ? levels->CurrentLevel : levelData);
  isGameStarted = false;
  _isLevelInitialized = true;
}

void GamePlayManager::PrepareActorsForNormalLevel(int stageIndex) {
  _finishedActors.clear();
  _crossedThisFrame.clear();
  // Room for a whole field crossing at once, so that no racing frame grows the lists.
  _finishedActors.reserve(actors.size());
  _crossedThisFrame.reserve(actors.size());
  for (const auto& ref : actors) {
    ActorControllerBase* actor = ref.Get();
    if (!actor) continue;
    actor->SetCurrentStage(stageIndex);
    actor->IsLevelCompleted = false;
    // Inactive racers are passed over here; StartSearching resets those it takes, after
    // SetOpponentCount has switched them on.
    if (actor->IsActiveAndEnabled()) actor->ResetActor();
    engine::Ref<ActorControllerBase> handle(actor);
    actor->onActorCompletedLevel = [this, handle] {
      if (ActorControllerBase* a = handle.Get()) OnActorCompletedLevel(*a);
      return true;
    };
  }
  // Leaves the player's racer active alone until StartSearching picks the field, unless
  // OpponentCount overrides the 0.
  SetOpponentCount(0);
  if (ActorControllerBase* player = Player()) player->SetVisible(true);
}

// A racer that crosses the line waits for the frame's late update: the racers moved after it in
// this frame may have crossed earlier within the frame, and the player, if it crossed too, is not
// left alone on the track.
void GamePlayManager::OnActorCompletedLevel(ActorControllerBase& actor) {
  engine::Ref<ActorControllerBase> ref(actor);
  if (std::find(_crossedThisFrame.begin(), _crossedThisFrame.end(), ref) == _crossedThisFrame.end())
    _crossedThisFrame.push_back(ref);
}

void GamePlayManager::ResolveFinishes() {
  if (_crossedThisFrame.empty()) return;
  // Sorting comes before the loop because the order of the pushes below is the order of the
  // places; otherwise the racers' update order would decide.
  race_rules::SortByCrossing(_crossedThisFrame, _activeActors, [](const engine::Ref<ActorControllerBase>& a) {
    return a ? a->SecondsPastLine() : 0.0f;
  });
  ActorControllerBase* player = Player();
  bool playerCrossed = false;
  for (const auto& ref : _crossedThisFrame) {
    ActorControllerBase* actor = ref.Get();
    if (!actor) continue;
    // Already ranked (the race has ended: it was placed by its path), it only shows its finish.
    bool ranked = std::find(_finishedActors.begin(), _finishedActors.end(), ref) != _finishedActors.end();
    actor->ShowFinish();
    if (!ranked) _finishedActors.push_back(ref);
    playerCrossed = playerCrossed || actor == player;
  }
  _crossedThisFrame.clear();
  // This frame's finishers are all recorded by now, so a racer that beat the player by a fraction
  // of a frame keeps the better place.
  if (playerCrossed) {
    LevelCompleted();
  } else if (FirebaseController::FinishLevelWhenLast && player && !player->IsLevelCompleted &&
             _activeActors.size() == _finishedActors.size() + 1) {
    // Reached when the player alone is still running: with 4 active racers and 3 finished, 3 + 1
    // equals 4, and the player is placed 4th without crossing.
    _finishedActors.push_back(engine::Ref<ActorControllerBase>(player));
    LevelCompleted();
  }
}

// The normal racers step aside for the crowd. Each bonus racer is reset and counted as up at the
// end of the frame, once the bonus level's driver has placed it on the first gathering point.
void GamePlayManager::PrepareActorsForBonusLevel() {
  for (const auto& ref : actors)
    if (ActorControllerBase* actor = ref.Get()) actor->Owner().SetActive(false);
  _activeActors.clear();
  _finishedActors.clear();
  _crossedThisFrame.clear();
  BonusRacers* crowd = BonusCrowd();
  if (!crowd) return;
  for (const auto& ref : crowd->AllActors()) {
    ActorControllerBase* actor = ref.Get();
    if (!actor) continue;
    actor->IsLevelCompleted = false;
    engine::Ref<ActorControllerBase> handle(actor);
    ToolScripts::Timed::AtEndOfFrame(this, [handle] {
      ActorControllerBase* a = handle.Get();
      if (!a) return;
      if (CharacterBase* c = a->SelectedCharacter())
        if (AnimController* switcher = c->animController.Get()) switcher->ResetAnim();
      a->SetActive(true);
    }, "GamePlayManager");
    // Unlike a normal racer's callback, this one records the finish at once, with no queue,
    // ShowFinish or ranking; the search keeps a repeated finish from counting twice.
    actor->onActorCompletedLevel = [this, handle] {
      engine::Ref<ActorControllerBase> r = handle;
      if (r && std::find(_finishedActors.begin(), _finishedActors.end(), r) == _finishedActors.end())
        _finishedActors.push_back(r);
      return false;
    };
  }
}

BonusRacers* GamePlayManager::BonusCrowd() const {
  return dynamic_cast<BonusRacers*>(bonusLevelCharactersController.Get());
}

void GamePlayManager::SetOpponentCount(int opponentCount) {
  int wanted = OpponentCount != -1 ? OpponentCount : opponentCount;
  _activeActors.clear();
  int taken = 0;
  for (const auto& ref : actors) {
    ActorControllerBase* actor = ref.Get();
    if (!actor) continue;
    // The player does not use up a place: with 2 wanted and 6 racers in the scene, the player and
    // the first 2 opponents run and the other 3 are switched off.
    bool take = actor->IsPlayer() || taken < wanted;
    if (take && !actor->IsPlayer()) ++taken;
    // Keeping the order of actors puts the player at index 0, where the leader bar's colours and
    // ratios expect it.
    if (take) _activeActors.push_back(ref);
    actor->Owner().SetActive(take);
  }
  std::optional<std::vector<float>> lanes = race_rules::LaneOffsets(static_cast<int>(_activeActors.size()));
  if (!lanes) return;
  // Each model of a racer gets the lane, not just the selected one, because GiveOpponentLooks may
  // switch models afterwards.
  for (size_t i = 0; i < _activeActors.size(); ++i)
    if (ActorControllerBase* actor = _activeActors[i].Get())
      for (const auto& character : actor->characters)
        if (CharacterBase* c = character.Get()) c->SetPositionOffset((*lanes)[i]);
}

void GamePlayManager::StartSearching(bool withSamePlayers) {
  // The field shrinks as the season advances: with 5 stages, current stage 2 asks for 3 opponents
  // and stage 3 for 2. This comes first because the loop below walks the list it builds.
  SetOpponentCount(SeasonManager::StageCountInCurrentSeason() - SeasonManager::CurrentStage());
  size_t aiIndex = 0;
  for (const auto& ref : _activeActors) {
    ActorControllerBase* actor = ref.Get();
    if (!actor) continue;
    if (actor->IsPlayer()) {
      actor->ResetActor();
      actor->SetVisible(true);
      continue;
    }
    // A tuned opponent count can ask for more racers than went on from the last race; the rest
    // are fresh opponents.
    const PlayerData* stored =
        withSamePlayers && aiIndex < _opponentsForNextTour.size() ? &_opponentsForNextTour[aiIndex] : nullptr;
    ++aiIndex;
    // The look comes first: a newly chosen model must be the one the reset prepares, or it would
    // stand still with an animation that never started.
    GiveOpponentLooks(*actor, stored);
    actor->ResetActor();
    actor->SetVisible(false);
  }
  // Comes after the looks, because the bar takes its colours from the racers.
  SetUpLeaderBar();
  onSearchingStarted.Invoke();
}

void GamePlayManager::GiveOpponentLooks(ActorControllerBase& actor, const PlayerData* stored) {
  if (stored) {
    PlayerData data = *stored;  // the setters below write into the racer's own record
    actor.playerData.name = data.name;
    actor.SetCharacterType(data.characterTypeId);
    actor.SetCharacterTexture(data.skinTexture);
    actor.SetAnimation(data.finishAnimationId);
    return;
  }
  actor.playerData.name = DataScripts::FakeNicknames::GetRandomName();
  if (auto* ai = dynamic_cast<AI::AIController*>(&actor)) {
    ai->GenerateRandomCharType();
    ai->GenerateRandomSkin();
    ai->GenerateRandomAnimation();
  }
}

void GamePlayManager::SetUpLeaderBar() {
  auto colorOf = [this](size_t i) {
    ActorControllerBase* a = i < _activeActors.size() ? _activeActors[i].Get() : nullptr;
    return a ? a->UpdateSkinColor() : engine::Color::White();
  };
  _leaderBar.SetUp(_activeActors.size() > 2, colorOf(0), colorOf(1), colorOf(2));
}

void GamePlayManager::LoadBonusLevel() {
  SeasonManager::SetLastPlayedBonusLevelSeason(SeasonManager::CurrentSeason());
  onLoadBonusLevelCalled.Invoke();
}

void GamePlayManager::StartGame() {
  engine::Log::Info("processing 2");
  isGameStarted = true;
}

void GamePlayManager::LevelCompleted() {
  if (_ranked) return;
  // Set before the events below, so a listener that calls back into this method returns at once.
  _ranked = true;
  engine::Log::Info("processing 3");
  ActorControllerBase* player = Player();
  if (player) player->IsLevelCompleted = true;
  onPlayerCompletedLevel.Invoke();
  // Racers still running go behind the finishers by the path they have covered, so the list then
  // holds the whole field. With A and the player in and B ahead of C on the track, the order is A,
  // player, B, C.
  race_rules::AppendUnfinishedByLength(_activeActors, _finishedActors, [](const engine::Ref<ActorControllerBase>& a) {
    return a ? a->CompletedPathLength() : 0.0f;
  });
  int rank = race_rules::RankOf(_finishedActors, engine::Ref<ActorControllerBase>(player));
  GameManager* game = GameManager::Instance.Get();
  // Opened ahead of the gold write and left open over the delay; AfterRanking closes it once the
  // listeners have added their writes.
  BeginResultWrites();
  if (!FirebaseController::BonusLevelOn && game)
    game->SetGoldCount(
        race_rules::AddGold(game->GoldCount(), GameManager::GetEarnedGoldCountForRank(rank, GetActivePlayerCount())));
  // Holds copies of the records, not the racers, so StartSearching can give them to whichever AI
  // racers it takes next.
  _opponentsForNextTour.clear();
  for (const auto& ref : race_rules::OpponentsForNextTour(
           _finishedActors, rank, [player](const engine::Ref<ActorControllerBase>& a) { return a.Get() == player; }))
    if (ActorControllerBase* a = ref.Get()) _opponentsForNextTour.push_back(a->playerData);

  // Rank 4 of 4 means that the others have all crossed, so the report follows after 0.5 s; rank 2
  // of 4 waits 3 s.
  bool last = rank == static_cast<int>(_finishedActors.size());
  engine::Ref<GamePlayManager> self(this);
  auto report = [self, rank] {
    if (GamePlayManager* race = self.Get()) race->AfterRanking(rank);
  };
  ToolScripts::Timed::AfterSeconds(this, last ? kRankingDelayWhenLast : kRankingDelay, report, "GamePlayManager");
}

void GamePlayManager::AfterRanking(int rank) {
  // Stops the leader bar feed and the camera's moves until InitializeLevel runs again. Clearing it
  // before the event lets a listener prepare the next level straight away and keep the flag set.
  _isLevelInitialized = false;
  // Stored before onLevelCompleted, so a listener that reads AiPower gets the strength for the
  // next race.
  SetAiPower(race_rules::AiPowerAfterRace(AiPower(), rank, LevelSucceededPoint(), LevelFailedPoint()));
  LevelManager* levels = LevelManager::Instance.Get();
  onLevelCompleted.Invoke(levels ? levels->CurrentLevel : nullptr, rank);
  // Must follow the event: the listeners' store writes join the batch only while it is open.
  EndResultWrites();
}

void GamePlayManager::BonusLevelCompleted(int completedActorCount) {
  engine::Ref<GamePlayManager> self(this);
  auto pay = [self, completedActorCount] {
    GamePlayManager* race = self.Get();
    if (!race) return;
    GameManager* game = GameManager::Instance.Get();
    int before = game ? game->GoldCount() : 0;
    // The count is widened before the multiplication, so a large product does not overflow int:
    // 100000 racers at 50000 gold make 5000000000.
    if (game)
      game->SetGoldCount(race_rules::AddGold(
          game->GoldCount(), static_cast<long long>(completedActorCount) * FirebaseController::BonusLevelGoldPerActor));
    RaceEvents::OnBonusResult.Invoke(BonusResult{completedActorCount, before, game ? game->GoldCount() : before});
    race->onBonusLevelCompleted.Invoke(completedActorCount);
  };
  ToolScripts::Timed::AfterSeconds(this, kBonusResultDelay, pay, "GamePlayManager");
}

void GamePlayManager::Update() {
  if (!isGameStarted || !_isLevelInitialized || CurrentLevelIsBonus()) return;
  auto ratio = [this](size_t i) {
    ActorControllerBase* a = i < _activeActors.size() ? _activeActors[i].Get() : nullptr;
    return a ? a->GetCompletedPathRatio() : 0.0f;
  };
  _leaderBar.UpdatePlayersProgres(ratio(0), ratio(1), ratio(2));
}

void GamePlayManager::LateUpdate() {
  // Runs without testing the level flag, so an opponent that crosses after AfterRanking has
  // cleared it still shows its finish.
  ResolveFinishes();
  if (_isLevelInitialized) UpdateCameraData(CurrentLevelIsBonus());
}

StageScript* GamePlayManager::CameraStage(bool isBonusLevel) const {
  if (isBonusLevel) {
    BonusRacers* crowd = BonusCrowd();
    return crowd ? crowd->CurrentStage() : nullptr;
  }
  ActorControllerBase* player = Player();
  return player ? player->CurrentStage() : nullptr;
}

namespace {

// The transform the camera rules move: the camera's parent, or the one above the boom that
// keeps the camera out of the scenery.
engine::Transform* RigOf(engine::Camera& camera, CameraBoom*& boom) {
  engine::Transform* parent = camera.GetTransform().Parent();
  // With a boom in between, the rig is the camera's grandparent, otherwise its parent. boom is
  // written in both cases, and the rig is null when that ancestor is absent.
  boom = parent ? parent->Owner().GetComponent<CameraBoom>() : nullptr;
  return boom ? parent->Parent() : parent;
}

// The middle of the player's body: the inner body runs in the racer's lane, beside its root.
engine::Vec3 BodyFocus(ActorControllerBase& player) {
  CharacterBase* character = player.SelectedCharacter();
  engine::GameObject* body = character ? character->InnerBody() : nullptr;
  engine::Vec3 feet = body ? body->GetTransform().Position() : player.GetTransform().Position();
  return feet + engine::Vec3{0, kCameraFocusHeight, 0};
}

}  // namespace

void GamePlayManager::UpdateCameraData(bool isBonusLevel) {
  engine::Camera* camera = isBonusLevel ? bonusLevelCamera.Get() : gameCamera.Get();
  CameraBoom* boom = nullptr;
  engine::Transform* rig = camera ? RigOf(*camera, boom) : nullptr;
  StageScript* stage = CameraStage(isBonusLevel);
  ActorControllerBase* player = Player();
  if (!rig || !stage || (!isBonusLevel && !player)) return;
  const CameraData& data = stage->cameraData;
  float dt = engine::Time::DeltaTime();
  // There are two ways of following. This branch moves the rig in world space, relative to the
  // player or, on a bonus level, to the stage; the other moves it in its parent's space.
  if (!stage->cameraFollowRotation || isBonusLevel) {
    engine::Transform& followed = isBonusLevel ? stage->GetTransform() : player->GetTransform();
    // Only the stage's turn about the vertical rotates the offset, so an offset 5 high stays 5
    // high on a sloping stage, while targetRotation takes the full tilt.
    engine::Quat yaw = engine::Quat::Euler(0.0f, stage->Rotation.EulerAngles().y, 0.0f);
    engine::Vec3 target = followed.Position() + yaw * data.positionOffset;
    engine::Quat targetRotation = stage->Rotation * data.rotationOffset;
    // The share of the remaining gap closed in this frame: at 60 frames a second about 0.083 in a
    // race and 0.033 on a bonus level.
    float t = (isBonusLevel ? 2.0f : 5.0f) * dt;
    rig->SetPosition(engine::Lerp(rig->Position(), target, t));
    rig->SetRotation(engine::Slerp(rig->Rotation(), targetRotation, t));
  } else {
    // Dividing by the player's scale cancels the scale a rig inherits when it hangs below the
    // player: an offset of 6 at scale 2 becomes 3 locally and 6 in the world. A scale of 0 skips
    // the division.
    float scale = player->GetTransform().LocalScale().x;
    engine::Vec3 target = scale != 0.0f ? data.positionOffset * (1.0f / scale) : data.positionOffset;
    rig->SetLocalPosition(engine::Lerp(rig->LocalPosition(), target, 3.0f * dt));
    rig->SetLocalRotation(engine::Slerp(rig->LocalRotation(), data.rotationOffset, 3.0f * dt));
  }
  float from = gameCamera ? gameCamera->fieldOfView : camera->fieldOfView;
  camera->fieldOfView = engine::Lerp(from, data.fov, 3.0f * dt);
  // Comes last, so the boom works with the rig position and field of view set for this frame.
  if (boom && !isBonusLevel)
    boom->Place(*camera, player->GetTransform().Position() + engine::Vec3{0, kCameraFocusHeight, 0}, BodyFocus(*player), dt);
}

void GamePlayManager::ShakeCamera(float intensity, float time) {
  // The camera that draws shakes: on the bonus level the game camera is off with the player.
  engine::Camera* camera = CurrentLevelIsBonus() ? bonusLevelCamera.Get() : gameCamera.Get();
  if (!camera) return;
  // ShakeTrigger takes the time first, the reverse of this method's parameters; a camera without a
  // Shake stays still.
  if (auto* shake = camera->GetComponent<ToolScripts::Shake>()) shake->ShakeTrigger(time, intensity, {});
}
