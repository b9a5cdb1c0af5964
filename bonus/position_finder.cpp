/*
 * Runs the crowd as a small state machine per racer: waiting, moving, success (walking to a slot),
 * finished, then waiting again or, in the last section, dancing; died is final until the next
 * level. Touch calls move the waiting racers, while Update moves the others and then checks
 * whether the section is over. The finder's own transform stands one gathering point ahead of the
 * crowd and turns formation slots into world targets. Two routines wait for the walkers between
 * sections, and Report passes the level's single result on.
 */
#include "bonus/position_finder.h"

#include "bonus/actor_collision.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "levels/level_manager.h"
#include "levels/stage_script.h"
#include "race/actor_controller_base.h"
#include "race/anim_controller.h"
#include "race/character_base.h"
#include "race/game_play_manager.h"
#include "race/race_events.h"
#include "race/race_state.h"

using engine::Vec3;
using State = BonucActor::ActorState;

namespace {

// Dances drawn for the survivors: the DanceId values 0 ... 13.
constexpr int kDanceCount = 14;

// Looked up afresh at each call, through the racer's selected character; null when a link is
// missing, so callers must check.
AnimController* SwitcherOf(const BonucActor& a) {
  ActorControllerBase* actor = a.actor.Get();
  CharacterBase* c = actor ? actor->SelectedCharacter() : nullptr;
  return c ? c->animController.Get() : nullptr;
}

float ForwardOf(const BonucActor& a) {
  AnimController* s = SwitcherOf(a);
  return s ? s->GetForward() : 0.0f;
}

void SetForwardOf(const BonucActor& a, float value) {
  if (AnimController* s = SwitcherOf(a)) s->UpdateForward(value);
}

// Height is ignored, so a racer standing above or below its target still counts as arrived.
float FlatDistance(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  d.y = 0.0f;
  return d.Magnitude();
}

}  // namespace

BonucActor::BonucActor(engine::GameObject& racer)
    : player(&racer),
      actorCollision(racer.GetComponent<ActorCollision>()),
      actor(racer.GetComponent<ActorControllerBase>()) {}

void PositionFinder::Awake() {
  if (!instance) instance = this;
  knockOut_ = AnimController::onBonusKnockOut.Subscribe([this](AnimController& control) { SetDiePlayer(control); });
}

void PositionFinder::Start() {
  if (GamePlayManager* race = GamePlayManager::Instance.Get())
    levelInitialized_ = race->onLevelInitialized.Subscribe([this](LevelPtr level) { OnLevelStart(level); });
  else
    engine::Log::Warning("PositionFinder: no race manager in the scene; the bonus level never starts");
}

void PositionFinder::OnDestroy() {
  if (instance.Get() == this) instance = nullptr;
}

// Gathers the points in stage order, which is the order the crowd visits them. Other level types
// leave the old points in place; Update's own level check keeps them idle.
void PositionFinder::OnLevelStart(const LevelPtr& level) {
  if (!level || level->levelType != LevelType::BonusLevel) return;
  spawnPoints.clear();
  if (LevelManager* levels = LevelManager::Instance.Get())
    for (const auto& stage : levels->GetAllStages())
      if (StageScript* s = stage.Get())
        for (const auto& point : s->GetPositionFinders()) spawnPoints.push_back(point);
  // The set-up moves on to the second point at once: with fewer there is no section to play.
  if (spawnPoints.size() < 2) {
    engine::Log::Warning("PositionFinder: the bonus level has {} gathering points; it needs at least 2",
                         spawnPoints.size());
    return;
  }
  if (players.size() != points.size())
    engine::Log::Warning("PositionFinder: {} racers for {} formation slots; only the first {} take part",
                         players.size(), points.size(), std::min(players.size(), points.size()));
  SetStartPositions();
}

void PositionFinder::SetStartPositions() {
  // A routine left from the previous level could otherwise set levelComplated or wake standing
  // racers in this one.
  StopAllRoutines();
  currentSpawnIndex = 0;
  cameraIndex = 0;
  levelComplated = false;
  waitingFinish = false;
  resultReported_ = false;
  sectionsDone_ = 0;
  forward = 0.0f;
  isPressing = false;
  // The finder must stand on the first point before the racers are placed, because their slots are
  // local to it.
  if (engine::GameObject* first = spawnPoints.empty() ? nullptr : spawnPoints.front().Get())
    SetFinderPosition(first->GetTransform().Position());
  for (ActorPoint& p : points) p.state = ActorPoint::PointState::empty;
  for (BonucActor& a : players) {
    a.playerState = State::waiting;
    if (AnimController* s = SwitcherOf(a)) s->ResetAnim();
  }
  const size_t placed = std::min(points.size(), players.size());
  for (size_t i = 0; i < placed; ++i) {
    ActorPoint& slot = GetEmptyPoint();
    if (engine::GameObject* racer = players[i].player.Get())
      racer->GetTransform().SetPositionAndRotation(GetTransform().TransformPoint(slot.position), engine::Quat::Identity());
    slot.state = ActorPoint::PointState::full;
  }
  // Racers without a slot sit the level out.
  for (size_t i = placed; i < players.size(); ++i) players[i].playerState = State::died;
  // Frees the slots again and moves the finder to the second point, while the racers stay at the
  // first. With three points, currentSpawnIndex and cameraIndex are now 1, and the last section
  // begins when they reach 2.
  GoNextSpawnPosition();
  PutCrowdOnCameraStage();
  RaceEvents::OnBonusSection.Invoke(BonusSection{0, Survivors(), static_cast<int>(players.size())});
}

void PositionFinder::GoNextSpawnPosition() {
  if (levelComplated) return;
  for (ActorPoint& p : points) p.state = ActorPoint::PointState::empty;
  if (currentSpawnIndex + 1 >= static_cast<int>(spawnPoints.size())) return;
  cameraIndex += 1;
  currentSpawnIndex += 1;
  if (engine::GameObject* point = spawnPoints[static_cast<size_t>(currentSpawnIndex)].Get())
    SetFinderPosition(point->GetTransform().Position());
  // Heading for the last point: the routine switches to the final section's rules once nobody is
  // still walking to the previous one.
  if (currentSpawnIndex == static_cast<int>(spawnPoints.size()) - 1) StartRoutine(WaitLevelComplate());
}

void PositionFinder::OnTouchMoved() {
  isPressing = true;
  // The ramp is per call, not per second: at 0.04 a step, 25 calls lead from rest to full run.
  // Waiting racers change position only here, so without touch calls they stand still.
  forward = engine::Clamp01(forward + runAnimSmoothness);
  MovePlayers(Vec3::Forward() * (forward * kRunSpeed * engine::Time::DeltaTime()));
  UpdateAllActorsForward();
}

void PositionFinder::MovePlayers(Vec3 deltePosition) {
  for (BonucActor& a : players)
    if (a.playerState == State::waiting)
      if (engine::GameObject* racer = a.player.Get()) {
        engine::Transform& t = racer->GetTransform();
        t.SetPosition(t.Position() + deltePosition);
      }
}

void PositionFinder::UpdateAllActorsForward() {
  for (BonucActor& a : players)
    if (a.playerState == State::waiting) SetForwardOf(a, forward);
}

void PositionFinder::Update() {
  if (spawnPoints.empty() || !RaceState::IsBonusLevel()) return;
  const float dt = engine::Time::DeltaTime();
  if (!isPressing) {
    // The crowd stops at once; only its run animation eases down.
    forward = engine::Clamp01(forward - runAnimSmoothness);
    UpdateAllActorsForward();
  }
  for (BonucActor& a : players) {
    switch (a.playerState) {
      case State::moving: {
        // Each runner speeds up from the run value the hold left in its animator, whatever the
        // player does now. From 0.5 it goes to 0.54, which is 1.08 units per second.
        float f = engine::Clamp01(ForwardOf(a) + runAnimSmoothness);
        SetForwardOf(a, f);
        if (engine::GameObject* racer = a.player.Get()) {
          engine::Transform& t = racer->GetTransform();
          t.SetPosition(t.Position() + Vec3::Forward() * (f * kRunSpeed * dt));
        }
        break;
      }
      case State::success: {
        ActorCollision* walker = a.actorCollision.Get();
        engine::GameObject* racer = a.player.Get();
        if (walker) walker->MoveToTarget(a.targetPosition);
        if (racer && FlatDistance(racer->GetTransform().Position(), a.targetPosition) < ActorCollision::kArrivalDistance) {
          a.playerState = State::finished;
          // levelComplated is already true during the last section, so there an arrival goes
          // straight on to dancing and does not stay finished.
          if (levelComplated) {
            a.playerState = State::dancing;
            if (AnimController* s = SwitcherOf(a)) s->StartDance(engine::Random::Range(0, kDanceCount));
          }
        }
        break;
      }
      case State::finished:
        SetForwardOf(a, engine::Clamp01(ForwardOf(a) - runAnimSmoothness));
        // Standing in its slot the racer turns back to the way the hold will move it.
        if (ActorCollision* walker = a.actorCollision.Get()) walker->TurnTowards(Vec3::Forward());
        break;
      default: break;
    }
  }
  // Comes after the loop so that it counts the states this frame has just set.
  CheckComplate();
}

void PositionFinder::SetMovingPlayer(engine::GameObject& player) {
  BonucActor* a = Find(player);
  if (!a || a->playerState == State::moving || a->playerState == State::died) return;
  a->playerState = State::moving;
}

void PositionFinder::SetSuccesPlayer(engine::GameObject& player) {
  BonucActor* a = Find(player);
  if (!a || a->playerState == State::success || a->playerState == State::died) return;
  // Set before the slot is chosen: the call below may end the level, and its NoneOnTheWay test
  // must no longer count this racer as moving. The check above keeps a walker from taking a second
  // slot.
  a->playerState = State::success;
  SetSuccesActorTargetPosition(*a);
}

void PositionFinder::SetSuccesActorTargetPosition(BonucActor& actor) {
  ActorPoint& slot = GetEmptyPoint();
  // Stored in world space, so a walker keeps its target when the finder moves on. With the finder
  // unrotated and unscaled at (0, 0, 50), slot (1, 0, 2) gives (1, 0, 52).
  actor.targetPosition = GetTransform().TransformPoint(slot.position);
  slot.state = ActorPoint::PointState::full;
  // In the last section the result goes out when the last racer enters the zone, not when it
  // reaches its slot.
  if (levelComplated && NoneOnTheWay()) BonusLevelComplated();
}

// The event carries just the animation controller, so the racer is found by comparing it with each
// one's current controller.
void PositionFinder::SetDiePlayer(AnimController& control) {
  BonucActor* found = nullptr;
  for (BonucActor& a : players)
    if (SwitcherOf(a) == &control) found = &a;
  if (!found) {
    engine::Log::Warning("Set Die Player is Null!!!");
    return;
  }
  found->playerState = State::died;
  // Tested first, because with everybody down NoneOnTheWay holds as well. In the last section,
  // knocking out the only racer still on its way completes the level for the rest; in earlier ones
  // CheckComplate notices it.
  if (CountIn(State::died, State::died) == static_cast<int>(players.size())) {
    Fail();
  } else if (NoneOnTheWay() && levelComplated) {
    BonusLevelComplated();
  }
}

// The caller must mark the slot full, or the next call returns it again. With no free slot it
// gives a fresh spare at the finder's origin, so late arrivals share that spot.
ActorPoint& PositionFinder::GetEmptyPoint() {
  for (ActorPoint& p : points)
    if (p.state == ActorPoint::PointState::empty) return p;
  engine::Log::Info("not empty pointt");
  spare_ = ActorPoint(Vec3::Zero());
  return spare_;
}

void PositionFinder::CheckComplate() {
  if (resultReported_ || players.empty()) return;
  const int n = CountIn(State::died, State::dancing);
  const int c = CountIn(State::success, State::finished);
  // Ends the section when all who are not out have reached the zone: of 10 racers with 2 died, 5
  // walking and 3 standing make 8 = 10 - 2. The counts still balance while they walk, so
  // waitingFinish stops a second count.
  if (static_cast<int>(players.size()) - n != c || levelComplated || waitingFinish) return;
  ++sectionsDone_;
  RaceEvents::OnBonusSection.Invoke(BonusSection{sectionsDone_, Survivors(), static_cast<int>(players.size())});
  StartRoutine(WaitAllPlayersToFinish());
  GoNextSpawnPosition();
  PutCrowdOnCameraStage();
}

// The racers' stage is the one their section crosses, so that the stage's rules and the
// knock-down notices name it; the driver, not the track, moves them, so no distance is kept.
void PositionFinder::PutCrowdOnCameraStage() {
  for (BonucActor& a : players)
    if (ActorControllerBase* actor = a.actor.Get()) actor->CurrentStageIndex = cameraIndex;
}

engine::Routine PositionFinder::WaitAllPlayersToFinish() {
  waitingFinish = true;
  // Only walkers hold this up; once they stand, the finished racers obey the hold again.
  co_await engine::Until([this] { return CountIn(State::success, State::success) == 0; });
  for (BonucActor& a : players)
    if (a.playerState == State::finished) a.playerState = State::waiting;
  waitingFinish = false;
}

engine::Routine PositionFinder::WaitLevelComplate() {
  co_await engine::Until([this] { return CountIn(State::success, State::success) == 0; });
  // WaitAllPlayersToFinish watches the same count. This extra wait lets it turn the standing
  // racers back to waiting; otherwise a knock-out could find levelComplated set with nobody on the
  // way and report too early.
  co_await engine::EndOfFrame();
  levelComplated = true;
}

void PositionFinder::Fail() { Report(0); }

void PositionFinder::BonusLevelComplated() {
  // Report has the same check, but cameraIndex must not advance twice either.
  if (resultReported_) return;
  cameraIndex += 1;
  Report(CountIn(State::dancing, State::success));
}

// One result per level: a walker knocked out or a dancer re-entering the last zone after the
// report would otherwise pay the level a second time.
void PositionFinder::Report(int survivors) {
  if (resultReported_) return;
  // Set before the calls below, so anything they trigger that leads back here stops at the check.
  resultReported_ = true;
  ++sectionsDone_;
  RaceEvents::OnBonusSection.Invoke(BonusSection{sectionsDone_, Survivors(), static_cast<int>(players.size())});
  if (GamePlayManager* race = GamePlayManager::Instance.Get()) race->BonusLevelCompleted(survivors);
}

void PositionFinder::SetFinderPosition(Vec3 newPosition) { GetTransform().SetPosition(newPosition); }

// Records where the racers stand now relative to the finder, so the finder must already be in
// place. FillPlayers uses the same filter and order, which keeps the indices matched.
void PositionFinder::FillPoints() {
  points.clear();
  engine::GameObject* parent = bonusActors.Get();
  if (!parent) return;
  for (engine::Transform* child : parent->GetTransform().Children())
    if (child->Owner().GetComponent<ActorCollision>())
      points.emplace_back(GetTransform().InverseTransformPoint(child->Position()));
}

void PositionFinder::FillPlayers() {
  players.clear();
  engine::GameObject* parent = bonusActors.Get();
  if (!parent) return;
  for (engine::Transform* child : parent->GetTransform().Children())
    if (child->Owner().GetComponent<ActorCollision>()) players.emplace_back(child->Owner());
}

// A racer counts once even when `a` and `b` are equal, so passing one state twice counts just that
// state.
int PositionFinder::CountIn(ActorState a, ActorState b) const {
  int n = 0;
  for (const BonucActor& r : players) n += (r.playerState == a || r.playerState == b) ? 1 : 0;
  return n;
}

int PositionFinder::Survivors() const { return static_cast<int>(players.size()) - CountIn(State::died, State::died); }

BonucActor* PositionFinder::Find(const engine::GameObject& player) {
  for (BonucActor& a : players)
    if (a.player.Get() == &player) return &a;
  return nullptr;
}
