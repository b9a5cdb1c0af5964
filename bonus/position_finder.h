#pragma once
// The bonus level's driver, one per scene. It holds the crowd, the formation and the gathering
// points; the player's hold moves every waiting racer together along world +z. A racer past a
// "MovePoint" runs on alone; one that reaches a "BonusSuccess" walks into a free slot at the next
// gathering point. A section ends when nobody is left waiting or moving: once every walker stands
// in its slot the driver moves on to the next gathering point and the crowd obeys the hold
// again. After the last point the arrivals dance, and the survivors are reported to the race
// manager, which pays for each of them.
//
// Obstacles knock racers out for good (the bonus level has no respawn); all knocked out is a
// failed level worth nothing.

#include <vector>

#include "bonus/actor_point.h"
#include "bonus/bonuc_actor.h"
#include "core/level.h"
#include "engine/core/event.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"

namespace engine {
class Transform;
}
class AnimController;

class PositionFinder : public engine::Component {
 public:
  using ActorState = BonucActor::ActorState;

  // Authored.
  /// The object whose children are the bonus racers.
  engine::Ref<engine::GameObject> bonusActors;
  /// The formation, in the finder's local space; racer i starts in slot i.
  std::vector<ActorPoint> points;
  /// The crowd, in the order of `points`.
  std::vector<BonucActor> players;
  float runAnimSmoothness = 0.04f;

  static inline engine::Ref<PositionFinder> instance;

  // Runtime.
  /// The crowd's shared run value while the player moves it.
  float forward = 0.0f;
  std::vector<engine::Ref<engine::GameObject>> spawnPoints;
  int currentSpawnIndex = 0;
  int cameraIndex = 0;
  bool isPressing = false;
  bool levelComplated = false;
  bool waitingFinish = false;

  /// World units per second of a racer at full run.
  static constexpr float kRunSpeed = 2.0f;

  void OnLevelStart(const LevelPtr& level);
  void SetStartPositions();
  void GoNextSpawnPosition();
  int GetCurrentStageIndex() const { return cameraIndex; }
  void OnTouchMoved();
  void OnTouchEnded() { isPressing = false; }
  void MovePlayers(engine::Vec3 deltePosition);
  void UpdateAllActorsForward();
  void SetMovingPlayer(engine::GameObject& player);
  void SetSuccesPlayer(engine::GameObject& player);
  void SetDiePlayer(AnimController& control);
  void SetSuccesActorTargetPosition(BonucActor& actor);
  ActorPoint& GetEmptyPoint();
  void CheckComplate();
  void Fail();
  void BonusLevelComplated();
  void SetFinderPosition(engine::Vec3 newPosition);
  /// Authoring: the formation from the children of `bonusActors` that carry an ActorCollision.
  void FillPoints();
  /// Authoring: one record per such child, in child order.
  void FillPlayers();

  int CountIn(ActorState a, ActorState b) const;
  /// Nobody is waiting or moving: every racer is down, walking, standing or dancing.
  bool NoneOnTheWay() const { return CountIn(ActorState::waiting, ActorState::moving) == 0; }
  /// The result went to the race manager for the level being played.
  bool ResultReported() const { return resultReported_; }
  /// The record of the racer `player`, or null.
  BonucActor* Find(const engine::GameObject& player);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine WaitAllPlayersToFinish();
  engine::Routine WaitLevelComplate();
  void Report(int survivors);
  void PutCrowdOnCameraStage();
  int Survivors() const;

  engine::Subscription levelInitialized_, knockOut_;
  // A slot that belongs to no list: handed out when the formation is full.
  ActorPoint spare_{engine::Vec3::Zero()};
  bool resultReported_ = false;
  int sectionsDone_ = 0;
};
