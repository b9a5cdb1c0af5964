#pragma once
// What a stage needs of a racer that moves along it. The racers (player, AI, bonus racers)
// implement it; until they exist, PlaceholderRacer does.

#include <cstdint>
#include <string_view>

#include "engine/core/math.h"

class StageScript;

class StageRacer {
 public:
  virtual ~StageRacer() = default;

  /// Distance travelled along the current stage's track.
  virtual float CurrentDistanceInStage() const = 0;
  virtual void SetCurrentDistanceInStage(float distance) = 0;
  /// The racer's own speed (actorSpeed).
  virtual float ActorSpeed() const = 0;
  /// Forward factor of the current movement animation: its forward value while it is ready,
  /// otherwise 0, so a racer whose animation is switching does not advance.
  virtual float AnimForward() const = 0;
  /// True while the current movement animation is a ready `run`; only then does the racer turn
  /// towards a look-ahead point.
  virtual bool IsRunAnimationReady() const = 0;
  /// Asks the animation controller to turn towards a world position.
  virtual void SetTurn(engine::Vec3 lookPosition) = 0;
  /// The racer reached the end of its current stage `secondsPastEnd` seconds before the end of
  /// this frame's step (0: just at its end). Racers that reach the end in the same frame are told
  /// apart by it: the larger, the earlier.
  virtual void StageCompleted(float secondsPastEnd) = 0;
  virtual bool IsPlayer() const = 0;
  /// Where the racer actually stands (world space).
  virtual engine::Vec3 WorldPosition() const = 0;
  /// True while `stage` is the racer's current stage.
  virtual bool IsOnStage(const StageScript* stage) const { return stage == nullptr; }
  /// The ground went from under the racer (a collapsing road's `part`): it fails the stage.
  virtual void FallFromStage(std::string_view part) { (void)part; }
  /// Seconds from a failure to the respawn.
  virtual float RespawnDelay() const { return 1.0f; }

 private:
  friend class StageScript;
  // Where the racer's last step ended, as the stage found it on its track: a step starts where
  // the last one ended, so the stage reads the start from here instead of asking the track again.
  // It counts only for the same distance on the very track version it was found on (a spline's
  // version stamp is unique to its contents), so another stage, an edited track or a racer put
  // elsewhere just asks the track. 24 bytes.
  struct TrackMemo {
    uint64_t trackVersion = UINT64_MAX;  // never a spline's stamp: nothing remembered yet
    float distance = 0.0f;
    engine::Vec3 position;
  };
  TrackMemo trackMemo_;
};
