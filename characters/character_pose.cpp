#include "characters/character_pose.h"

#include <cmath>

#include "engine/animator/animator.h"
#include "engine/time/time.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "characters/character_model.h"
#include "characters/fast_trig.h"

namespace {

constexpr int kForward = engine::AnimatorHash("Forward");
constexpr int kTurn = engine::AnimatorHash("Turn");
constexpr float kHalfDegree = engine::kDeg2Rad * 0.5f;
constexpr float kMinWeight = 1e-4f;

/// Quat::Euler (Z, then X, then Y) with the pose code's sines.
engine::Quat Euler(float xDeg, float yDeg, float zDeg) {
  float sx, cx, sy, cy, sz, cz;
  Poses::SinCos(xDeg * kHalfDegree, sx, cx);
  Poses::SinCos(yDeg * kHalfDegree, sy, cy);
  Poses::SinCos(zDeg * kHalfDegree, sz, cz);
  return {cz * cy * sx + sz * cx * sy, cz * cx * sy - sz * cy * sx, cy * cx * sz - cz * sy * sx,
          cy * cx * cz + sy * sx * sz};
}
engine::Quat Euler(engine::Vec3 deg) { return Euler(deg.x, deg.y, deg.z); }
/// Euler(x, 0, z): a limb's lift forward, then sideways.
engine::Quat EulerXZ(float xDeg, float zDeg) {
  float sx, cx, sz, cz;
  Poses::SinCos(xDeg * kHalfDegree, sx, cx);
  Poses::SinCos(zDeg * kHalfDegree, sz, cz);
  return {cz * sx, -sz * sx, cx * sz, cx * cz};
}
/// AngleAxis(yDeg, up) * AngleAxis(xDeg, right): a hinge bend about x, turned about y.
engine::Quat EulerYX(float yDeg, float xDeg) {
  float sx, cx, sy, cy;
  Poses::SinCos(xDeg * kHalfDegree, sx, cx);
  Poses::SinCos(yDeg * kHalfDegree, sy, cy);
  return {cy * sx, cx * sy, -sy * sx, cy * cx};
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

/// How far below the pelvis the foot of `leg` reaches, in metres. The pelvis' pitch adds to the
/// leg's swing and its roll to the leg's sideways lift, and the roll also lifts one hip joint and
/// lowers the other (`side`: -1 left, +1 right). The foot is taken as flat under the ankle.
float FootReach(const Poses::LimbPose& leg, engine::Vec3 hips, float side, const CharacterRig& rig) {
  const engine::Vec3 hip = rig.restPosition[static_cast<size_t>(CharacterJoint::UpperLegRight)];
  const float thigh = (leg.forward - hips.x) * engine::kDeg2Rad, shin = thigh - leg.bend * engine::kDeg2Rad;
  const float out = (leg.out + side * hips.z) * engine::kDeg2Rad;
  const float half = rig.legLength * 0.5f;
  const float hipDrop = -hip.y - side * hip.x * Poses::Sin(hips.z * engine::kDeg2Rad);
  return hipDrop + Poses::Cos(out) * half * (Poses::Cos(thigh) + Poses::Cos(shin)) + rig.footHeight;
}

}  // namespace

void CharacterPose::Awake() { Bind(); }

void CharacterPose::OnEnable() { appliedValid_ = false; }

void CharacterPose::OnCloned(const engine::CloneMap&) {
  // The copy's animator and model are its own object's, found again.
  Bind();
}

void CharacterPose::Bind() {
  animator_ = GetComponent<engine::Animator>();
  // The pose steps the animator itself, so the pose always shows this frame's step whatever the
  // order in which the two components were added.
  if (engine::Animator* a = animator_.Get()) a->SetSteppedByOwner(true);
  model_ = GetComponent<CharacterModel>();
  mapped_ = nullptr;
}

void CharacterPose::LateUpdate() {
  if (engine::Animator* a = animator_.Get()) a->Evaluate(engine::Time::DeltaTime());
  Sample(current_);
  Apply(current_);
}

void CharacterPose::MapStates(const engine::AnimatorController& controller) {
  static const engine::AnimatorController* warned = nullptr;  // one report per controller
  poseOfState_.clear();
  layerStart_.clear();
  for (const engine::AnimatorLayer& layer : controller.layers) {
    layerStart_.push_back(static_cast<int>(poseOfState_.size()));
    for (const engine::AnimatorState& state : layer.states) {
      const std::string& name = state.pose.empty() ? state.name : state.pose;
      int id = Poses::PoseLibrary::Find(name);
      if (id < 0 && warned != &controller)
        engine::Log::Warning("animator \"{}\": state \"{}\" on layer \"{}\" shows pose \"{}\", which no character has; "
                             "it shows standing",
                             controller.name, state.name, layer.name, name);
      poseOfState_.push_back(static_cast<int16_t>(id < 0 ? Poses::PoseLibrary::kStand : id));
    }
  }
  warned = &controller;
  hasForward_ = controller.FindParameter(kForward) >= 0;
  hasTurn_ = controller.FindParameter(kTurn) >= 0;
  mapped_ = &controller;
}

void CharacterPose::Sample(Poses::Pose& out) {
  out = Poses::Pose{};
  engine::Animator* a = animator_.Get();
  const engine::AnimatorController* c = a ? a->Controller() : nullptr;
  if (!c || c->layers.empty()) {
    Poses::PoseLibrary::Evaluate(Poses::PoseLibrary::kStand, 0, {}, out);
    return;
  }
  if (c != mapped_) MapStates(*c);
  Poses::PoseInputs inputs;
  if (hasForward_) inputs.forward = Finite(a->GetFloat(kForward));
  if (hasTurn_) inputs.turn = Finite(a->GetFloat(kTurn));

  Poses::Pose layerPose;
  float total = 0;
  const int layers = static_cast<int>(c->layers.size());
  for (int layer = 0; layer < layers; ++layer) {
    float w = a->GetLayerWeight(layer);
    if (!(w > kMinWeight)) continue;
    SampleLayer(layer, inputs, layerPose);
    Poses::AddScaled(out, layerPose, w);
    total += w;
  }
  if (total <= kMinWeight) {
    SampleLayer(0, inputs, out);
  } else if (total != 1.0f) {
    Poses::Pose sum = out;
    out = Poses::Pose{};
    Poses::AddScaled(out, sum, 1.0f / total);
  }
}

void CharacterPose::SampleLayer(int layer, const Poses::PoseInputs& inputs, Poses::Pose& out) const {
  const engine::Animator& a = *animator_.Get();
  engine::AnimatorStateInfo info = a.GetCurrentStateInfo(layer);
  SampleState(layer, a.CurrentStateIndex(layer), info.normalizedTime, info.loop, inputs, out);
  if (!a.IsInTransition(layer)) return;
  engine::AnimatorStateInfo next = a.GetNextStateInfo(layer);
  Poses::Pose to;
  SampleState(layer, a.NextStateIndex(layer), next.normalizedTime, next.loop, inputs, to);
  out = Poses::BlendPoses(out, to, a.TransitionProgress(layer));
}

void CharacterPose::SampleState(int layer, int state, float normalizedTime, bool loop,
                                const Poses::PoseInputs& inputs, Poses::Pose& out) const {
  int pose = Poses::PoseLibrary::kStand;
  if (layer >= 0 && layer < static_cast<int>(layerStart_.size()) && state >= 0) {
    size_t index = static_cast<size_t>(layerStart_[static_cast<size_t>(layer)] + state);
    if (index < poseOfState_.size()) pose = poseOfState_[index];
  }
  float t = Finite(normalizedTime);
  float phase = loop ? t - std::floor(t) : t;
  Poses::PoseLibrary::Evaluate(pose, phase, inputs, out);
}

void CharacterPose::Apply(const Poses::Pose& p) {
  CharacterModel* model = model_.Get();
  if (!model) return;
  const CharacterRig& rig = model->Rig();
  auto rest = [&rig](CharacterJoint j) { return rig.restPosition[static_cast<size_t>(j)]; };
  const bool known = appliedValid_;
  auto set = [this, model, known](CharacterJoint j, engine::Quat q) {
    engine::Quat& last = applied_[static_cast<size_t>(j)];
    if (known && last == q) return;
    last = q;
    if (engine::Transform* t = model->Joint(j)) t->SetLocalRotation(q);
  };
  appliedValid_ = true;

  engine::Vec3 hips = rest(CharacterJoint::Pelvis) + p.hipsOffset * rig.legLength;
  if (p.ground > 0.0f) {
    // Raise or lower the pelvis until the lower foot meets the ground.
    float left = FootReach(p.legs[Poses::kLeft], p.hips, -1, rig), right = FootReach(p.legs[Poses::kRight], p.hips, 1, rig);
    float planted = left > right ? left : right;
    hips.y += p.ground * (planted - rig.hipHeight);
  }
  if (!known || !(hips == appliedHips_)) {
    appliedHips_ = hips;
    if (engine::Transform* pelvis = model->Joint(CharacterJoint::Pelvis)) pelvis->SetLocalPosition(hips);
  }
  set(CharacterJoint::Pelvis, Euler(p.hips));
  set(CharacterJoint::Chest, Euler(p.chest));
  set(CharacterJoint::Head, Euler(p.head));

  struct Limb {
    CharacterJoint upper, lower;
    float side;  // mirrors sideways lifts and twists: -1 left, +1 right
  };
  constexpr Limb kArms[2] = {{CharacterJoint::UpperArmLeft, CharacterJoint::LowerArmLeft, -1},
                             {CharacterJoint::UpperArmRight, CharacterJoint::LowerArmRight, 1}};
  constexpr Limb kLegs[2] = {{CharacterJoint::UpperLegLeft, CharacterJoint::LowerLegLeft, -1},
                             {CharacterJoint::UpperLegRight, CharacterJoint::LowerLegRight, 1}};
  constexpr CharacterJoint kFeet[2] = {CharacterJoint::FootLeft, CharacterJoint::FootRight};
  for (int s = 0; s < 2; ++s) {
    const Poses::LimbPose& arm = p.arms[s];
    set(kArms[s].upper, EulerXZ(-arm.forward, kArms[s].side * arm.out));
    set(kArms[s].lower, EulerYX(kArms[s].side * arm.twist, -arm.bend));
    const Poses::LimbPose& leg = p.legs[s];
    set(kLegs[s].upper, EulerXZ(-leg.forward, kLegs[s].side * leg.out));
    set(kLegs[s].lower, EulerXZ(leg.bend, 0));
    // Standing feet stay flat on the ground; hanging ones point along the shin.
    set(kFeet[s], EulerXZ(p.ground * (leg.forward - leg.bend - p.hips.x), 0));
  }
}
