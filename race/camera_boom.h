#pragma once
// The arm between the race camera's rig and the camera. The race moves the rig after the stage's
// camera settings; the boom then fits the camera to what stands around the player this frame:
// - sideways onto the player's lane, so a racer running off the track's middle stays centred;
// - tilted so the player's body stays in the middle band of the screen (a climb, a drop);
// - pulled in along the line from the player to the camera when solid scenery lies on it, so the
//   lens never ends inside a wall, a deck or a tower; it eases back out once the way is clear;
// - moving obstacles on that line (hammers, swinging beams) are not worth a jump of the camera:
//   they are shown see-through while they pass.
// The camera's own local pose stays the Shake's, so an impact still shakes it.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Camera;
struct RaycastHit;
class Material;
class MeshRenderer;
class Transform;
}  // namespace engine

class CameraBoom : public engine::Component {
 public:
  /// Nearest the camera comes to the player when scenery pulls it in (metres).
  float minDistance = 1.2f;
  /// Room kept between the lens and the scenery behind it; more than the camera's near clip.
  float clearance = 0.4f;
  /// Half the width of the bundle of rays cast towards the camera: about the near plane's size.
  float castRadius = 0.2f;
  /// Screen heights (0 bottom, 1 top) between which the player's middle is kept.
  float bandLow = 0.36f, bandHigh = 0.6f;
  /// Per-second rates: following the player's lane, tilting, and easing back out.
  float laneRate = 4.0f, tiltRate = 5.0f, releaseRate = 2.5f;
  /// Opacity of an obstacle between the camera and the player.
  static constexpr float kFadedAlpha = 0.3f;
  /// An obstacle stays see-through this long after it left the line (seconds), so one that
  /// swings across does not flicker.
  static constexpr float kFadeHold = 0.25f;

  /// Places the boom for this frame, after the rig above it has moved: `track` is the middle of
  /// the racer over its track (its root; clear of the stage's walls), `body` the middle of its
  /// body, which may run beside the track in a lane or against a wall. `dt` is the frame's time.
  void Place(engine::Camera& camera, engine::Vec3 track, engine::Vec3 body, float dt);
  /// A set shot (the finish): the camera swings from where it is now round `target` to `eye`,
  /// looking at `target`, in `seconds`, and stays there; Place keeps to it until Reset.
  void StartShot(engine::Vec3 eye, engine::Vec3 target, float seconds);
  bool InShot() const { return shot_.seconds > 0.0f; }
  /// Moves the shot on by `dt` and puts the camera where it has got to.
  void ApplyShot(float dt);
  /// Back to the rig's pose at once, no shot, every obstacle opaque (a new level).
  void Reset();
  /// Obstacles see-through now (tests and traces).
  int FadedCount() const;

  void Awake() override;
  void OnDisable() override;

 private:
  struct Faded {
    engine::Ref<engine::MeshRenderer> renderer;
    std::shared_ptr<engine::Material> original;
    std::shared_ptr<engine::Material> faded;
    float hold = 0.0f;
  };
  struct Variant {
    std::shared_ptr<engine::Material> original;
    std::shared_ptr<engine::Material> faded;
  };
  static constexpr size_t kMaxFaded = 16;
  static constexpr size_t kMaxVariants = 32;

  float Tilt(engine::Vec3 focus, engine::Vec3 eye, engine::Quat rotation, float fov) const;
  float SideRoom(engine::Vec3 track, engine::Vec3 right, float wanted) const;
  float ClearDistance(engine::Vec3 pivot, engine::Vec3 direction, float length, engine::Vec3 right,
                      engine::Vec3 up);
  static bool SeeThrough(const engine::RaycastHit& hit);
  void FadeObjectOf(engine::GameObject& hit);
  void Fade(engine::MeshRenderer& renderer);
  void AgeFades(float dt);
  const std::shared_ptr<engine::Material>& FadedVariant(const std::shared_ptr<engine::Material>& original);

  struct Shot {
    engine::Vec3 fromEye, toEye, target;
    // The starting rotation relative to looking straight at the target from the starting eye.
    engine::Quat fromOffset;
    float seconds = 0.0f, time = 0.0f;
  };

  // The pitches of the band's edges for the lens they were worked out for.
  struct Band {
    float fov = -1.0f, low = 0.0f, high = 0.0f;
    float lowPitch = 0.0f, highPitch = 0.0f;
  };

  // The pitch turn of the last tilt: the eased tilt settles and then holds its value for long
  // stretches, and the turn is a function of it alone.
  struct TiltTurn {
    bool valid = false;
    float tilt = 0.0f;
    engine::Quat turn;
  };

  Shot shot_;
  mutable Band band_;
  float lane_ = 0.0f;
  float tilt_ = 0.0f;
  TiltTurn tiltTurn_;
  float reach_ = -1.0f;  // current allowed distance from the focus; < 0 before the first frame
  std::array<Faded, kMaxFaded> faded_{};
  int fading_ = 0;  // slots of faded_ in use
  std::vector<Variant> variants_;
  std::vector<engine::MeshRenderer*> scratch_;
};
