#pragma once
// Switches a character between its animated pose and a ragdoll. The ragdoll's bodies are the
// Rigidbody objects under the pelvis (the pelvis included), joined by joints set up beforehand
// (see humanoid_ragdoll.h). While animated, the bodies are kinematic and their colliders are
// off: the bones follow whatever poses them and take no part in contacts. Enabled, the bodies are
// dynamic and the colliders on, so the character falls under physics.
//
//   ragdoll.EnableRagdoll(hitDirection * 8.0f);  // pelvis velocity change, mass ignored
//   ...
//   ragdoll.DisableRagdoll();                    // every bone back to its recorded pose

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class Rigidbody;
class Collider;

class Ragdoll : public Component {
 public:
  Ragdoll() = default;
  Ragdoll(const Ragdoll&) = default;

  /// Takes the bodies and colliders under `pelvis` (inactive ones too), records each bone's
  /// current local pose as the pose to return to, and puts them in the animated state. Null
  /// detaches the ragdoll from its bodies.
  void SetPelvis(Rigidbody* pelvis);
  Rigidbody* Pelvis() const;
  int BodyCount() const { return static_cast<int>(bones_.size()); }
  /// Bodies in hierarchy order, the pelvis first; null once destroyed.
  Rigidbody* Body(int index) const;

  bool IsRagdollActive() const { return active_; }
  /// Bodies dynamic and colliders on, at rest; then the pelvis' velocity changes by
  /// `pelvisVelocityChange`. While already active, only the velocity change is applied.
  void EnableRagdoll(Vec3 pelvisVelocityChange = Vec3::Zero());
  /// Bodies stopped and kinematic, colliders off, every bone back at its recorded local pose.
  void DisableRagdoll();
  /// Makes the bones' current local poses the ones DisableRagdoll returns to.
  void RecordPose();

  void OnCloned(const CloneMap& map) override;

 private:
  struct Bone {
    Ref<Rigidbody> body;
    Vec3 localPosition;
    Quat localRotation;
  };
  void SetAnimated();

  Ref<Rigidbody> pelvis_;
  std::vector<Bone> bones_;
  std::vector<Ref<Collider>> colliders_;
  bool active_ = false;
};

}  // namespace engine
