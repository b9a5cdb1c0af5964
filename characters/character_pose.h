#pragma once
// Poses a CharacterModel's rig from the Animator on the same object, every frame after the
// animator has stepped (both run in LateUpdate; the animator is added first, so it goes first).
//
// Per layer of non-zero weight: the current state's pose at its phase, crossfaded into the next
// state's pose by the transition's progress. Layers are blended by their weights, normalised
// by the weights' sum, so a layer crossfade (w and 1 − w) moves smoothly from one move to the
// next, and partly weighted layers left over from an interrupted fade still add up to one
// pose. With every weight at 0 the first layer is shown. States map to poses by their "pose"
// field (else their name); a pose the library does not know shows standing, with one warning
// per state when the controller is first seen.
//
// Steady-state frames allocate nothing. While the ragdoll drives the bodies, disable this
// component (SetEnabled(false)); enabling it again snaps the rig back to the animated pose.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/scene/component.h"
#include "characters/character_rig.h"
#include "characters/pose.h"
#include "characters/pose_library.h"

namespace engine {
class Animator;
class Transform;
class AnimatorController;
}  // namespace engine
class CharacterModel;

class CharacterPose : public engine::Component {
 public:
  /// The pose the animator shows now, blended over layers and crossfades. Does not touch the rig.
  void Sample(Poses::Pose& out);
  /// Sets the rig's joints from `pose` (the pelvis planted when the pose stands on the ground).
  void Apply(const Poses::Pose& pose);
  /// The pose applied last.
  const Poses::Pose& Current() const { return current_; }

  // See Component.
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  void Bind();
  void MapStates(const engine::AnimatorController& controller);
  void SampleFrom(const engine::Animator* animator, Poses::Pose& out);
  void SampleLayer(const engine::Animator& animator, int layer, const Poses::PoseInputs& inputs, Poses::Pose& out) const;
  void SampleState(int layer, int state, float normalizedTime, const Poses::PoseInputs& inputs, Poses::Pose& out) const;

  engine::Ref<engine::Animator> animator_;
  engine::Ref<CharacterModel> model_;
  const engine::AnimatorController* mapped_ = nullptr;
  /// Pose id and looping per state, layer by layer (flattened): poseOfState_[layerStart_[layer] + state].
  struct StatePose {
    int16_t pose;
    bool loop;
  };
  std::vector<StatePose> poseOfState_;
  std::vector<int> layerStart_;
  bool hasForward_ = false, hasTurn_ = false;
  // Where the blend parameters are in the animator's values, when they are floats (else -1, and
  // they are read by id, which reports the wrong type).
  int forwardAt_ = -1, turnAt_ = -1;
  Poses::Pose current_;
  // The rig's joint transforms, looked up once per model (a copy finds its own again).
  const CharacterModel* jointsOf_ = nullptr;
  std::array<engine::Transform*, kCharacterJointCount> joints_{};
  // What Apply last set, so that joints that keep still are not touched (setting a transform
  // marks its whole subtree changed). Forgotten on enable: something else may have moved them.
  std::array<engine::Quat, kCharacterJointCount> applied_{};
  engine::Vec3 appliedHips_;
  bool appliedValid_ = false;
};
