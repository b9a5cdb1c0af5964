/*
 * Runs one stage: measures its track, places it in the world, moves racers along it and puts
 * collapsed roads back. Awake measures the spline's points and gathers the tagged markers; Start
 * then listens to the falling roads. SetPositionAndRotation turns and shifts the track and hands
 * back its far end, so another stage can be joined on. EvaluateMovementVector then advances a
 * racer's distance by one frame and turns that distance into a displacement, using the point
 * distances to pick the movement entry. Those distances and the cached length belong to the
 * current track, and SetTrack renews both.
 */
#include "levels/stage_script.h"

#include "core/race_settings.h"

#include <algorithm>
#include <bit>

#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "levels/physics_simulation.h"
#include "levels/zipline_data.h"
#include "levels/stage_tags.h"
#include "util/basic_coroutine_handler.h"

using engine::Quat;
using engine::Vec3;

namespace {
// Projections of track points and racers use three subdivisions over the whole track.
constexpr int kProjectionSubdivisions = 3;
// The look-ahead point a running racer turns towards lies this many frames of travel ahead.
constexpr float kLookAheadFrames = 40.0f;
// A racer short of a fallen road part's far half (its local z + this) goes down with it.
constexpr float kRoadPartReach = 0.5f;
// Time units from the last part's fall until a road nobody fell from is put back: its drop of one
// unit, then a second standing empty.
constexpr float kRoadRestoreDelay = 2.0f;

// Walks depth first and appends, so a tagged parent comes before its tagged descendants. The root
// itself is not tested, and `out` is not cleared here.
void CollectTagged(engine::Transform& root, std::string_view tag, std::vector<engine::Ref<engine::GameObject>>& out) {
  for (engine::Transform* child : root.Children()) {
    if (child->Owner().CompareTag(tag)) out.emplace_back(child->Owner());
    CollectTagged(*child, tag, out);
  }
}

// Turns an object's local position by `turn` and adds `degrees` about the vertical axis to its
// local rotation.
void TurnLocal(engine::GameObject& object, const Quat& turn, float degrees) {
  engine::Transform& t = object.GetTransform();
  t.SetLocalPosition(turn * t.LocalPosition());
  // Multiplying from the left turns about the parent's vertical axis, so an object that is already
  // tilted keeps its tilt relative to the turned stage.
  t.SetLocalRotation(Quat::AngleAxis(degrees, Vec3::Up()) * t.LocalRotation());
}
}  // namespace

void StageScript::Awake() {
  MeasurePointDistances();
  // A stage with a camera object keeps its own cameraData and only has the object switched off;
  // without one, the default data replaces it.
  if (engine::GameObject* camera = stageCamera.Get()) {
    camera->SetActive(false);
    stageCamera.Reset();
  } else {
    cameraData = CameraData::Defaults();
  }
  FindCheckPoints();
}

void StageScript::Start() { WatchFallingRoads(); }

void StageScript::WatchFallingRoads() {
  _fallingRoadSubs.items.clear();
  engine::GameObject* meshes = meshParent.Get();
  if (!meshes) return;
  std::vector<StageFallingRoad*> roads;
  meshes->GetComponentsInChildren<StageFallingRoad>(roads, true);
  for (StageFallingRoad* road : roads) {
    // The handler keeps a Ref and looks the road up at each call, so a road that is gone by then
    // is ignored.
    engine::Ref<StageFallingRoad> ref(road);
    _fallingRoadSubs.items.push_back(road->onStageFallen.Subscribe([this, ref](engine::GameObject& part, StageRacer* racer) {
      if (StageFallingRoad* r = ref.Get()) OnRoadPartFallen(*r, part, racer);
    }));
  }
}

void StageScript::OnRoadPartFallen(StageFallingRoad& road, engine::GameObject& part, StageRacer* racer) {
  engine::Ref<StageFallingRoad> ref(road);
  auto reset = [ref] {
    if (StageFallingRoad* r = ref.Get()) r->ResetRoad();
  };
  // The part's local z is read as a distance along the stage. For a part at z 6, a racer at 6.4
  // goes down with it, while one at 6.5 has got across.
  float partZ = part.GetTransform().LocalPosition().z;
  if (racer && racer->IsOnStage(this) && racer->CurrentDistanceInStage() < partZ + kRoadPartReach) {
    racer->FallFromStage(part.Name());
    // Waiting for the respawn delay leaves the gap open while the racer is down and has the road
    // whole again by the time it returns.
    ToolScripts::Timed::AfterSeconds(this, racer->RespawnDelay(), reset, "StageScript");
    return;
  }
  // The racer got across: the road comes back once its last part is down, so that the racers
  // behind find a road to collapse under them rather than the air.
  engine::Transform* roadRoot = part.GetTransform().Parent();
  // The last part is the last child in the hierarchy, so the order of the parts under the road
  // root decides when the restore is scheduled.
  bool lastPart = roadRoot && roadRoot->Children().back() == &part.GetTransform();
  // The delay shrinks as the game speeds up: at a multiplier of 2 the road is back after 1 second
  // instead of 2.
  if (lastPart) ToolScripts::Timed::AfterSeconds(this, kRoadRestoreDelay / RaceSettings::GlobalSpeedMultiplier, reset, "StageScript");
}

// Points the copied references at the clone's own objects instead of the source stage's. A new Ref
// field to something inside the stage needs a line here too.
void StageScript::OnCloned(const engine::CloneMap& map) {
  meshParent = map.Map(meshParent);
  stageCamera = map.Map(stageCamera);
  obstacle = map.Map(obstacle);
  _obstacleAnimScript = map.Map(_obstacleAnimScript);
  simulationData = map.Map(simulationData);
  ziplineData = map.Map(ziplineData);
  for (auto& finder : positionFinders) finder = map.Map(finder);
  for (auto& point : _transparencyCheckPoints) point = map.Map(point);
  for (auto& point : _aiDecisionPoints) point = map.Map(point);
}

void StageScript::SetTrack(engine::Spline track) {
  _spline = std::move(track);
  // Zero marks the length as not measured, so the next StageLength call takes it from the new
  // track.
  _stageLength = 0.0f;
  MeasurePointDistances();
}

void StageScript::MeasurePointDistances() {
  _splinePointsDistance.clear();
  _splinePointsDistance.reserve(static_cast<size_t>(_spline.PointCount()));
  for (const engine::SplinePoint& p : _spline.GetPoints()) {
    // Each control point is projected back onto the curve and its percent turned into a length, so
    // entry i is the distance of point i. GetPointArea returns these indices as point indices, so
    // no point may be left out.
    double percent = _spline.Project(p.position, kProjectionSubdivisions, 0.0, 1.0);
    _splinePointsDistance.push_back(_spline.CalculateLength(0.0, percent));
  }
}

void StageScript::FindCheckPoints() {
  _obstacleAnimScript = GetComponentInChildren<ObstacleAnimation>(true);
  // CollectTagged only appends, so both lists are emptied first to keep a repeated search from
  // doubling the markers.
  _transparencyCheckPoints.clear();
  _aiDecisionPoints.clear();
  CollectTagged(GetTransform(), Tags::ObstacleTransparencyPoint, _transparencyCheckPoints);
  CollectTagged(GetTransform(), Tags::AiDecisionPoint, _aiDecisionPoints);
}

float StageScript::StageLength() {
  // Measured on first use and then kept. A track of zero length looks unmeasured and is measured
  // again at each call.
  if (engine::Approximately(_stageLength, 0.0f)) _stageLength = _spline.CalculateLength(0.0, 1.0);
  return _stageLength;
}

PhysicsSimulation* StageScript::GetSimulationData() const { return simulationData.Get(); }

// Takes the entry position and heading and overwrites them with the exit's. With heading (1, 0, 0)
// and position (5, 0, 0), a track point at (0, 0, 10) lands at (15, 0, 0). Points, markers and
// movementDirection are replaced by their turned values, so a second call would turn them again.
void StageScript::SetPositionAndRotation(Vec3& currentPosition, Vec3& currentDirection) {
  float degrees = engine::SignedAngle(Vec3::Forward(), currentDirection, Vec3::Up());
  Rotation = Quat::AngleAxis(degrees, Vec3::Up());
  const Quat& turn = Rotation;

  std::vector<engine::SplinePoint> placed;
  placed.reserve(static_cast<size_t>(_spline.PointCount()));
  for (const engine::SplinePoint& p : _spline.GetPoints()) placed.emplace_back(turn * p.position + currentPosition);

  // The root is only moved, not rotated. That is why the obstacle, the markers and the mesh parent
  // below are each turned on their own.
  GetTransform().SetPosition(currentPosition);
  if (engine::GameObject* o = obstacle.Get()) {
    o->GetTransform().SetLocalPosition(turn * o->GetTransform().LocalPosition());
    // The obstacle's local rotation is replaced by the turn, whereas TurnLocal adds the turn to
    // what a marker already had.
    o->GetTransform().SetLocalRotation(Quat::AngleAxis(degrees, Vec3::Up()));
  }
  TurnChildMarkers(turn, degrees);
  if (useCustomMesh || createSeparateMeshes)
    if (engine::GameObject* m = meshParent.Get()) m->GetTransform().SetLocalRotation(Quat::AngleAxis(degrees, Vec3::Up()));

  size_t n = placed.size();
  // With a single point only the position is handed on, and with none both arguments stay as they
  // came.
  if (n >= 1) currentPosition = placed[n - 1].position;
  if (n >= 2) currentDirection = (placed[n - 1].position - placed[n - 2].position).Normalized();
  // Turning and shifting the whole track changes no length, so the measured point distances and
  // the cached stage length stay valid.
  _spline.SetPoints(placed);
  movementDirection = turn * movementDirection;
}

// Works on the lists FindCheckPoints filled, so that must have run before the stage is placed;
// otherwise the markers keep their old heading.
void StageScript::TurnChildMarkers(const Quat& turn, float degrees) {
  for (auto& point : _aiDecisionPoints)
    if (engine::GameObject* o = point.Get()) TurnLocal(*o, turn, degrees);
  for (auto& point : _transparencyCheckPoints)
    if (engine::GameObject* o = point.Get()) TurnLocal(*o, turn, degrees);
  if (StageMarker* particle = FindLevelEndParticle(Owner()))
    if (engine::GameObject* o = particle->target.Get()) TurnLocal(*o, turn, degrees);
}

float StageScript::GetCurrentAnimTime() const {
  const ObstacleAnimation* animation = _obstacleAnimScript.Get();
  // -2 is the answer for a stage without an obstacle animation or with one that has no tracks.
  if (!animation || animation->TrackCount() == 0) return -2.0f;
  return animation->GetCurrentAnimTime(0);
}

float StageScript::GetMinYPosition() const {
  // Starting from 0 means the result is never above 0: heights 3 and -2 give -2, heights 3 and 5
  // give 0.
  float y = 0.0f;
  for (const engine::SplinePoint& p : _spline.GetPoints()) y = std::min(y, p.position.y);
  return y;
}

void StageScript::SetSplineYPositionOffset(float value) {
  std::vector<engine::SplinePoint> points = _spline.GetPoints();
  // The offset is added to the present heights, so repeated calls add up. Only the spline moves;
  // the stage's objects stay where they are.
  for (engine::SplinePoint& p : points) p.position.y += value;
  _spline.SetPoints(points);
}

float StageScript::CalculateSpeedForActor(const StageRacer& actor) const {
  // The factors multiply, so any one of them at 0 holds the racer still. Speed 5, multiplier 1,
  // speed factor 1.2 and forward 1 give 6 units per second.
  return actor.ActorSpeed() * RaceSettings::GlobalSpeedMultiplier *
         GetAnimationDataForDistance(actor.CurrentDistanceInStage()).speedFactor * actor.AnimForward();
}

MovementData StageScript::EvaluateMovementVector(StageRacer& actor) {
  float dt = engine::Time::DeltaTime();
  // The speed comes from the area where the step starts, while the move type below comes from the
  // area where it ends.
  float v = CalculateSpeedForActor(actor);
  float length = StageLength();
  float d0 = actor.CurrentDistanceInStage();
  float d1 = engine::Clamp(d0 + dt * v, 0.0f, length);
  actor.SetCurrentDistanceInStage(d1);

  MovementData data;
  data.MoveType = GetAnimationDataForDistance(d1).moveType;
  if (autoGenerateDirection) {
    // The start must be read before the memo is overwritten with this step's end a few lines down.
    Vec3 from = StepStart(actor, d0);
    Vec3 to, toDirection;
    _spline.EvaluatePositionAndDirection(_spline.Travel(0.0, d1), to, toDirection);
    actor.trackMemo_ = {_spline.Version(), d1, to};
    if (actor.IsRunAnimationReady()) {
      // At 5 units per second and a 0.02 s frame the point lies 4 units ahead; near the end it
      // stops at the track's last point.
      float ahead = engine::Clamp(d1 + dt * v * kLookAheadFrames, 0.0f, length);
      actor.SetTurn(PositionForDistance(ahead));
    }
    data.MoveDistance = to - from;
    if (_spline.Type() == engine::SplineType::Linear && _spline.PointCount() >= 2) {
      // GetPointArea returns at most the second-last point's index, so point i + 1 exists.
      int i = GetPointArea(d1);
      data.MoveDirection = (_spline.GetPoint(i + 1).position - _spline.GetPoint(i).position).Normalized();
    } else {
      data.MoveDirection = toDirection;
    }
  } else {
    Vec3 u = movementDirection.Normalized();
    // Without a generated direction the stage is a straight line along movementDirection, and the
    // spline only supplies the length.
    data.MoveDistance = u * d1 - u * d0;
    data.MoveDirection = movementDirection;
  }
  // Exact: the clamp above puts a racer at the end of the track on exactly the track length.
  if (length - d1 < engine::kEpsilon) {
    // The part of the step left after the end: the travel the clamp cut off, at this speed.
    float pastEnd = v > 0.0f ? engine::Clamp((d0 + dt * v - length) / v, 0.0f, dt) : 0.0f;
    // With length 10, start 9.9, speed 5 and a 0.04 s frame, the step overshoots by 0.1, which is
    // 0.02 s. The result is already filled in, so whatever the racer changes in this call does not
    // alter the step returned.
    actor.StageCompleted(pastEnd);
    if (actor.IsPlayer()) StageTransparencyPoint::MakeAllObstaclesVisible();
  }
  return data;
}

Vec3 StageScript::ReCalculateCurrentPosition(StageRacer* actor) {
  if (!actor) return Vec3::Zero();
  // The racer's world position is projected onto the spline, so the stage must already be placed.
  double percent = _spline.Project(actor->WorldPosition(), kProjectionSubdivisions, 0.0, 1.0);
  float distance = _spline.CalculateLength(0.0, percent);
  actor->SetCurrentDistanceInStage(distance);
  return GetSplineResultForDistance(distance).position;
}

void StageScript::MakeObstaclesVisible() {
  for (auto& point : _transparencyCheckPoints)
    if (engine::GameObject* o = point.Get())
      if (auto* swap = o->GetComponent<StageTransparencyPoint>()) swap->MakeObstacleTransparent(false);
}

MovementAnimationData StageScript::GetAnimationDataForDistance(float distance) const {
  int area = GetPointArea(distance);
  // The first entry containing the area wins where ranges overlap. An area no entry covers gets a
  // default entry whose range is stretched to include it.
  for (const MovementAnimationData& entry : animationTypeData)
    if (entry.Contains(area)) return entry;
  MovementAnimationData fallback;
  fallback.animationRange = {0, area + 1};
  return fallback;
}

int StageScript::GetPointArea(float distance) const {
  // A distance exactly on a point belongs to the segment before it. With points at 0, 10 and 25,
  // distance 10 gives 0 and 10.5 gives 1; beyond 25, or with fewer than two points, the answer is
  // 0.
  for (size_t i = 0; i + 1 < _splinePointsDistance.size(); ++i)
    if (distance <= _splinePointsDistance[i + 1]) return static_cast<int>(i);
  return 0;
}

engine::SplineSample StageScript::GetSplineResultForDistance(float distance) const {
  return _spline.Evaluate(_spline.Travel(0.0, distance));
}

// Keys compare by bits, so only the very same distance on the very same track reads the memo:
// the answer is the one the track would give.
Vec3 StageScript::StepStart(const StageRacer& actor, float distance) const {
  const StageRacer::TrackMemo& m = actor.trackMemo_;
  if (m.trackVersion == _spline.Version() &&
      std::bit_cast<uint32_t>(m.distance) == std::bit_cast<uint32_t>(distance))
    return m.position;
  return PositionForDistance(distance);
}

Vec3 StageScript::PositionForDistance(float distance) const {
  return _spline.EvaluatePosition(_spline.Travel(0.0, distance));
}
