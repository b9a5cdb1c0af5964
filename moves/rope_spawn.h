#pragma once
// The visible rope of a rope stage: a chain of jointed physics segments hanging from a kinematic
// anchor, built before the rope's first frame from the stage's "RopeSpawn" marker. The rope
// carries its own gravity (the segments ignore the world's), its lower part swings more freely,
// and every 15 s of game time it gets a sideways push so that it sways.
//
// A racer on the rope holds its lower end: while anyone holds it, the last segment follows the
// holder's hands (the player first, else the latest to grab), so the rope runs from the anchor
// into the rider's hands. Racers run through one another, so several riders share the rope's
// one end; the rope shows in the hands of the one the camera is most likely to follow.
//
// A rope that no racer is near rests: with nobody near it gets no more pushes, and once it has
// hung still for a moment its segments' rigid bodies are switched off, so that the segments stay
// where they hang as still scenery and the physics step spends nothing on them. "Near" is a
// matter of the race alone, never of what is on screen: a racer whose path distance lies between
// kWakeDistance before the rope's stage and that stage's end, or anyone holding the rope. The
// rope wakes as it hangs when a racer comes near (its bodies and joints are built again, from
// the pose they rested in) and gets a sideways push then; a rope built with nobody near rests
// from its first step and gets its first push that way. A rope outside a built level (no stage
// of the level among its ancestors) never rests.

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class GameObject;
class Material;
class Rigidbody;
class Transform;
}  // namespace engine
class StageMarker;
class StageScript;

namespace Anims {

class RopeSpawn : public engine::Component {
 public:
  /// The marker type that makes a rope.
  static constexpr const char* kMarker = "RopeSpawn";
  /// Seconds of game time between sideways pushes.
  static constexpr float kPushInterval = 15.0f;
  /// Path distance before the rope's stage from which an approaching racer wakes the rope: some
  /// 4 to 7 s of running before the racer takes hold (the rope stretch starts 5 into the stage).
  static constexpr float kWakeDistance = 10.0f;
  /// A rope nobody is near rests once every segment has been slower than kRestSpeed (m/s) for
  /// kStillSeconds: a swing slows down at its turning points only for a moment.
  static constexpr float kRestSpeed = 0.01f;
  static constexpr float kStillSeconds = 1.0f;
  /// Solver passes over the segments' joints in each step (the world's default is 10). Five,
  /// with every anchor gap closed in full each step, look the same as ten (the hanging end 4 cm
  /// lower on 8.4 m, the sway as wide) at three quarters of the cost.
  static constexpr int kJointPasses = 5;

  // Authored (the marker: `startPosition`, `ropeFinishPosition` as child names, `segmentScale`).
  engine::Ref<engine::GameObject> startPosition;
  engine::Ref<engine::GameObject> ropeFinishPosition;
  /// The segment template's local scale y: segments are 2 × this long and lie that far apart.
  float segmentScale = 0.25f;
  float segmentRadius = 0.05f;
  float segmentMass = 1.0f;
  /// Drag of a segment before SetRopeDrags lowers it on the lower part.
  float segmentDrag = 1.0f;
  /// An object shown only until the rope is built (the stage's still preview of the rope).
  engine::Ref<engine::GameObject> preview;

  // Runtime.
  /// Half the anchor-to-end distance; set by Spawn.
  float ropeDistance = 0.0f;
  /// The live segments, anchor first.
  std::vector<engine::Ref<engine::Rigidbody>> rigids;
  /// Game time of the last sideways push.
  float forceTime = 0.0f;

  /// Puts a RopeSpawn next to every "RopeSpawn" marker below `root` that has none yet (stage
  /// templates, so that every placed copy builds its own rope). A marker whose anchor or end is
  /// missing, or whose segment scale is not above 0, is reported naming the stage and skipped.
  static void AttachAll(engine::GameObject& root);

  /// Rebuilds the rope hanging straight down from the anchor.
  void Spawn();
  /// Pushes the last segment sideways (world right × ropeDistance × 12).
  void AddForceToRope();
  /// Lowers the drag of the lower segments by 0.025 × index.
  void SetRopeDrags();
  /// First index whose drag SetRopeDrags lowers, for `count` segments.
  static int FirstFreeSegment(int count);

  /// `hands` holds the rope's lower end until Release; `player` holders win over the others.
  void Hold(const engine::Transform& hands, bool player);
  void Release(const engine::Transform& hands);
  /// The transform whose position the rope's end follows now, or null.
  const engine::Transform* Holder() const;
  /// At rest: its bodies off, no forces, until a racer comes near.
  bool Resting() const { return _resting; }

  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  /// A placed copy of a stage builds its rope from its own anchor and end, not the template's.
  void OnCloned(const engine::CloneMap& map) override;

 private:
  struct Grip {
    const engine::Transform* hands;
    bool player;
  };
  /// Where a stage of the level begins along the level's path.
  struct StageStart {
    const StageScript* stage;
    float distance;
  };
  void DestroySegments();
  engine::Rigidbody& BuildSegment(int index, engine::Vec3 position, engine::Rigidbody* above);
  /// Finds the rope's stage among the level's and where the stages begin, once.
  void FindPlace();
  /// Someone holds the rope or a racer is within its reach along the path.
  bool Wanted();
  /// Every moving segment is slower than kRestSpeed.
  bool Slow() const;
  void Rest();
  void Wake();

  std::vector<Grip> _holders;
  std::shared_ptr<engine::Material> _material;
  // The level's stages up to the rope's, and the rope's stage's span along the path.
  std::vector<StageStart> _stages;
  float _stageStart = 0.0f, _stageEnd = 0.0f;
  bool _placeKnown = false, _inLevel = false;
  bool _resting = false;
  float _stillFor = 0.0f;  // seconds every segment has been slower than kRestSpeed
  bool _freshPush = false;  // a push given since the last physics step, still to act
};

}  // namespace Anims
