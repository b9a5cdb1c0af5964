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

// The angles a pose turns into joint rotations, gathered so that one batch of sines and cosines
// serves the whole rig. Rotations take half angles in radians, the foot reach full ones.
enum Slot : int {
  kHips = 0,     // x, y, z: pelvis, then chest and head, Euler angles (Z, then X, then Y)
  kChest = 3,
  kHead = 6,
  kSide = 9,     // per side (left, then right), kSideSlots each:
  kUpperArmX = 0, kUpperArmZ, kLowerArmY, kLowerArmX, kUpperLegX, kUpperLegZ, kLowerLegX, kFootX,
  kSideSlots,
  kReach = kSide + 2 * kSideSlots,  // the foot reach: the pelvis' roll, then per side:
  kReachThigh = 0, kReachShin, kReachOut,
  kReachSlots,
  kSlotCount = kReach + 1 + 2 * kReachSlots,
};
constexpr int kBatch = 32;  // kSlotCount rounded up to whole vector lanes
static_assert(kSlotCount <= kBatch);

struct Trig {
  float s[kBatch], c[kBatch];
};

/// Quat::Euler (Z, then X, then Y) from the sines and cosines of the three half angles.
engine::Quat Euler(const Trig& t, int at) {
  const float sx = t.s[at], cx = t.c[at], sy = t.s[at + 1], cy = t.c[at + 1], sz = t.s[at + 2], cz = t.c[at + 2];
  return {cz * cy * sx + sz * cx * sy, cz * cx * sy - sz * cy * sx, cy * cx * sz - cz * sy * sx,
          cy * cx * cz + sy * sx * sz};
}
/// Euler(x, 0, z): a limb's lift forward, then sideways.
engine::Quat EulerXZ(const Trig& t, int x, int z) {
  const float sx = t.s[x], cx = t.c[x], sz = t.s[z], cz = t.c[z];
  return {cz * sx, -sz * sx, cx * sz, cx * cz};
}
/// Euler(x, 0, 0), with sin 0 and cos 0 written out (the signs of the zero parts included).
engine::Quat EulerX(const Trig& t, int x) {
  const float sx = t.s[x], cx = t.c[x];
  return {sx, -0.0f * sx, cx * 0.0f, cx};
}
/// AngleAxis(yDeg, up) * AngleAxis(xDeg, right): a hinge bend about x, turned about y.
engine::Quat EulerYX(const Trig& t, int y, int x) {
  const float sx = t.s[x], cx = t.c[x], sy = t.s[y], cy = t.c[y];
  return {cy * sx, cx * sy, -sy * sx, cy * cx};
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

/// How far below the pelvis the foot of one leg reaches, in metres, from the batch's reach slots
/// (`leg`: that leg's first). The pelvis' pitch adds to the leg's swing and its roll to the leg's
/// sideways lift, and the roll also lifts one hip joint and lowers the other (`side`: -1 left,
/// +1 right). The foot is taken as flat under the ankle.
float FootReach(const Trig& t, int leg, float side, const CharacterRig& rig) {
  const engine::Vec3 hip = rig.restPosition[static_cast<size_t>(CharacterJoint::UpperLegRight)];
  const float half = rig.legLength * 0.5f;
  const float hipDrop = -hip.y - side * hip.x * t.s[kReach];
  return hipDrop + t.c[leg + kReachOut] * half * (t.c[leg + kReachThigh] + t.c[leg + kReachShin]) + rig.footHeight;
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
  jointsOf_ = nullptr;
}

void CharacterPose::LateUpdate() {
  engine::Animator* a = animator_.Get();
  if (a) a->Evaluate(engine::Time::DeltaTime());
  SampleFrom(a, current_);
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
      poseOfState_.push_back({static_cast<int16_t>(id < 0 ? Poses::PoseLibrary::kStand : id), state.loop});
    }
  }
  warned = &controller;
  auto floatAt = [&controller](int index) {
    return index >= 0 && controller.parameters[static_cast<size_t>(index)].type == engine::AnimatorParameterType::Float
               ? index
               : -1;
  };
  const int forward = controller.FindParameter(kForward), turn = controller.FindParameter(kTurn);
  hasForward_ = forward >= 0;
  hasTurn_ = turn >= 0;
  forwardAt_ = floatAt(forward);
  turnAt_ = floatAt(turn);
  mapped_ = &controller;
}

void CharacterPose::Sample(Poses::Pose& out) { SampleFrom(animator_.Get(), out); }

void CharacterPose::SampleFrom(const engine::Animator* a, Poses::Pose& out) {
  out = Poses::Pose{};
  const engine::AnimatorController* c = a ? a->Controller() : nullptr;
  if (!c || c->layers.empty()) {
    Poses::PoseLibrary::Evaluate(Poses::PoseLibrary::kStand, 0, {}, out);
    return;
  }
  if (c != mapped_) MapStates(*c);
  Poses::PoseInputs inputs;
  if (hasForward_) inputs.forward = Finite(forwardAt_ >= 0 ? a->ParameterValue(forwardAt_) : a->GetFloat(kForward));
  if (hasTurn_) inputs.turn = Finite(turnAt_ >= 0 ? a->ParameterValue(turnAt_) : a->GetFloat(kTurn));

  Poses::Pose layerPose;
  float total = 0;
  const int layers = static_cast<int>(c->layers.size());
  for (int layer = 0; layer < layers; ++layer) {
    float w = a->GetLayerWeight(layer);
    if (!(w > kMinWeight)) continue;
    SampleLayer(*a, layer, inputs, layerPose);
    Poses::AddScaled(out, layerPose, w);
    total += w;
  }
  if (total <= kMinWeight) {
    SampleLayer(*a, 0, inputs, out);
  } else if (total != 1.0f) {
    Poses::Pose sum = out;
    out = Poses::Pose{};
    Poses::AddScaled(out, sum, 1.0f / total);
  }
}

void CharacterPose::SampleLayer(const engine::Animator& a, int layer, const Poses::PoseInputs& inputs,
                                Poses::Pose& out) const {
  const engine::Animator::LayerPlayback playing = a.Playback(layer);
  SampleState(layer, playing.state, playing.time, inputs, out);
  if (playing.next < 0) return;
  Poses::Pose to;
  SampleState(layer, playing.next, playing.nextTime, inputs, to);
  out = Poses::BlendPoses(out, to, playing.progress);
}

void CharacterPose::SampleState(int layer, int state, float normalizedTime, const Poses::PoseInputs& inputs,
                                Poses::Pose& out) const {
  StatePose shown{Poses::PoseLibrary::kStand, false};
  if (layer >= 0 && layer < static_cast<int>(layerStart_.size()) && state >= 0) {
    size_t index = static_cast<size_t>(layerStart_[static_cast<size_t>(layer)] + state);
    if (index < poseOfState_.size()) shown = poseOfState_[index];
  }
  float t = Finite(normalizedTime);
  float phase = shown.loop ? t - std::floor(t) : t;
  Poses::PoseLibrary::Evaluate(shown.pose, phase, inputs, out);
}

void CharacterPose::Apply(const Poses::Pose& p) {
  CharacterModel* model = model_.Get();
  if (!model) return;
  if (jointsOf_ != model) {
    for (int j = 0; j < kCharacterJointCount; ++j) joints_[static_cast<size_t>(j)] = model->Joint(static_cast<CharacterJoint>(j));
    jointsOf_ = model;
    appliedValid_ = false;
  }
  const CharacterRig& rig = model->Rig();
  const bool known = appliedValid_;
  auto set = [this, known](CharacterJoint j, engine::Quat q) {
    const size_t i = static_cast<size_t>(j);
    engine::Quat& last = applied_[i];
    if (known && last == q) return;
    last = q;
    if (engine::Transform* t = joints_[i]) t->SetLocalRotation(q);
  };
  appliedValid_ = true;

  // Every angle first, then their sines and cosines in one batch.
  float angle[kBatch] = {};
  auto euler = [&angle](int at, engine::Vec3 deg) {
    angle[at] = deg.x * kHalfDegree;
    angle[at + 1] = deg.y * kHalfDegree;
    angle[at + 2] = deg.z * kHalfDegree;
  };
  euler(kHips, p.hips);
  euler(kChest, p.chest);
  euler(kHead, p.head);
  constexpr float kSideSign[2] = {-1, 1};  // mirrors sideways lifts and twists
  for (int s = 0; s < 2; ++s) {
    const float side = kSideSign[s];
    const Poses::LimbPose& arm = p.arms[s];
    const Poses::LimbPose& leg = p.legs[s];
    float* a = angle + kSide + s * kSideSlots;
    a[kUpperArmX] = -arm.forward * kHalfDegree;
    a[kUpperArmZ] = side * arm.out * kHalfDegree;
    a[kLowerArmY] = side * arm.twist * kHalfDegree;
    a[kLowerArmX] = -arm.bend * kHalfDegree;
    a[kUpperLegX] = -leg.forward * kHalfDegree;
    a[kUpperLegZ] = side * leg.out * kHalfDegree;
    a[kLowerLegX] = leg.bend * kHalfDegree;
    // Standing feet stay flat on the ground; hanging ones point along the shin.
    a[kFootX] = p.ground * (leg.forward - leg.bend - p.hips.x) * kHalfDegree;
    float* r = angle + kReach + 1 + s * kReachSlots;
    const float thigh = (leg.forward - p.hips.x) * engine::kDeg2Rad;
    r[kReachThigh] = thigh;
    r[kReachShin] = thigh - leg.bend * engine::kDeg2Rad;
    r[kReachOut] = (leg.out + side * p.hips.z) * engine::kDeg2Rad;
  }
  angle[kReach] = p.hips.z * engine::kDeg2Rad;
  Trig t;
  Poses::SinCosMany(angle, t.s, t.c, kBatch);

  engine::Vec3 hips = rig.restPosition[static_cast<size_t>(CharacterJoint::Pelvis)] + p.hipsOffset * rig.legLength;
  if (p.ground > 0.0f) {
    // Raise or lower the pelvis until the lower foot meets the ground.
    float left = FootReach(t, kReach + 1, -1, rig), right = FootReach(t, kReach + 1 + kReachSlots, 1, rig);
    float planted = left > right ? left : right;
    hips.y += p.ground * (planted - rig.hipHeight);
  }
  if (!known || !(hips == appliedHips_)) {
    appliedHips_ = hips;
    if (engine::Transform* pelvis = joints_[static_cast<size_t>(CharacterJoint::Pelvis)]) pelvis->SetLocalPosition(hips);
  }
  set(CharacterJoint::Pelvis, Euler(t, kHips));
  set(CharacterJoint::Chest, Euler(t, kChest));
  set(CharacterJoint::Head, Euler(t, kHead));

  struct Limb {
    CharacterJoint upperArm, lowerArm, upperLeg, lowerLeg, foot;
  };
  constexpr Limb kLimbs[2] = {{CharacterJoint::UpperArmLeft, CharacterJoint::LowerArmLeft, CharacterJoint::UpperLegLeft,
                               CharacterJoint::LowerLegLeft, CharacterJoint::FootLeft},
                              {CharacterJoint::UpperArmRight, CharacterJoint::LowerArmRight, CharacterJoint::UpperLegRight,
                               CharacterJoint::LowerLegRight, CharacterJoint::FootRight}};
  for (int s = 0; s < 2; ++s) {
    const int at = kSide + s * kSideSlots;
    set(kLimbs[s].upperArm, EulerXZ(t, at + kUpperArmX, at + kUpperArmZ));
    set(kLimbs[s].lowerArm, EulerYX(t, at + kLowerArmY, at + kLowerArmX));
    set(kLimbs[s].upperLeg, EulerXZ(t, at + kUpperLegX, at + kUpperLegZ));
    set(kLimbs[s].lowerLeg, EulerX(t, at + kLowerLegX));
    set(kLimbs[s].foot, EulerX(t, at + kFootX));
  }
}
