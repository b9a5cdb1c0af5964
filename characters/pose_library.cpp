#include "characters/pose_library.h"

#include <array>

#include "characters/fast_trig.h"
#include "characters/pose_dances.h"
#include "characters/pose_helpers.h"

namespace Poses {
namespace {

using engine::Clamp01;

// ---- Static key poses (the ends of one-shot moves).

Pose Crouch() {
  Pose p;
  BothArms(p, {45, 40, 40, 0});
  BothLegs(p, {40, 8, 85, 0});
  p.hips = {30, 0, 0};
  p.head = {-20, 0, 0};
  p.ground = 1;
  return p;
}

/// Arms straight up, legs long: the instant of a jump towards a bar or handle.
Pose Reach() {
  Pose p;
  BothArms(p, {172, 12, 5, 0});
  BothLegs(p, {-8, 4, 10, 0});
  p.hips = {-5, 0, 0};
  p.head = {-15, 0, 0};
  p.hipsOffset = {0, 0.2f, 0};
  return p;
}

/// Belly over the top of a wall, pushing down on it with both hands.
Pose Mantle() {
  Pose p;
  BothArms(p, {55, 25, 70, 0});
  p.legs[kLeft] = {95, 8, 110, 0};
  p.legs[kRight] = {20, 6, 40, 0};
  p.hips = {55, 0, 0};
  p.head = {-35, 0, 0};
  p.hipsOffset = {0, 0.1f, 0.15f};
  return p;
}

Pose Sit() {
  Pose p;
  BothArms(p, {25, 30, 30, 0});
  BothLegs(p, {82, 6, 15, 0});
  p.hips = {-12, 0, 0};
  p.hipsOffset = {0, -0.85f, 0};
  return p;
}

/// Three keys: a at 0, b at `mid`, c at 1, eased between.
Pose Keys(const Pose& a, const Pose& b, const Pose& c, float mid, float t) {
  if (t < mid) return BlendPoses(a, b, Smooth(t / mid));
  return BlendPoses(b, c, Smooth((t - mid) / (1.0f - mid)));
}

// ---- Locomotion.

void Idle(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = kTau * t;
  p.chest.x = 2.0f + 2.0f * Sin(x);
  p.arms[kLeft].out = p.arms[kRight].out = 9.0f + 3.0f * Sin(x);
  p.head = {-3.0f * Sin(2.0f * x), 10.0f * Sin(x), 0};
  p.hipsOffset.y = -0.01f * (1.0f - Cos(x));
}

void StandPose(float, const PoseInputs&, Pose& p) { p = Stand(); }

void RunCycle(float t, float stride, float drive, float turn, Pose& p) {
  p = Stand();
  float x = kTau * t, s = Sin(x), c = Cos(x);
  float a = stride * drive;
  p.legs[kLeft] = {a * s, 4, 10 + 60 * drive * Max0(c), 0};
  p.legs[kRight] = {-a * s, 4, 10 + 60 * drive * Max0(-c), 0};
  p.arms[kLeft] = {-45 * drive * s, 12, 15 + 75 * drive, 0};
  p.arms[kRight] = {45 * drive * s, 12, 15 + 75 * drive, 0};
  // Hips turn with the leading leg, the chest against them, the head keeps looking ahead.
  p.hips = {8 * drive, 8 * drive * s, -10 * turn * drive};
  p.chest = {6 * drive, -14 * drive * s + 5 * turn, 0};
  p.head = {-4 * drive, 6 * drive * s + 12 * turn, 0};
  p.hipsOffset.y = 0.04f * drive * c * c;  // a short flight as the legs pass
}

void Run(float t, const PoseInputs& in, Pose& p) {
  RunCycle(t, 40.0f, Clamp01(in.forward), engine::Clamp(in.turn, -1.0f, 1.0f), p);
}

void UnbalancedRun(float t, const PoseInputs& in, Pose& p) {
  RunCycle(t, 30.0f, 1.0f, engine::Clamp(in.turn, -1.0f, 1.0f), p);
  float x = kTau * t;
  // Arms windmill out of step with each other to keep the balance.
  p.arms[kLeft] = {60 + 50 * Sin(x), 70 + 40 * Sin(2 * x), 30, 0};
  p.arms[kRight] = {60 - 50 * Sin(x + 0.7f), 70 + 40 * Sin(2 * x + 2.0f), 30, 0};
  p.hips.z += 14 * Sin(x);
  p.chest.z = -10 * Sin(x + 0.5f);
  p.head.z = 8 * Sin(2 * x);
  p.head.y += 10 * Sin(x + 1.0f);
}

// ---- Climbing.

void ClimbUp(float t, const PoseInputs&, Pose& p) {
  float s = Sin(kTau * t);
  p.arms[kLeft] = {150 + 25 * s, 20, 50 - 35 * s, 0};
  p.arms[kRight] = {150 - 25 * s, 20, 50 + 35 * s, 0};
  // The foot opposite the reaching hand steps up.
  p.legs[kLeft] = {45 - 30 * s, 15, 80 - 35 * s, 0};
  p.legs[kRight] = {45 + 30 * s, 15, 80 + 35 * s, 0};
  p.hips = {5, 0, 6 * s};
  p.chest = {0, 0, -4 * s};
  p.head = {-20, 0, 0};
}

// Across a wall: the racer travels along the wall with the wall on its right, so the body turns a
// quarter to the right and faces the wall while the root keeps the heading of the track.
void ClimbForward(float t, const PoseInputs&, Pose& p) {
  float s = Sin(kTau * t);
  p.arms[kLeft] = {130 + 30 * s, 25, 40 - 30 * s, 0};
  p.arms[kRight] = {130 - 30 * s, 25, 40 + 30 * s, 0};
  p.legs[kLeft] = {30 - 30 * s, 12, 60 + 40 * s, 0};
  p.legs[kRight] = {30 + 30 * s, 12, 60 - 40 * s, 0};
  p.hips = {40, 90 + 5 * s, 0};
  p.head = {-25, 0, 0};
  p.hipsOffset = {0, -0.2f, 0};
}

Pose At(void (*pose)(float, const PoseInputs&, Pose&), float t) {
  Pose p;
  pose(t, {}, p);
  return p;
}

void ClimbUpEnter(float t, const PoseInputs&, Pose& p) { p = Keys(Stand(), Reach(), At(ClimbUp, 0), 0.5f, t); }
void ClimbUpExit(float t, const PoseInputs&, Pose& p) { p = Keys(At(ClimbUp, 0), Mantle(), Stand(), 0.55f, t); }
void ClimbForwardEnter(float t, const PoseInputs&, Pose& p) {
  p = BlendPoses(Stand(), At(ClimbForward, 0), Smooth(t));
  p.hipsOffset.y += 0.15f * Bump(t);
}
void ClimbForwardExit(float t, const PoseInputs&, Pose& p) {
  p = Keys(At(ClimbForward, 0), Mantle(), Stand(), 0.5f, t);
}

void LadderClimb(float t, const PoseInputs&, Pose& p) {
  float s = Sin(kTau * t);
  p.arms[kLeft] = {120 + 25 * s, 15, 60 - 30 * s, 0};
  p.arms[kRight] = {120 - 25 * s, 15, 60 + 30 * s, 0};
  p.legs[kLeft] = {50 - 30 * s, 10, 90 - 30 * s, 0};
  p.legs[kRight] = {50 + 30 * s, 10, 90 + 30 * s, 0};
  p.head = {-10, 0, 0};
  p.hipsOffset = {0, 0, -0.05f};
}
void LadderEnter(float t, const PoseInputs&, Pose& p) { p = BlendPoses(Stand(), At(LadderClimb, 0), Smooth(t)); }
void LadderExit(float t, const PoseInputs&, Pose& p) { p = Keys(At(LadderClimb, 0), Mantle(), Stand(), 0.5f, t); }

// ---- Hanging: rope, swing, zipline.

void RopeHang(float t, const PoseInputs&, Pose& p) {
  float x = kTau * t, s = Sin(x);
  // Hand over hand: one hand reaches ahead while the other pulls in.
  p.arms[kLeft] = {160 + 15 * s, 10, 25 - 20 * s, 0};
  p.arms[kRight] = {160 - 15 * s, 10, 25 + 20 * s, 0};
  p.legs[kLeft] = {20 + 12 * s + 8 * Sin(2 * x), 8, 30 + 10 * s, 0};
  p.legs[kRight] = {20 + 12 * s - 8 * Sin(2 * x), 8, 30 + 10 * s, 0};
  p.hips = {-8 * s, 0, 0};
  p.chest = {-5, 0, 0};
  p.head = {-10, 0, 0};
}
void RopeGrab(float t, const PoseInputs&, Pose& p) { p = Keys(Crouch(), Reach(), At(RopeHang, 0), 0.4f, t); }
void RopeExit(float t, const PoseInputs&, Pose& p) { p = Keys(At(RopeHang, 0), Crouch(), Stand(), 0.45f, t); }

void SwingHang(float t, const PoseInputs&, Pose& p) {
  float s = Sin(kTau * t);
  // Hands on the bar overhead; the legs pump with the swing's own rhythm.
  BothArms(p, {178, 8, 8, 0});
  BothLegs(p, {15 + 30 * s, 6, 35 - 25 * s, 0});
  p.hips = {-12 * s, 0, 0};
  p.chest = {-6 * s, 0, 0};
  p.head = {-8, 0, 0};
}
void SwingJump(float t, const PoseInputs&, Pose& p) { p = Keys(Crouch(), Reach(), At(SwingHang, 0), 0.55f, t); }
void SwingRelease(float t, const PoseInputs&, Pose& p) {
  Pose letGo;
  BothArms(letGo, {150, 60, 15, 0});
  BothLegs(letGo, {40, 8, 30, 0});
  letGo.head = {-15, 0, 0};
  Pose brace;
  BothArms(brace, {60, 50, 30, 0});
  BothLegs(brace, {30, 8, 50, 0});
  p = Keys(At(SwingHang, 0), letGo, brace, 0.4f, t);
}

void Fall(float t, const PoseInputs&, Pose& p) {
  float x = kTau * t;
  p.arms[kLeft] = {140 + 30 * Sin(3 * x), 70 + 30 * Sin(2 * x), 30, 0};
  p.arms[kRight] = {140 - 30 * Sin(3 * x + 1.0f), 70 + 30 * Sin(2 * x + 1.5f), 30, 0};
  p.legs[kLeft] = {25 + 30 * Sin(2 * x), 10, 40 + 30 * Sin(2 * x), 0};
  p.legs[kRight] = {25 - 30 * Sin(2 * x), 10, 40 - 30 * Sin(2 * x), 0};
  p.hips = {-15, 0, 0};
  p.head = {-10 + 10 * Sin(x), 0, 0};
}

void ZiplineRide(float t, const PoseInputs&, Pose& p) {
  float x = kTau * t, s = Sin(x);
  // Both hands meet above the right shoulder, around the one cable, and the head leans away to the
  // left: a short-armed model cannot reach over its own head, so the cable runs beside it instead.
  p.arms[kRight] = {172, 14, 8, 0};
  p.arms[kLeft] = {168, -40, 14, 0};
  p.chest = {0, 0, 16};
  p.legs[kLeft] = {55 + 6 * s, 10, 75, 0};
  p.legs[kRight] = {55 - 6 * s, 10, 75, 0};
  p.hips = {6 * s - 10, 0, 0};
  p.head = {-5, 0, 20 + 4 * s};
}
void ZiplineJump(float t, const PoseInputs&, Pose& p) {
  p = Keys(Stand(), Reach(), At(ZiplineRide, 0), 0.5f, t);
  p.hipsOffset.y += 0.25f * Bump(t);
}

// ---- Ramp rides.

void RampSit(float t, const PoseInputs&, Pose& p) {
  p = Sit();
  p.head.y = 10 * Sin(kTau * t);
}

void RampSlide(float t, const PoseInputs&, Pose& p) {
  // Sliding down on the seat with both arms up, as on a water slide.
  float x = kTau * t;
  p = Sit();
  p.arms[kLeft] = {160, 35 + 10 * Sin(2 * x), 15, 0};
  p.arms[kRight] = {160, 35 + 10 * Sin(2 * x + 1.0f), 15, 0};
  p.hips = {-20, 0, 5 * Sin(x)};
  p.head = {-5, 0, 0};
}

void Fly(float t, const PoseInputs&, Pose& p) {
  float x = kTau * t;
  p.hips = {75, 0, 4 * Sin(x)};
  p.head = {-50, 0, 0};
  p.arms[kLeft] = {170, 20 + 5 * Sin(2 * x), 10, 0};
  p.arms[kRight] = {170, 20 + 5 * Sin(2 * x + 1.0f), 10, 0};
  p.legs[kLeft] = {-5, 8 + 4 * Sin(x), 10 + 10 * Sin(2 * x), 0};
  p.legs[kRight] = {-5, 8 - 4 * Sin(x), 10 - 10 * Sin(2 * x), 0};
}

void Land(float t, const PoseInputs&, Pose& p) {
  Pose from = At(Fly, 0);
  from.hips.x = 20;
  from.ground = 1;
  p = Keys(from, Crouch(), Stand(), 0.3f, t);
}


struct Entry {
  std::string_view name;
  void (*pose)(float, const PoseInputs&, Pose&);
  bool grounded;
};

constexpr std::array kPoses = {
    Entry{"stand", StandPose, true},
    Entry{"idle", Idle, true},
    Entry{"run", Run, true},
    Entry{"unbalancedRun", UnbalancedRun, true},
    Entry{"climbUpEnter", ClimbUpEnter, false},
    Entry{"climbUp", ClimbUp, false},
    Entry{"climbUpExit", ClimbUpExit, false},
    Entry{"climbForwardEnter", ClimbForwardEnter, false},
    Entry{"climbForward", ClimbForward, false},
    Entry{"climbForwardExit", ClimbForwardExit, false},
    Entry{"ladderEnter", LadderEnter, false},
    Entry{"ladderClimb", LadderClimb, false},
    Entry{"ladderExit", LadderExit, false},
    Entry{"ropeGrab", RopeGrab, false},
    Entry{"ropeHang", RopeHang, false},
    Entry{"ropeExit", RopeExit, false},
    Entry{"swingJump", SwingJump, false},
    Entry{"swingHang", SwingHang, false},
    Entry{"swingRelease", SwingRelease, false},
    Entry{"fall", Fall, false},
    Entry{"rampSit", RampSit, false},
    Entry{"rampSlide", RampSlide, false},
    Entry{"fly", Fly, false},
    Entry{"land", Land, true},
    Entry{"ziplineJump", ZiplineJump, false},
    Entry{"ziplineRide", ZiplineRide, false},
    Entry{"dance0", Dance0, true},
    Entry{"dance1", Dance1, true},
    Entry{"dance2", Dance2, true},
    Entry{"dance3", Dance3, true},
    Entry{"dance4", Dance4, true},
    Entry{"dance5", Dance5, true},
    Entry{"dance6", Dance6, true},
    Entry{"dance7", Dance7, true},
    Entry{"dance8", Dance8, true},
    Entry{"dance9", Dance9, true},
    Entry{"dance10", Dance10, true},
    Entry{"dance11", Dance11, true},
    Entry{"dance12", Dance12, true},
    Entry{"dance13", Dance13, true},
    Entry{"dance14", Dance14, true},
    Entry{"dance15", Dance15, true},
    Entry{"dance16", Dance16, true},
    Entry{"dance17", Dance17, true},
    Entry{"dance18", Dance18, true},
    Entry{"dance19", Dance19, false},
};

}  // namespace

int PoseLibrary::Find(std::string_view name) {
  for (size_t i = 0; i < kPoses.size(); ++i)
    if (kPoses[i].name == name) return static_cast<int>(i);
  return -1;
}

int PoseLibrary::Count() { return static_cast<int>(kPoses.size()); }

std::string_view PoseLibrary::Name(int id) {
  return id >= 0 && id < Count() ? kPoses[static_cast<size_t>(id)].name : std::string_view{};
}

bool PoseLibrary::Grounded(int id) { return id >= 0 && id < Count() && kPoses[static_cast<size_t>(id)].grounded; }

void PoseLibrary::Evaluate(int id, float phase, const PoseInputs& inputs, Pose& out) {
  if (id < 0 || id >= Count()) id = kStand;
  if (!(phase >= 0.0f)) phase = 0.0f;  // also NaN
  if (phase > 1.0f) phase = 1.0f;
  out = Pose{};
  kPoses[static_cast<size_t>(id)].pose(phase, inputs, out);
}

}  // namespace Poses
