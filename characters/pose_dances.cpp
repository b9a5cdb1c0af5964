#include "characters/pose_dances.h"

#include "characters/pose_helpers.h"

// Each dance has its own arm pattern, so that any two can be told apart at a glance from the
// hands alone; legs and body add the groove. Phases are one loop of the state.

namespace Poses {
namespace {

constexpr LimbPose kHandOnHip = {-20, 50, 115, 0};

}  // namespace

// Waving both arms overhead from side to side.
void Dance0(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = kTau * t, s = Sin(x);
  p.arms[kLeft] = {160, 30 + 25 * s, 20, 0};
  p.arms[kRight] = {160, 30 - 25 * s, 20, 0};
  p.hips.z = -8 * s;
  p.chest.z = -6 * s;
  p.head.z = 6 * s;
  Bounce(p, 25, 2 * x);
}

// Pumping one fist, the other hand on the hip, nodding to the beat.
void Dance1(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = kTau * t, pump = 0.5f + 0.5f * Sin(4 * x);
  p.arms[kRight] = {150, 30, 70 - 60 * pump, 0};
  p.arms[kLeft] = kHandOnHip;
  p.head.x = 10 * pump;
  p.chest.y = 10 * Sin(2 * x);
  Bounce(p, 20, 4 * x);
}

// Disco: one arm points up and across, then down and away; the hips follow.
void Dance2(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = kTau * t, k = 0.5f + 0.5f * Snap(2 * x);
  p.arms[kRight] = {engine::Lerp(25.0f, 155.0f, k), engine::Lerp(-25.0f, 40.0f, k), 5, 0};
  p.arms[kLeft] = kHandOnHip;
  p.hips = {0, 15 * Snap(2 * x), 10 * Sin(2 * x)};
  p.head.y = 20 * (k - 0.5f);
  p.legs[kRight].out = 8 + 10 * k;
  Bounce(p, 15, 4 * x);
}

// The chicken: elbows flap like wings, the head pecks.
void Dance3(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = kTau * t;
  BothArms(p, {-20, 45 + 25 * Sin(4 * x), 140, 0});
  p.head.x = 15 * Sin(2 * x);
  p.hips.x = 15;
  p.legs[kLeft].forward = 25 * Max0(Sin(2 * x));
  p.legs[kRight].forward = 25 * Max0(-Sin(2 * x));
  Bounce(p, 20, 4 * x);
}

// The robot: stiff arms at right angles that snap from beat to beat.
void Dance4(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = kTau * t, a = Snap(2 * x), b = Snap(x + 0.8f);
  p.arms[kLeft] = {60 + 30 * a, 10, 90, 0};
  p.arms[kRight] = {60 - 30 * a, 10, 90, 0};
  p.head.y = 30 * b;
  p.hips.y = 10 * b;
  BothLegs(p, {0, 6, 0, 0});
}

// Jumping jacks.
void Dance5(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = kTau * t, j = 0.5f - 0.5f * Cos(2 * x);
  BothArms(p, {0, 15 + 150 * j, 10, 0});
  BothLegs(p, {0, 4 + 18 * j, 10, 0});
  p.hipsOffset.y = 0.15f * std::fabs(Sin(2 * x));
}

// Big arm circles, one arm half a turn behind the other.
void Dance6(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = kTau * t;
  p.arms[kLeft] = {90 + 80 * Sin(x), 30 + 30 * Cos(x), 10, 0};
  p.arms[kRight] = {90 - 80 * Sin(x), 30 - 30 * Cos(x), 10, 0};
  p.hips.y = 10 * Sin(x);
  Bounce(p, 15, 2 * x);
}

// Hula: the hands wave from side to side in front while the hips circle under a steady chest.
void Dance7(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = 2 * kTau * t, u = Sin(0.5f * x);
  p.arms[kLeft] = {75, 20 + 45 * u, 35 + 15 * Sin(x), 0};
  p.arms[kRight] = {75, 20 - 45 * u, 35 - 15 * Sin(x), 0};
  p.hips = {8 * Cos(x), 0, 12 * Sin(x)};
  p.chest = {-8 * Cos(x), 0, -14 * Sin(x)};
  p.hipsOffset = {0.06f * Sin(x), 0, 0.06f * Cos(x)};
  BothLegs(p, {0, 5, 15, 0});
}

// The floss: straight arms swing to one side, front and back, the hips to the other.
void Dance8(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = kTau * t, u = Sin(2 * x), v = Cos(2 * x);
  p.arms[kLeft] = {30 * v, 15 - 30 * u, 5, 0};
  p.arms[kRight] = {-30 * v, 15 + 30 * u, 5, 0};
  p.hipsOffset.x = -0.08f * u;
  p.hips.z = 8 * u;
  p.chest.z = -6 * u;
}

// Raise the roof: forearms up, palms pushing at the sky.
void Dance9(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = kTau * t, pump = 0.5f + 0.5f * Sin(4 * x);
  BothArms(p, {10, 70 + 25 * pump, 100 - 20 * pump, 90});
  p.head.x = 12 * pump;
  Bounce(p, 20, 4 * x);
}

// Twirl: arms spread like a dancer, turning left and right on the toes.
void Dance10(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = kTau * t;
  p.arms[kLeft] = {10, 80 + 10 * Sin(4 * x), 10, 0};
  p.arms[kRight] = {10, 80 + 10 * Sin(4 * x + 1.5f), 10, 0};
  p.hips.y = 150 * Sin(x);
  p.head.y = -20 * Sin(x);
  p.legs[kLeft].forward = 15 * Sin(2 * x);
  p.hipsOffset.y = 0.05f;
}

// Squat kicks with the arms folded in front.
void Dance11(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float s = Sin(2 * kTau * t);
  const LimbPose squat = {45, 10, 95, 0}, kick = {75, 8, 5, 0};
  auto blend = [](LimbPose a, LimbPose b, float k) {
    return LimbPose{engine::Lerp(a.forward, b.forward, k), engine::Lerp(a.out, b.out, k),
                    engine::Lerp(a.bend, b.bend, k), 0};
  };
  p.legs[kLeft] = blend(squat, kick, Max0(s));
  p.legs[kRight] = blend(squat, kick, Max0(-s));
  BothArms(p, {90, 8, 0, 0});  // straight out in front, for balance
  p.hips.x = 10;
}

// The running man: stepping in place while sliding back, fists pumping low.
void Dance12(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = 2 * kTau * t, s = Sin(x), c = Cos(x);
  p.legs[kLeft] = {40 * s, 5, 10 + 60 * Max0(c), 0};
  p.legs[kRight] = {-40 * s, 5, 10 + 60 * Max0(-c), 0};
  p.arms[kLeft] = {-40 * s, 15, 90, 0};
  p.arms[kRight] = {40 * s, 15, 90, 0};
  p.hipsOffset.z = -0.1f * s;
  p.hips.x = 15;
}

// A deep bow with a sweep of the arm.
void Dance13(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float b = Smooth(0.5f - 0.5f * Cos(kTau * t));
  p.hips.x = 55 * b;
  p.head.x = 15 * b;
  p.arms[kRight] = {60 + 20 * b, 10 - 50 * b, 90 * b, 0};
  p.arms[kLeft] = {5 - 45 * b, 10 + 30 * b, 15, 0};
  p.legs[kRight].forward = -15 * b;
}

// Cheering jumps: a clap in front on the ground, the arms flung into a V in the air.
void Dance14(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = kTau * t, j = Max0(Sin(2 * x)), v = Smooth(0.5f + 0.5f * Sin(2 * x) * 2.0f);
  BothArms(p, {engine::Lerp(85.0f, 165.0f, v), engine::Lerp(-12.0f, 45.0f, v), 10, 0});
  BothLegs(p, {30 * j, 5, 10 + 60 * j, 0});
  p.hipsOffset.y = 0.3f * j;
}

// Sulking: head hung low, arms dangling, one foot scuffing the ground.
void Dance15(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = kTau * t;
  p.head = {35 + 3 * Sin(x), 0, 0};
  p.chest.x = 25;
  p.hips = {5, 0, 3 * Sin(x)};
  BothArms(p, {10, 3, 5, 0});
  p.legs[kLeft].forward = 10 * Max0(Sin(2 * x));
  p.legs[kLeft].out = p.legs[kRight].out = -2;
}

// A tantrum: stamping feet, fists beating down, the head shaking.
void Dance16(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = kTau * t, s = Sin(2 * x);
  p.legs[kLeft] = {35 * Max0(s), 5, 5 + 70 * Max0(s), 0};
  p.legs[kRight] = {35 * Max0(-s), 5, 5 + 70 * Max0(-s), 0};
  BothArms(p, {15 + 25 * std::fabs(s), 25, 70 + 20 * Sin(4 * x), 0});
  p.head = {10, 25 * Sin(4 * x), 0};
  p.chest.x = 15;
}

// Crying into both hands, the shoulders shaking with sobs.
void Dance17(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float x = kTau * t, sob = Sin(6 * x);
  BothArms(p, {95, -30, 125, 0});
  p.chest.x = 20 + 5 * sob;
  p.head.x = 25 + 4 * sob;
  p.hips.z = 3 * Sin(x);
  BothLegs(p, {0, 2, 15, 0});
}

// Shrugging again and again, palms up, head tilted.
void Dance18(float t, const PoseInputs&, Pose& p) {
  p = Stand();
  float sh = Smooth(0.5f - 0.5f * Cos(kTau * t));
  BothArms(p, {15, 25 + 25 * sh, 80 * sh, 70 * sh});
  p.head = {-8 * sh, 0, 18 * sh};
  p.chest.x = -5 * sh;
}

// Sitting on the ground hugging the knees, rocking.
void Dance19(float t, const PoseInputs&, Pose& p) {
  float x = kTau * t;
  BothLegs(p, {70, 6, 110, 0});
  BothArms(p, {70, -10, 80, 0});
  p.hips = {8 * Sin(x), 0, 0};
  p.head.x = 30;
  p.chest.x = 15;
  p.hipsOffset.y = -0.85f;
}

}  // namespace Poses
