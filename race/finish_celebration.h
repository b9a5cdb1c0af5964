#pragma once
// The end of a race as the player sees it. Each racer that crosses the end of the finish stage
// hops onto the next free block of the podium there ("Podium 1", "Podium 2", "Podium 3", by
// finishing order; later ones beside it), still facing down the track, where it dances its finish
// or lose dance. The blocks show their numbers on the faces turned to the front view (made when the
// level is built). Once the player stands on a block the race camera swings round the podium to
// that view, and confetti bursts from the finish arch ("Finish Gate Banner").
//
// The race decides who finished and which dance plays; this only places and shows. Nothing is
// allocated after the scene is built: the confetti systems are made once, with room for a burst.

#include <array>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine
class ActorControllerBase;
class GamePlayManager;
class StageScript;

class FinishCelebration : public engine::Component {
 public:
  /// Seconds of a racer's hop onto its block, and its height.
  static constexpr float kHopTime = 0.45f, kHopHeight = 0.8f;
  /// Seconds of the camera's swing to the front.
  static constexpr float kSwingTime = 1.6f;
  /// The front view, in the finish stage's frame, from the top of the winner's block.
  static constexpr engine::Vec3 kFrontEye{1.6f, 1.9f, 5.6f};
  static constexpr engine::Vec3 kFrontTarget{0.0f, 0.9f, 0.0f};
  /// A block's number is this share of the block's height, at most kNumberHeight metres.
  static constexpr float kNumberShare = 0.75f, kNumberHeight = 0.6f;
  static constexpr int kConfettiColours = 4;
  static constexpr int kConfettiPerColour = 40;

  /// Racers standing on the podium now (tests and traces).
  int PlacedCount() const;
  /// The block (1, 2, 3; 0 = beside the podium or not placed) of `racer`.
  int BlockOf(const ActorControllerBase& racer) const;

  void Start() override;
  void LateUpdate() override;

 private:
  struct Placed {
    engine::Ref<ActorControllerBase> racer;
    engine::Vec3 from, to;
    float time = 0.0f;
    int block = 0;
  };
  static constexpr size_t kMaxPlaced = 8;

  void Attach(GamePlayManager& race);
  void Clear();
  void Place(ActorControllerBase& racer, StageScript& finish);
  void Hop(Placed& placed, float dt);
  void Celebrate(StageScript& finish, engine::Vec3 winnerBlock);
  bool CrossedTheLine(ActorControllerBase& racer, StageScript*& finish) const;
  engine::Vec3 BlockTop(StageScript& finish, int slot) const;
  void NumberBlocks(StageScript& finish);
  void MakeConfetti();

  engine::Ref<GamePlayManager> race_;
  engine::Subscription initialized_;
  std::array<Placed, kMaxPlaced> placed_{};
  int placedCount_ = 0;
  bool celebrated_ = false;
  std::array<engine::Ref<engine::ParticleSystem>, kConfettiColours> confetti_{};
};
