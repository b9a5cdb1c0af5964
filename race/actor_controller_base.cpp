/*
 * Carries one racer through the stages of a track: it keeps the stage index and the distance
 * within the stage, and hands movement and poses to the selected character's animation controller.
 * Awake must run before Start, which subscribes to the listener Awake adds. An obstacle contact or
 * a fall leads to Fail, which makes the racer inactive and, outside bonus levels, schedules
 * Respawn. The end of a stage leads to StageCompleted, which moves on to the next stage or marks
 * the level completed. Deferred steps hold a Ref to the racer and test it before use.
 */
#include "race/actor_controller_base.h"

#include "engine/animator/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "characters/character_model.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/time/time.h"
#include "levels/level_manager.h"
#include "levels/stage_script.h"
#include "levels/stage_tags.h"
#include "moves/swing_anim.h"
#include "race/anim_controller.h"
#include "race/character_base.h"
#include "race/collider_listener.h"
#include "race/store_queries.h"
#include "race/game_play_manager.h"
#include "core/race_settings.h"
#include "levels/stage_obstacles.h"
#include "race/race_events.h"
#include "race/race_state.h"
#include "util/basic_coroutine_handler.h"
#include "util/conversion_extentions.h"

using engine::Vec3;

namespace {
// Inner-body lane on stages where every racer keeps to the middle of the track.
constexpr float kMiddleLane = -0.08f;
// Seconds over which the inner body slides to its lane on a new stage.
constexpr float kLaneBlendSeconds = 0.2f;
// The obstacle push: projected relative velocity, lifted a little, scaled, capped.
constexpr float kObstacleLift = 0.1f;
constexpr float kObstacleForceScale = 100.0f;
constexpr float kMaxObstacleForce = 15.0f;
// A racer whose road part falls away goes down with a slight push straight down.
constexpr Vec3 kFallPush{0.0f, -0.01f, 0.0f};
// The player's camera shakes when an obstacle hits it.
constexpr float kHitShakeIntensity = 0.25f;
constexpr float kHitShakeTime = 0.3f;
// Lose dances are the DanceId values 15 ... 19.
constexpr int kFirstLoseDance = 15;
constexpr int kLoseDanceEnd = 20;

}  // namespace

void ActorControllerBase::Awake() {
  _colliderListener = &Owner().AddComponent<ToolScripts::ColliderListener>();
  _anim = GetComponent<engine::Animator>();
  // Gives the racer a model before SetCharacterType is called. With no characters the selection
  // stays null, which the methods below check for.
  if (!characters.empty()) _selectedCharacter = characters[0];
}

void ActorControllerBase::Start() {
  if (ToolScripts::ColliderListener* listener = _colliderListener.Get()) {
    // These handlers capture the raw this, so the subscriptions are held in members and must not
    // outlive the racer.
    _collisionSub = listener->onCollisionEnter.Subscribe([this](const engine::Collision& c) { OnObstacleContact(c); });
    _triggerSub = listener->onTriggerEnter.Subscribe([this](engine::Collider& other) { OnTrigger(other); });
  }
  _laneSub = onStageCompleted.Subscribe([this](StageScript* completed) { BlendLane(completed); });
}

CharacterBase* ActorControllerBase::SelectedCharacter() const { return _selectedCharacter.Get(); }
ToolScripts::ColliderListener* ActorControllerBase::ColliderListener() const { return _colliderListener.Get(); }
engine::Animator* ActorControllerBase::GetAnim() const { return _anim.Get(); }

// Null when there is no level manager, so callers test the result before using it.
StageScript* ActorControllerBase::CurrentStage() const {
  LevelManager* levels = LevelManager::Instance.Get();
  return levels ? levels->GetStage(CurrentStageIndex) : nullptr;
}

// Adds the full lengths of the stages behind the racer to its distance in the present one: at
// index 2, after stages of 20 and 30 and 5 into the third, the result is 55. The index is capped
// at the number of placed stages, so the loop does not ask for stages beyond them.
float ActorControllerBase::CompletedPathLength() const {
  float length = _currentDistanceInStage;
  if (LevelManager* levels = LevelManager::Instance.Get()) {
    int count = std::min(CurrentStageIndex, levels->StageCountPlaced());
    for (int i = 0; i < count; ++i)
      if (StageScript* stage = levels->GetStage(i)) length += stage->StageLength();
  }
  return length;
}

float ActorControllerBase::GetCompletedPathRatio() const {
  LevelManager* levels = LevelManager::Instance.Get();
  float total = levels ? levels->TotalLevelLength() : 0.0f;
  // A missing level manager or a track without length gives 0 instead of a division by zero.
  return total > 0.0f ? CompletedPathLength() / total : 0.0f;
}

void ActorControllerBase::Move(const MovementData& movementData) {
  if (CharacterBase* c = SelectedCharacter())
    if (AnimController* switcher = c->animController.Get()) switcher->Move(movementData, *this);
  // Tested after the movement, so a finish reached during that call stops the racer in the same
  // step.
  if (IsLevelCompleted) StopActor();
}

void ActorControllerBase::StopActor() {
  if (CharacterBase* c = SelectedCharacter())
    if (AnimController* switcher = c->animController.Get()) switcher->Stop();
}

void ActorControllerBase::StageCompleted(float secondsPastEnd) {
  StageScript* stage = CurrentStage();
  // A finished racer standing at the end of the track completes nothing more.
  if (!stage || IsLevelCompleted) return;
  if (!stage->finalStage) {
    // The index advances before the event goes out: handlers receive the completed stage, while
    // CurrentStage already gives the next one. BlendLane depends on this to slide towards the new
    // stage's lane.
    SetCurrentStage(CurrentStageIndex + 1);
    onStageCompleted.Invoke(stage);
    return;
  }
  // Set before the event, so handlers see the racer as finished and a repeated call returns at the
  // top. The index stays on the final stage, which ShowFinish needs to find its particle effect.
  IsLevelCompleted = true;
  _secondsPastLine = secondsPastEnd;
  onStageCompleted.Invoke(stage);
  // Judged before the handler, which may already count this racer among the finishers.
  bool last = FinishedLast();
  // A handler that returns true takes over the finish: neither the finish display nor the race's
  // LevelCompleted runs from here.
  if (onActorCompletedLevel && onActorCompletedLevel()) return;
  ShowFinish(last);
  if (_isPlayer)
    if (GamePlayManager* race = RaceState::Race()) race->LevelCompleted();
}

void ActorControllerBase::ShowFinish() { ShowFinish(FinishedLast()); }

void ActorControllerBase::ShowFinish(bool last) {
  RaceEvents::OnFinished.Invoke(*this);
  // On a bonus level even the last racer gets the winning finish.
  if (RaceState::IsBonusLevel() || !last) {
    if (_isPlayer)
      if (StageScript* stage = CurrentStage())
        if (auto* particle = stage->Owner().GetComponent<StageLevelEndParticle>()) particle->PlayParticle();
    PlayFinishAnimation();
  } else {
    PlayLoseAnimation();
  }
}

// Tells whether the others had already finished. With 4 active racers, 3 entries in the finished
// list give 3 >= 3 and true, while 2 give false. The answer depends on the list at the moment of
// the call.
bool ActorControllerBase::FinishedLast() const {
  GamePlayManager* race = RaceState::Race();
  if (!race) return false;
  int active = static_cast<int>(race->_activeActors.size());
  // Alone on the track nobody was beaten by anyone: a lone racer finishes with its dance.
  if (active <= 1) return false;
  int finished = 0;
  for (const auto& ref : race->_finishedActors) {
    ActorControllerBase* other = ref.Get();
    // One entry that is gone or has not completed the level settles the answer as false; it is not
    // skipped.
    if (!other || !other->IsLevelCompleted) return false;
    ++finished;
  }
  return finished >= active - 1;
}

// Index and distance change at once, but the transform moves only at the end of the frame, so code
// running later in this frame still sees the old position. The deferred step looks up the stage
// when it runs: after two calls in one frame, both placements use the latest index.
void ActorControllerBase::SetCurrentStage(int stageIndex) {
  _currentDistanceInStage = 0.0f;
  CurrentStageIndex = stageIndex;
  engine::Ref<ActorControllerBase> self(this);
  AtEndOfFrame([self] {
    if (ActorControllerBase* racer = self.Get()) racer->PlaceAtStageStart();
  });
}

void ActorControllerBase::PlaceAtStageStart() {
  StageScript* stage = CurrentStage();
  if (!stage) return;
  GetTransform().SetPosition(stage->GetTransform().Position());
  // A track without points has no direction to evaluate, so the racer faces the world's forward.
  Vec3 direction = stage->Track().PointCount() > 0 ? stage->Track().Evaluate(0.0).direction : Vec3::Forward();
  // A zero vector gives no facing, so the racer keeps the one it has.
  if (direction.SqrMagnitude() > 0.0f) GetTransform().SetForward(direction);
}

void ActorControllerBase::OnObstacleContact(const engine::Collision& collision) {
  if (!collision.CompareTag(Tags::Obstacle) || !RaceState::IsGameStarted()) return;
  CharacterBase* character = SelectedCharacter();
  // Stops physics from driving the inner body before the ragdoll push is worked out and applied.
  if (character)
    if (engine::Rigidbody* inner = character->InnerRigidbody()) inner->SetKinematic(true);
  // Prefers the real contact point, then the obstacle's position, then the racer's own, so a
  // collision without contacts still gives a usable point.
  Vec3 contact = collision.contactCount > 0          ? collision.contacts[0].point
                 : collision.gameObject != nullptr ? collision.gameObject->GetTransform().Position()
                                                     : GetTransform().Position();
  // Points from the contact to the racer, flattened so that the height of the hit does not tilt
  // the push.
  Vec3 d = GetTransform().Position() - contact;
  d.y = 0.0f;
  d = d.Normalized();
  Vec3 p = ToolScripts::Extentions::ConversionExtentions::ProjectedVector(collision.relativeVelocity, d);
  // With p zero, only the lift is left: 0.1 * 100 = 10 upwards, below the cap of 15. A horizontal
  // p of length 1 gives about 100.5 and is scaled down to 15, keeping its direction. The cap is
  // already reached at a horizontal length of about 0.11.
  Vec3 force = (p + Vec3{0, kObstacleLift, 0}) * kObstacleForceScale;
  if (force.Magnitude() > kMaxObstacleForce) force = force.Normalized() * kMaxObstacleForce;
  _knockedDownBy = collision.gameObject ? collision.gameObject->Name() : std::string("obstacle");
  _knockDownPoint = contact;
  // Must come before Fail, which clears IsActive. Further contacts while the player is down do not
  // shake the camera again.
  if (_isPlayer && IsActive)
    if (GamePlayManager* race = RaceState::Race()) race->ShakeCamera(kHitShakeIntensity, kHitShakeTime);
  Fail(force);
}

void ActorControllerBase::OnTrigger(engine::Collider& other) {
  if (!other.Owner().CompareTag(Tags::FallingRoad)) return;
  // This only starts the road falling; the racer itself goes down when FallFromStage is called.
  if (auto* road = other.Owner().GetComponentInParent<StageFallingRoad>()) road->StartFalling(this);
}

bool ActorControllerBase::IsOnStage(const StageScript* stage) const { return CurrentStage() == stage; }

void ActorControllerBase::FallFromStage(std::string_view part) {
  _knockedDownBy = part;
  Fail(kFallPush);
}

// The respawn wait runs on the race's clock, like the racers and the obstacles: with a tuned speed
// multiplier a knocked-down racer meets the obstacles at the same point of their cycle as at 1,
// so a timing that lets a held run through at one speed lets it through at every speed.
float ActorControllerBase::RespawnDelay() const {
  // The multiplier shortens the wait: a respawn time of 2 at multiplier 2 gives 1 second. It must
  // not be 0.
  return RaceState::ActorRespawnTime() / RaceSettings::GlobalSpeedMultiplier;
}

void ActorControllerBase::Fail(Vec3 ragdollForce) {
  // A racer already down ignores further hits, so it gets no second push, no second notice and no
  // second respawn timer.
  if (!IsActive) return;
  if (ragdollForce.Magnitude() > 0.0f) AddRagdollForce(ragdollForce);
  IsActive = false;
  StageScript* stage = CurrentStage();
  if (_isPlayer && stage) stage->MakeObstaclesVisible();
  KnockDown notice{this, stage, CurrentStageIndex, _currentDistanceInStage,
                   _knockedDownBy.empty() ? std::string_view("fall") : std::string_view(_knockedDownBy),
                   _knockedDownBy.empty() ? GetTransform().Position() : _knockDownPoint, ragdollForce};
  RaceEvents::OnKnockedDown.Invoke(notice);
  // Cleared only after the notice is sent, because the notice holds a string_view into this
  // string. Once it is empty, a later Fail without a named cause is reported as "fall".
  _knockedDownBy.clear();
  onStageFailed.Invoke(stage);
  // On a bonus level no respawn is scheduled and the racer stays inactive.
  if (RaceState::IsBonusLevel()) return;
  engine::Ref<ActorControllerBase> self(this);
  After(RespawnDelay(), [self] {
    if (ActorControllerBase* racer = self.Get()) racer->Respawn();
  });
}

void ActorControllerBase::AddRagdollForce(Vec3 force) {
  if (CharacterBase* c = SelectedCharacter())
    if (AnimController* switcher = c->animController.Get()) switcher->AddRagdollForce(force);
}

void ActorControllerBase::Respawn() {
  if (RaceState::IsBonusLevel()) return;
  // A value other than -1 sends the racer back to that stage instead of the one where it went
  // down.
  if (GamePlayManager::StartStageFrom != -1) SetCurrentStage(GamePlayManager::StartStageFrom);
  StageScript* stage = CurrentStage();
  // The racer gets up in the move the stage wants at distance 0, or running when there is no
  // stage.
  MoveType type = stage ? stage->GetAnimationDataForDistance(0.0f).moveType : MoveType::run;
  CharacterBase* character = SelectedCharacter();
  if (character)
    if (AnimController* switcher = character->animController.Get()) switcher->ReSpawnPlayer(type);
  // SetCurrentStage has done this already if it ran above; a respawn in the same stage needs it
  // here.
  _currentDistanceInStage = 0.0f;
  IsActive = true;
  // Placed at once, without waiting for the end of the frame. If SetCurrentStage ran above, its
  // deferred placement follows as well and uses the same stage start.
  PlaceAtStageStart();
  if (character)
    if (engine::GameObject* inner = character->InnerBody()) {
      // Only the sideways offset is set, without a slide; height and depth stay as they are.
      Vec3 p = inner->GetTransform().LocalPosition();
      inner->GetTransform().SetLocalPosition({LaneOffset(stage), p.y, p.z});
    }
  SetOpacity(stage && stage->actorMustWalkInMiddle ? 0.5f : 1.0f);
}

// A middle-lane stage overrides the character's own offset, and without a character the lane is 0.
float ActorControllerBase::LaneOffset(const StageScript* stage) const {
  if (stage && stage->actorMustWalkInMiddle) return kMiddleLane;
  CharacterBase* character = SelectedCharacter();
  return character ? character->PositionOffset() : 0.0f;
}

void ActorControllerBase::BlendLane(StageScript* /*completed*/) {
  engine::Ref<ActorControllerBase> self(this);
  auto step = [self](float elapsed) {
    ActorControllerBase* racer = self.Get();
    CharacterBase* character = racer ? racer->SelectedCharacter() : nullptr;
    engine::GameObject* inner = character ? character->InnerBody() : nullptr;
    if (!inner) return;
    Vec3 p = inner->GetTransform().LocalPosition();
    // Looked up again on each step, so a stage change during the slide redirects it.
    float target = racer->LaneOffset(racer->CurrentStage());
    // Blends from the present x, not from where the slide began, so it closes in faster than a
    // straight line. From 1 towards 0, a step at 0.05 s gives 0.75 and the next at 0.1 s gives
    // 0.375, not 0.5. At 0.2 s the factor is 1 and x equals the target.
    inner->GetTransform().SetLocalPosition({engine::Lerp(p.x, target, elapsed / kLaneBlendSeconds), p.y, p.z});
  };
  // The opacity changes only when the slide ends, and follows the stage that is current by then.
  auto done = [self] {
    if (ActorControllerBase* racer = self.Get()) {
      StageScript* stage = racer->CurrentStage();
      racer->SetOpacity(stage && stage->actorMustWalkInMiddle ? 0.5f : 1.0f);
    }
  };
  ToolScripts::Timed::ForSeconds(this, kLaneBlendSeconds, step, done, "ActorControllerBase");
}

void ActorControllerBase::ResetActor() {
  // Hides the unselected characters too. The flag below stays false, so a later change of model
  // does not reveal the racer; SetVisible(true) does.
  for (const auto& ref : characters)
    if (CharacterBase* c = ref.Get()) c->SetVisible(false);
  _visible = false;
  if (CharacterBase* c = SelectedCharacter())
    if (AnimController* switcher = c->animController.Get()) switcher->ResetAnim();
  Respawn();
}

void ActorControllerBase::SetVisible(bool value) {
  // Remembered on the racer, because SetCharacterType applies it again to the newly chosen model.
  _visible = value;
  if (CharacterBase* c = SelectedCharacter()) c->SetVisible(value);
}

void ActorControllerBase::SetCharacterType(int charId) {
  CharacterBase* match = nullptr;
  // The search does not stop at the first hit: if two characters share an id, the last one is
  // taken.
  for (const auto& ref : characters)
    if (CharacterBase* c = ref.Get(); c && c->characterId == charId) match = c;
  if (!match) {
    // An id no model has (a stale store entry, an unknown AI pick) would hide the racer and stop
    // it for good; it keeps the model it shows instead.
    engine::Log::Warning("{}: no character model with characterId {}; keeping characterId {}", Owner().Name(), charId,
                         playerData.characterTypeId);
    return;
  }
  playerData.characterTypeId = charId;
  for (const auto& ref : characters)
    if (CharacterBase* c = ref.Get()) c->Owner().SetActive(c == match);
  // Must precede the SetVisible call below, which acts on the selected character.
  _selectedCharacter = match;
  // The racer keeps the shirt it wears when it changes model.
  if (playerData.skinTexture) match->SetShirtTexture(playerData.skinTexture);
  SetVisible(_visible);
}

void ActorControllerBase::SetCharacterTexture(std::shared_ptr<engine::Texture> texture) {
  // Stored before the pointer is moved away on the next line. The colour is updated last because
  // it reads both this texture and the shirt on the model.
  playerData.skinTexture = texture;
  if (CharacterBase* c = SelectedCharacter()) c->SetShirtTexture(std::move(texture));
  UpdateSkinColor();
}

// The store item that owns the shirt gives its colour; a shirt no item owns (a racer's own
// default, a test's texture) is coloured by the mean of its picture.
engine::Color ActorControllerBase::UpdateSkinColor() {
  if (auto own = StoreQueries::Current().ShirtColorOf(playerData.skinTexture.get())) {
    playerData.skinColor = *own;
    return *own;
  }
  CharacterBase* c = SelectedCharacter();
  CharacterModel* model = c ? c->GetComponent<CharacterModel>() : nullptr;
  std::shared_ptr<engine::Texture> shirt = model ? model->ShirtTexture() : nullptr;
  engine::Color mean = engine::Color::White();
  // Without a shirt picture the colour stays white.
  if (shirt && shirt->Width() > 0 && shirt->Height() > 0) {
    const std::vector<uint8_t>& px = shirt->Pixels();
    double sum[3] = {0, 0, 0};
    // Pixels are four bytes each; the fourth is left out of the sums, and an incomplete pixel at
    // the end is skipped.
    for (size_t i = 0; i + 3 < px.size(); i += 4)
      for (int k = 0; k < 3; ++k) sum[k] += px[i + static_cast<size_t>(k)];
    // Pixel count times 255, so one division gives the mean and scales it to 0 ... 1. Two pixels
    // with red 255 and 0 give 255 / 510 = 0.5.
    const double n = static_cast<double>(px.size() / 4) * 255.0;
    mean = {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n), 1.0f};
  }
  playerData.skinColor = mean;
  return mean;
}

void ActorControllerBase::PlayFinishAnimation() {
  if (CharacterBase* c = SelectedCharacter())
    if (AnimController* switcher = c->animController.Get()) switcher->StartDance(playerData.finishAnimationId);
}

// Picks one of the lose dances at random, whereas a good finish uses the racer's own
// finishAnimationId.
void ActorControllerBase::PlayLoseAnimation() {
  if (CharacterBase* c = SelectedCharacter())
    if (AnimController* switcher = c->animController.Get())
      switcher->StartDance(engine::Random::Range(kFirstLoseDance, kLoseDanceEnd));
}

void ActorControllerBase::JumpToSwing() {
  if (CharacterBase* c = SelectedCharacter())
    if (AnimController* switcher = c->animController.Get())
      if (auto* swing = dynamic_cast<Anims::SwingAnim*>(switcher->FindAnim(MoveType::swing))) swing->Jump();
}

float ActorControllerBase::AnimForward() const {
  CharacterBase* c = SelectedCharacter();
  AnimController* switcher = c ? c->animController.Get() : nullptr;
  return switcher ? switcher->GetAnimForward() : 0.0f;
}

// True only while running is the current animation and reports itself ready; a missing character,
// controller or animation gives false.
bool ActorControllerBase::IsRunAnimationReady() const {
  CharacterBase* c = SelectedCharacter();
  AnimController* switcher = c ? c->animController.Get() : nullptr;
  Anims::AnimationBase* a = switcher ? switcher->currentAnim.Get() : nullptr;
  return a && a->moveType == MoveType::run && a->isReady;
}

void ActorControllerBase::SetTurn(Vec3 lookPosition) {
  if (CharacterBase* c = SelectedCharacter())
    if (AnimController* switcher = c->animController.Get()) switcher->SetTurn(lookPosition);
}

Vec3 ActorControllerBase::WorldPosition() const { return GetTransform().Position(); }

void ActorControllerBase::SetInnerState(bool state) {
  if (CharacterBase* c = SelectedCharacter())
    if (AnimController* switcher = c->animController.Get()) switcher->SetInnerState(state);
}

void ActorControllerBase::ChangeMove(MoveType type, Vec3 direction) {
  if (CharacterBase* c = SelectedCharacter())
    if (AnimController* switcher = c->animController.Get()) switcher->SetMoveType(type, direction);
}

// Lets the stage work out where the racer belongs on its track. Without a stage the racer's
// present position comes back, so a caller that applies the result moves nothing.
Vec3 ActorControllerBase::ReturnToPath() {
  StageScript* stage = CurrentStage();
  return stage ? stage->ReCalculateCurrentPosition(this) : GetTransform().Position();
}

// Actions passed here should capture a Ref and test it, as Fail does, since the racer may be gone
// when the time is up.
void ActorControllerBase::After(float seconds, std::function<void()> action) {
  ToolScripts::Timed::AfterSeconds(this, seconds, std::move(action), "ActorControllerBase");
}

void ActorControllerBase::AtEndOfFrame(std::function<void()> action) {
  ToolScripts::Timed::AtEndOfFrame(this, std::move(action), "ActorControllerBase");
}
