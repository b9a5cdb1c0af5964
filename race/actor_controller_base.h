#pragma once
// The component at the root of every racer: the player, the AI racers and the bonus racers.
// It owns the racer's identity, its place on the track (stage index and distance into the
// stage), its choice among several character models, and the racer-level reactions to the
// world: a step along the track, a finished stage, the finished level, a knock-down by an
// obstacle and the respawn at the start of the current stage.
//
// It neither decides when to move (the player's touch and the AI's update call Move with the
// stage's MovementData) nor animates (each step goes to the selected character's AnimController,
// which alone changes the racer's position and facing).

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "levels/movement_data.h"
#include "levels/stage_racer.h"
#include "moves/move_host.h"
#include "race/player_data.h"

namespace engine {
class Animator;
class Collider;
struct Collision;
class Texture;
}  // namespace engine
namespace ToolScripts {
class ColliderListener;
}
class CharacterBase;
class StageScript;

class ActorControllerBase : public engine::Component, public StageRacer, public MoveHost {
 public:
  // Authored.
  PlayerData playerData;
  /// The models this racer can show, each a child with its own characterId.
  std::vector<engine::Ref<CharacterBase>> characters;
  float actorSpeed = 2.0f;

  /// Raised once when the racer finishes the final stage; the race assigns it per level. It
  /// returns true when it takes the finish over: the race then ranks the racers that crossed in
  /// this frame once all of them have moved and shows each one's finish (ShowFinish) in that
  /// order. Otherwise (false, or no handler) the racer shows its finish at once.
  std::function<bool()> onActorCompletedLevel;
  /// The stage just left, on every stage completion including the final one.
  engine::Event<StageScript*> onStageCompleted;
  /// The current stage, when the racer is knocked down.
  engine::Event<StageScript*> onStageFailed;
  /// A movement animation started, ended, caught or missed (see MoveHost::OnMoveEvent).
  engine::Event<MoveType, MoveEvent> onMoveEvent;

  // Race state.
  bool IsLevelCompleted = false;
  int CurrentStageIndex = 0;
  /// Upright and racing; false from a knock-down until the respawn.
  bool IsActive = true;
  /// Seconds of its finishing frame left when the racer crossed the line (see StageCompleted).
  float SecondsPastLine() const { return _secondsPastLine; }

  /// The level's stage at CurrentStageIndex (looked up on every read); null without a level.
  StageScript* CurrentStage() const;
  /// Lengths of the stages before the current one plus the distance into it.
  float CompletedPathLength() const;
  float GetCompletedPathRatio() const;
  CharacterBase* SelectedCharacter() const;
  ToolScripts::ColliderListener* ColliderListener() const;
  engine::Animator* GetAnim() const;
  bool Visible() const { return _visible; }

  void Move(const MovementData& movementData);
  /// The running animation eases its forward value down each frame until the next Move.
  void StopActor();
  void SetCurrentStage(int stageIndex);
  /// Knock-down; ignored while the racer is already down.
  void Fail(engine::Vec3 ragdollForce) override;
  // See StageRacer.
  bool IsOnStage(const StageScript* stage) const override;
  void FallFromStage(std::string_view part) override;
  float RespawnDelay() const override;
  void AddRagdollForce(engine::Vec3 force);
  /// Back at the start of the current stage.
  virtual void Respawn();
  void ResetActor();
  void SetActive(bool isActive) { IsActive = isActive; }
  /// Shows or hides the selected model; remembered across model changes.
  void SetVisible(bool value);
  void SetCharacterType(int charId);
  void SetCharacterTexture(std::shared_ptr<engine::Texture> texture);
  /// The colour of the shirt the racer wears now (the mean of its shirt picture), kept in
  /// playerData.skinColor; white when its model has no shirt picture.
  engine::Color UpdateSkinColor();
  void SetAnimation(int animId) { playerData.finishAnimationId = animId; }
  void PlayFinishAnimation();
  void PlayLoseAnimation();
  /// The racer's finish as the field sees it: the finish notice, and its finish dance (with the
  /// finish particles for the player), or the lose dance when everyone else of the field is
  /// already among the finishers. The race calls it before it adds the racer to them.
  void ShowFinish();
  void JumpToSwing();
  /// AI racers turn see-through on stages where everyone keeps to the middle.
  virtual void SetOpacity(float /*value*/) {}

  // StageRacer: what the stage reads and calls while the racer moves along it.
  float CurrentDistanceInStage() const override { return _currentDistanceInStage; }
  void SetCurrentDistanceInStage(float distance) override { _currentDistanceInStage = distance; }
  float ActorSpeed() const override { return actorSpeed; }
  float AnimForward() const override;
  bool IsRunAnimationReady() const override;
  void SetTurn(engine::Vec3 lookPosition) override;
  void StageCompleted(float secondsPastEnd) override;
  bool IsPlayer() const override { return _isPlayer; }
  engine::Vec3 WorldPosition() const override;

  // MoveHost: what the movement animations of the selected model ask of the racer.
  engine::Transform& MoveRoot() override { return GetTransform(); }
  StageScript* MoveStage() const override { return CurrentStage(); }
  engine::Vec3 ReturnToPath() override;
  bool MoveHostActive() const override { return IsActive; }
  void OnMoveEvent(MoveType type, MoveEvent event) override { onMoveEvent.Invoke(type, event); }
  void SetInnerState(bool state) override;
  void ChangeMove(MoveType type, engine::Vec3 direction) override;

  void Awake() override;
  void Start() override;

 protected:
  bool _isPlayer = false;

 private:
  // The obstacle of the contact that is failing the racer, for the knock-down notice.
  std::string _knockedDownBy;
  engine::Vec3 _knockDownPoint;
  void OnObstacleContact(const engine::Collision& collision);
  void OnTrigger(engine::Collider& other);
  void BlendLane(StageScript* completed);
  /// The inner body's lane on `stage`: the middle, or the model's own offset.
  float LaneOffset(const StageScript* stage) const;
  void PlaceAtStageStart();
  void ShowFinish(bool last);
  /// Everyone else of the field is among the race's finishers, each having crossed the line.
  bool FinishedLast() const;
  void After(float seconds, std::function<void()> action);
  void AtEndOfFrame(std::function<void()> action);

  float _currentDistanceInStage = 0.0f;
  float _secondsPastLine = 0.0f;
  bool _visible = false;
  engine::Ref<CharacterBase> _selectedCharacter;
  engine::Ref<ToolScripts::ColliderListener> _colliderListener;
  engine::Ref<engine::Animator> _anim;
  engine::Subscription _collisionSub, _triggerSub, _laneSub;
};
