#pragma once
// Hooks the sound player into the race as the game's events report it: countdown beeps and the
// start sound, the player's footsteps while it runs, a jump onto a ride, knock-downs (with a buzz
// for the player's own), splashes of racers that fall into the water, the finish fanfare (with a
// buzz; not for a player who ends last of a field) and a coin when gold is paid. Opponents'
// sounds are quieter with distance from the camera and panned to their side of the screen.
//
// It sits next to GameSounds and finds the race manager and its racers when they exist; a racer
// that joins later is heard from its first frame.

#include <array>
#include <cstdint>

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "levels/move_type.h"
#include "moves/move_host.h"

class ActorControllerBase;
class GamePlayManager;
class StageScript;

class RaceSounds : public engine::Component {
 public:
  /// Until the race HUD counts down itself (and calls GameSounds::PlayCountdown at its steps),
  /// the search screen's wait beeps three times, kCountdownStep apart, and the start plays "go".
  bool beepWhileSearching = true;
  static constexpr float kCountdownStep = 0.5f;
  /// Seconds between two footsteps at full running speed.
  static constexpr float kStepInterval = 0.3f;
  static constexpr int kKnockDownBuzz = 60;
  static constexpr int kFinishBuzz = 120;
  /// Sounds of racers this far from the camera (metres) are not heard.
  static constexpr float kHearingDistance = 30.0f;

  void Start() override;
  void Update() override;

 private:
  struct Racer {
    engine::Ref<ActorControllerBase> actor;
    engine::Subscription failed, moved;
    bool down = false, splashed = false;
  };
  static constexpr size_t kMaxRacers = 8;

  void Attach(GamePlayManager& race);
  void WatchRacers(GamePlayManager& race);
  void Countdown(GamePlayManager& race);
  void Footsteps(ActorControllerBase& player);
  void Splashes();
  void OnKnockDown(ActorControllerBase& racer);
  void OnMove(ActorControllerBase& racer, MoveType type, MoveEvent event);
  void OnPlayerCompleted(GamePlayManager& race);
  /// Volume and pan of a sound made by `racer`, heard from the camera; the player is heard in full.
  void Place(const ActorControllerBase& racer, float& volume, float& pan) const;

  engine::Ref<GamePlayManager> race_;
  engine::Subscription searching_, completed_, gold_, initialized_;
  std::array<Racer, kMaxRacers> racers_{};
  bool wasStarted_ = false;
  uint64_t initFrame_ = ~uint64_t{0};
  int goldCount_ = -1;
  float countdownTime_ = -1.0f;  // since the search began; < 0 when no countdown runs
  int beepsPlayed_ = 0;
  float stepTimer_ = 0.0f;
  int stepCount_ = 0;
  float lastPlayerDistance_ = 0.0f;
};
