#include "race/ai_controller.h"

#include <algorithm>

#include "core/firebase_controller.h"
#include "core/season_manager.h"
#include "engine/animator/animator.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "levels/stage_script.h"
#include "levels/stage_tags.h"
#include "moves/animation_base.h"
#include "race/ai_decision_point.h"
#include "race/anim_controller.h"
#include "race/character_base.h"
#include "race/collider_listener.h"
#include "race/game_play_manager.h"
#include "race/race_events.h"
#include "race/race_rules.h"
#include "race/store_queries.h"
#include "util/basic_coroutine_handler.h"

namespace AI {

namespace {
/// Ids of the finish dances an AI draws from: 0 ... 9.
constexpr int kFinishDanceCount = 10;
/// An AI draws shirts at random; past this many misses it takes the first free one in list order.
constexpr int kRandomShirtAttempts = 64;
}  // namespace

void AIController::Awake() { ActorControllerBase::Awake(); }

void AIController::Start() {
  ActorControllerBase::Start();
  CopyTextureToTransparent();
  if (ToolScripts::ColliderListener* listener = ColliderListener())
    _triggerSub = listener->onTriggerEnter.Subscribe([this](engine::Collider& other) {
      if (_currentDecisionPoint || !other.CompareTag(Tags::AiDecisionPoint)) return;
      if (AiDecisionPoint* point = AiDecisionPoint::For(other.Owner())) HandleDecisionPoint(*point);
    });
  if (GamePlayManager* race = GamePlayManager::Instance.Get())
    _levelSub = race->onLevelInitialized.Subscribe([this](LevelPtr) {
      _completedDecisionPoints.clear();
      StopAllRoutines();
      _currentDecisionPoint.Reset();
      IsLevelCompleted = false;
      _waitingObstacle = false;
    });
  // Room for the points of a level, so that completing one in a race allocates nothing.
  _completedDecisionPoints.reserve(32);
  ComputeMistakeRates();
  // Each knock-down makes the AI more careful until the stage is done.
  _failSub = onStageFailed.Subscribe([this](StageScript*) {
    _aiMistakeRate *= 0.5f;
    _formerAiMistakeRate *= 0.5f;
  });
  _stageSub = onStageCompleted.Subscribe([this](StageScript*) {
    ComputeMistakeRates();
    engine::Log::Info("Ai Mistake Rate = {}, Default Mistake Rate = {}, MinAiMistakeRate = {}", _aiMistakeRate,
                      DefaultAiMistakeRate, MinAiMistakeRate);
  });
}

void AIController::ComputeMistakeRates() {
  int power = GamePlayManager::AiPower();
  _aiMistakeRate = race_rules::MistakeRate(power, DefaultAiMistakeRate, MinAiMistakeRate);
  _formerAiMistakeRate = race_rules::FormerMistakeRate(power);
}

void AIController::Update() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  if (race && !race->isGameStarted) {
    // The race ended under a running AI: it eases to a stand rather than run on the spot.
    if (_runningInRace && !IsLevelCompleted && !IsDown()) StopActor();
    _runningInRace = false;
    return;
  }
  if (IsLevelCompleted || _waitingObstacle || IsDown()) return;
  _runningInRace = true;
  if (StageScript* stage = CurrentStage()) Move(stage->EvaluateMovementVector(*this));
}

AiDecisionPoint* AIController::CurrentDecisionPoint() const { return _currentDecisionPoint.Get(); }

void AIController::HandleDecisionPoint(AiDecisionPoint& decisionPoint) {
  engine::Ref<AiDecisionPoint> point(decisionPoint);
  if (std::find(_completedDecisionPoints.begin(), _completedDecisionPoints.end(), point) !=
      _completedDecisionPoints.end())
    return;
  _currentDecisionPoint = point;
  StageScript* stage = CurrentStage();
  float v = stage ? stage->CalculateSpeedForActor(*this) : 0.0f;
  _aiWillMakeMistake = engine::Random::Range(0.0f, 1.0f) < _aiMistakeRate;
  // The AI begins to stop at a random depth inside the box.
  float delay = std::abs(v) < 1e-6f ? 0.0f : engine::Random::Range(0.0f, decisionPoint.Length / v);
  engine::Ref<AIController> self(this);
  auto begin = [self] {
    AIController* ai = self.Get();
    if (!ai || !ai->_currentDecisionPoint) return;
    ai->_waitingObstacle = true;
    ai->StopActor();
    ai->ReportDecision(false);
    ai->_waitRoutine = ai->StartRoutine(FirebaseController::UseFormerAiSystem ? ai->WaitObstacleFormerMethod()
                                                                               : ai->WaitObstacle());
  };
  if (delay > 0.0f) {
    ToolScripts::Timed::AfterSeconds(this, delay, begin, "AIController");
  } else {
    begin();
  }
}

bool AIController::CheckDecisionPoint(bool instantly) const {
  AiDecisionPoint* point = _currentDecisionPoint.Get();
  if (!point) return false;
  return !point->IsCurrentTimeProper(AnimForwardOfModel(), _aiWillMakeMistake, instantly);
}

engine::Routine AIController::WaitObstacle() {
  AiDecisionPoint* point = _currentDecisionPoint.Get();
  if (!point) co_return;
  int roll = engine::Random::Range(0, 100);
  if (FirebaseController::AiPowerCoefficient * static_cast<float>(GamePlayManager::AiPower()) >
          static_cast<float>(roll) &&
      point->actorCanMakeComboHere && !CheckDecisionPoint(true)) {
    CompleteDecisionPoint();
    co_return;
  }
  if (IsDown()) co_return;
  if (IsSwingHere()) {
    co_await engine::Until([this] { return SwingReady(); });
    // A swing is a tap at a moment that comes round once a swing: the AI watches each pass of
    // the swing through its moment and takes it, or lets it go by and waits for the next one.
    // Judged frame by frame, as at other points, the short moment and the per-frame attention of
    // a weak AI kept it standing for many swings.
    bool wasInWindow = false;
    for (;;) {
      AiDecisionPoint* at = _currentDecisionPoint.Get();
      if (!at) co_return;
      // A stage without a moving swing, or a point without intervals, has no moment to wait for.
      if (at->CurrentTime() == AiDecisionPoint::kNoAnimation || at->properTimeIntervalToMove.empty()) break;
      bool inWindow = at->IsCurrentTimeInWindow(AnimForwardOfModel(), _aiWillMakeMistake);
      if (inWindow && !wasInWindow && engine::Random::Range(0.0f, 1.0f) < SwingPassChance(GamePlayManager::AiPower()))
        break;
      wasInWindow = inWindow;
      co_await engine::NextFrame();
    }
    if (IsDown()) co_return;
    JumpToSwing();
    CompleteDecisionPoint();
    co_return;
  }
  bool instantly = !point->actorCanWaitHere;
  while (CheckDecisionPoint(instantly)) co_await engine::NextFrame();
  if (IsDown()) co_return;
  CompleteDecisionPoint();
}

float AIController::SwingPassChance(int power) {
  return std::clamp(0.6f + 0.4f * static_cast<float>(power) / 100.0f, 0.0f, 1.0f);
}

engine::Routine AIController::WaitObstacleFormerMethod() {
  AiDecisionPoint* first = _currentDecisionPoint.Get();
  if (!first) co_return;
  if (first->actorCanWaitHere) co_await engine::Seconds(engine::Random::Range(0.25f, 0.5f));
  if (IsDown()) co_return;
  bool swing = IsSwingHere();
  if (swing) co_await engine::Until([this] { return SwingReady(); });
  for (AiDecisionPoint* point = _currentDecisionPoint.Get(); point; point = _currentDecisionPoint.Get()) {
    if (point->IsCurrentTimeProper(AnimForwardOfModel(), !point->actorCanWaitHere, _formerAiMistakeRate)) break;
    co_await engine::NextFrame();
  }
  if (IsDown()) co_return;
  if (swing) JumpToSwing();
  CompleteDecisionPoint();
}

void AIController::ReportDecision(bool go) const {
  AiDecisionPoint* point = _currentDecisionPoint.Get();
  StageScript* stage = CurrentStage();
  AiDecision notice{this, stage, CurrentStageIndex, point ? std::string_view(point->Owner().Name()) : std::string_view(),
                    go, stage ? stage->GetCurrentAnimTime() : -2.0f, _aiWillMakeMistake};
  RaceEvents::OnAiDecision.Invoke(notice);
}

void AIController::CompleteDecisionPoint() {
  ReportDecision(true);
  _waitingObstacle = false;
  if (_currentDecisionPoint) _completedDecisionPoints.push_back(_currentDecisionPoint);
  _currentDecisionPoint.Reset();
}

void AIController::Respawn() {
  ActorControllerBase::Respawn();
  std::erase_if(_completedDecisionPoints, [](const engine::Ref<AiDecisionPoint>& p) { return !p; });
  StageScript* stage = CurrentStage();
  std::erase_if(_completedDecisionPoints,
                [stage](const engine::Ref<AiDecisionPoint>& p) { return p->GetStage() == stage; });
  if (_waitRoutine) StopRoutine(_waitRoutine);
  _waitRoutine = {};
  _currentDecisionPoint.Reset();
  _waitingObstacle = false;
  SetOpacity(stage && stage->actorMustWalkInMiddle ? 0.5f : 1.0f);
}

void AIController::SetOpacity(float value) {
  CharacterBase* model = SelectedCharacter();
  engine::MeshRenderer* renderer = model ? model->meshRenderer.Get() : nullptr;
  if (!renderer) return;
  FollowWornMaterial(*renderer);
  std::shared_ptr<engine::Material> material = value < 1.0f ? transparentMaterial : defaultMaterial;
  if (material) renderer->SetSharedMaterial(material);
}

void AIController::FollowWornMaterial(engine::MeshRenderer& renderer) {
  // The opaque material is the one the selected model wears: its shirt was drawn onto it (or onto
  // the see-through one while the AI was see-through), and a newly selected model brings its own.
  // Restoring a material captured earlier would put the model's default shirt back on.
  const std::shared_ptr<engine::Material>& worn = renderer.SharedMaterial();
  if (!worn) return;
  if (worn == transparentMaterial) {
    if (defaultMaterial) defaultMaterial->SetMainTexture(worn->MainTexture());
    return;
  }
  if (worn != defaultMaterial || !transparentMaterial) {
    defaultMaterial = worn;
    transparentMaterial = worn->TransparentVariant(kSeeThroughAlpha);
  }
  transparentMaterial->SetMainTexture(defaultMaterial->MainTexture());
}

bool AIController::IsSwingHere() const {
  StageScript* stage = CurrentStage();
  return stage && stage->GetAnimationDataForDistance(CurrentDistanceInStage()).moveType == MoveType::swing;
}

bool AIController::SwingReady() const {
  CharacterBase* model = SelectedCharacter();
  AnimController* switcher = model ? model->animController.Get() : nullptr;
  if (!switcher) return true;
  for (const auto& ref : switcher->anims)
    if (Anims::AnimationBase* anim = ref.Get(); anim && anim->moveType == MoveType::swing) return anim->isReady;
  return true;  // a model without a swing animation has nothing to wait for
}

float AIController::AnimForwardOfModel() const {
  CharacterBase* model = SelectedCharacter();
  AnimController* switcher = model ? model->animController.Get() : nullptr;
  return switcher ? switcher->GetAnimForward() : 0.0f;
}

int AIController::GetRandomize() { return race_rules::RandomizePercentage(SeasonManager::CurrentSeason()); }

bool AIController::IsTextureAvailableToUse(const std::shared_ptr<engine::Texture>& texture) {
  if (!texture || texture == store_queries::ShirtInUse()) return false;
  return std::find(TexturesInUse.begin(), TexturesInUse.end(), texture) == TexturesInUse.end();
}

void AIController::GenerateRandomSkin() {
  int chance = engine::Random::Range(0, 100);
  const auto& list = chance < GetRandomize() && !skins.empty() ? skins : colors;
  if (_currentSkin) std::erase(TexturesInUse, _currentSkin);
  std::shared_ptr<engine::Texture> pick;
  for (int i = 0; i < kRandomShirtAttempts && !pick && !list.empty(); ++i) {
    const auto& candidate = list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    if (IsTextureAvailableToUse(candidate)) pick = candidate;
  }
  for (size_t i = 0; i < list.size() && !pick; ++i)
    if (IsTextureAvailableToUse(list[i])) pick = list[i];
  if (!pick) {
    // Every shirt of the list is taken: keep the one this racer had rather than loop for ever.
    engine::Log::Warning("AIController {}: every shirt of its list is in use; it keeps its shirt", Owner().Name());
    pick = _currentSkin;
    if (!pick) return;
  }
  _currentSkin = pick;
  TexturesInUse.push_back(pick);
  SetCharacterTexture(pick);
  CopyTextureToTransparent();
}

void AIController::GenerateRandomCharType() {
  int roll = engine::Random::Range(0, 100);
  int id = 0;
  if (GetRandomize() >= roll && !characters.empty()) {
    CharacterBase* model = characters[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(characters.size())))].Get();
    if (model) id = model->characterId;
  }
  SetCharacterType(id);
}

void AIController::GenerateRandomAnimation() { playerData.finishAnimationId = engine::Random::Range(0, kFinishDanceCount); }

void AIController::CopyTextureToTransparent() {
  if (transparentMaterial && defaultMaterial) transparentMaterial->SetMainTexture(defaultMaterial->MainTexture());
}

}  // namespace AI
