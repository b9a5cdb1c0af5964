#include "levels/hammer_swing.h"

#include <cmath>
#include <vector>

#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "levels/stage_marker.h"

namespace {
constexpr std::string_view kHammerSwingMarker = "HammerSwing";
constexpr float kTwoPi = 6.28318530718f;
}  // namespace

void HammerSwing::AttachAll(engine::GameObject& stageRoot) {
  std::vector<StageMarker*> markers;
  stageRoot.GetComponentsInChildren<StageMarker>(markers, true);
  for (StageMarker* marker : markers) {
    if (marker->type != kHammerSwingMarker) continue;
    engine::GameObject& object = marker->Owner();
    if (object.GetComponent<HammerSwing>()) continue;
    if (!object.GetComponent<engine::Rigidbody>()) {
      auto& body = object.AddComponent<engine::Rigidbody>();
      body.SetKinematic(true);
      body.SetUseGravity(false);
    }
    auto& swing = object.AddComponent<HammerSwing>();
    swing.angle = marker->Number("angle");
    swing.period = marker->Number("period");
    swing.phase = marker->Number("phase");
  }
}

float HammerSwing::AngleAt(float time) const {
  if (!(period > 0.0f)) return 0.0f;
  return angle * std::sin(kTwoPi * (time / period + phase));
}

void HammerSwing::Awake() {
  _rest = GetTransform().LocalRotation();
  _body = GetComponent<engine::Rigidbody>();
}

void HammerSwing::FixedUpdate() {
  // Every swing of a level reads the same clock, so hammers authored with opposite phases stay
  // opposite. The fixed time is already the end of the step about to run.
  engine::Quat local = _rest * engine::Quat::AngleAxis(AngleAt(engine::Time::FixedTime()), engine::Vec3::Forward());
  engine::Rigidbody* body = _body.Get();
  if (!body || !body->Slot()) {
    GetTransform().SetLocalRotation(local);  // no physics: the look alone
    return;
  }
  const engine::Transform* parent = GetTransform().Parent();
  body->MoveRotation(parent ? parent->Rotation() * local : local);
}
