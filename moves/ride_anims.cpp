// The ramp and zipline rides.

#include "characters/animator_vocabulary.h"
#include "engine/time/time.h"
#include "levels/physics_simulation.h"
#include "levels/stage_script.h"
#include "levels/zipline_data.h"
#include "moves/ramp_anim.h"
#include "moves/zipline_anim.h"

namespace Anims {

namespace AV = AnimatorVocabulary;

namespace {
// Share of the hands-to-cable gap closed per second while gliding (the jump leaves them close).
constexpr float kCableGripRate = 12.0f;
}  // namespace

// ---- Ramp.

void RampAnim::StartAnim() {
  isReady = false;
  rootMotion = false;
  StartRoutine(ChangeAnim());
  _start = StartRoutine(WaitStart());
  Report(MoveEvent::Started);
}

engine::Routine RampAnim::WaitStart() {
  co_await engine::Seconds(startDuration);
  isReady = true;
  StartRoutine(MoveOnPath());
}

engine::Routine RampAnim::MoveOnPath() {
  MoveHost* host = Control();
  if (host) host->SetInnerState(false);
  StageScript* stage = host ? host->MoveStage() : nullptr;
  engine::Ref<PhysicsSimulation> sim = stage ? stage->GetSimulationData() : nullptr;
  size_t count = sim ? sim->GetRampData().movePoints.size() : 0;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) co_await engine::EndOfFrame();
    PhysicsSimulation* s = sim.Get();
    if (!s || i >= s->GetRampData().movePoints.size()) break;  // the stage went away mid-ride
    const PointData& point = s->GetRampData().movePoints[i];
    TargetTransform().SetPosition(s->GetTransform().TransformPoint(point.point));
    AnimationUpdate(point);
  }
  SetBool(AV::OnRamp, false);
  SetBool(AV::IsFalling, false);
  StartRoutine(WaitFinish());
  if (MoveHost* h = Control()) h->SetInnerState(true);
}

void RampAnim::AnimationUpdate(const PointData& pointData) {
  switch (pointData.state) {
    case PointState::onRamp: SetBool(AV::OnRamp, true); break;
    case PointState::onAir: SetBool(AV::IsFalling, true); break;
    case PointState::finished:
      SetBool(AV::OnRamp, false);
      rootMotion = true;
      break;
    case PointState::onGround: break;
  }
}

engine::Routine RampAnim::WaitFinish() {
  rootMotion = true;
  co_await engine::Seconds(endDuration);
  rootMotion = false;
  SnapToPath();
  Report(MoveEvent::Ended);
}

void RampAnim::EndAnim(bool /*resetFoward*/) {
  StopRoutine(_start);
  isReady = false;
  AnimationBase::Stop();
  SetTrigger(AV::Finish);
}

// ---- Zipline.

float ZiplineAnim::GlideSeconds(const ZiplineData& zipline) {
  float v = zipline.GetZiplineSpeed();
  if (!(v > 0.0f)) return 0.0f;
  return zipline.GetZiplineDirection().Magnitude() / v;
}

void ZiplineAnim::StartAnim() {
  isReady = false;
  rootMotion = true;
  SetBool(AV::OnZipline, true);
  StartRoutine(ChangeAnim());
  _start = StartRoutine(WaitStart());
  Report(MoveEvent::Started);
}

engine::Routine ZiplineAnim::WaitStart() {
  co_await engine::Seconds(startDuration);
  isReady = true;
  StartRoutine(MoveOnPath());
}

engine::Routine ZiplineAnim::MoveOnPath() {
  rootMotion = false;
  MoveHost* host = Control();
  if (host) host->SetInnerState(false);
  StageScript* stage = host ? host->MoveStage() : nullptr;
  engine::Ref<ZiplineData> zipline = stage ? stage->GetZiplineData() : nullptr;
  float t = zipline ? GlideSeconds(*zipline) : 0.0f;
  if (t > 0.0f) {
    engine::Vec3 d = zipline->GetZiplineDirection();
    engine::Vec3 step = d.Normalized() * zipline->GetZiplineSpeed();
    engine::Vec3 from = zipline->startPosition ? zipline->startPosition->GetTransform().Position() : engine::Vec3{};
    while (true) {
      float dt = engine::Time::DeltaTime();
      engine::Transform& root = TargetTransform();
      root.SetPosition(root.Position() + step * dt);
      KeepHandsOnCable(from, d, dt);
      t -= dt;
      if (t <= 0.0f) break;
      co_await engine::EndOfFrame();
    }
  }
  SetBool(AV::OnZipline, false);
  if (MoveHost* h = Control()) h->SetInnerState(true);
  StartRoutine(WaitFinish());
}

void ZiplineAnim::KeepHandsOnCable(engine::Vec3 from, engine::Vec3 direction, float dt) {
  engine::Vec3 hands;
  if (!HandsPosition(hands)) return;
  // The point of the cable level with the hands' place along it; height and the sideways offset
  // are corrected (the pose holds the hands above one shoulder), never the place along the line,
  // so the glide keeps its own pace.
  float along = engine::Dot(hands - from, direction) / direction.SqrMagnitude();
  engine::Vec3 onCable = from + direction * engine::Clamp01(along);
  engine::Vec3 gap = onCable - hands;
  engine::Vec3 side = engine::Cross(engine::Vec3::Up(), direction);
  engine::Vec3 correction{0, gap.y, 0};
  if (side.SqrMagnitude() > 1e-6f) {
    side = side.Normalized();
    correction += side * engine::Dot(gap, side);
  }
  engine::Transform& root = TargetTransform();
  root.SetPosition(root.Position() + correction * engine::Clamp01(kCableGripRate * dt));
}

engine::Routine ZiplineAnim::WaitFinish() {
  rootMotion = true;
  co_await engine::Seconds(endDuration);
  rootMotion = false;
  SnapToPath();
  Report(MoveEvent::Ended);
}

void ZiplineAnim::EndAnim(bool /*resetFoward*/) {
  if (!isReady) {
    // Left during the jump onto the line: no glide follows, so nothing else would end the jump's
    // root motion or the line's pose.
    rootMotion = false;
    SetBool(AV::OnZipline, false);
  }
  StopRoutine(_start);
  isReady = false;
  AnimationBase::Stop();
  SetTrigger(AV::Finish);
}

}  // namespace Anims
