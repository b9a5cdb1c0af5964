#pragma once
// The ghost of the player's best run on the level being raced: a see-through copy of the
// player's model that runs the stored run alongside, frame for frame from the race's start. It is
// only a picture: no collider, no rigid body, no racer component, no tag, so it meets no obstacle,
// decision point or trigger and appears in no rank, finish order, leader bar or result. It draws
// nothing from the generator, so a race with a ghost plays exactly as one without.
//
// The run's places are kept in the frame of the stage they were on, so the ghost follows each
// stage wherever the level builder put it; where the race's stage at that index is another one
// (a fun stage came in between), the ghost is hidden until the stages agree again.

#include <optional>

#include "engine/scene/component.h"
#include "replay/best_runs.h"
#include "replay/replay_file.h"

class CharacterModel;
class CharacterPose;

namespace replay {

class GhostRacer : public engine::Component {
 public:
  /// How see-through the ghost is (its materials' alpha).
  static constexpr float kAlpha = 0.4f;

  explicit GhostRacer(BestRuns runs) : runs_(std::move(runs)) {}

  /// The run followed in the current race; null when there is none (no ghost shows).
  const PlayerRun* Run() const { return run_ ? &*run_ : nullptr; }
  /// Shown now.
  bool Showing() const { return showing_; }

  void LateUpdate() override;

 private:
  void BeginRace();
  void EnsureModel(int characterId);
  void Show(bool on);
  /// Puts the ghost where the run was `elapsed` frames after its start; false when it cannot be
  /// placed (the stage differs).
  bool Place(uint64_t elapsed);

  BestRuns runs_;
  std::optional<PlayerRun> run_;
  bool racing_ = false;
  uint64_t startFrame_ = 0;
  bool showing_ = false;
  int modelCharacterId_ = -1;
  engine::Ref<CharacterModel> model_;
  engine::Ref<CharacterPose> pose_;
};

}  // namespace replay
