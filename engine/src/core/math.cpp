/*
 * Supplies angle, colour, quaternion and 4x4 matrix arithmetic, with angles taken and returned in
 * degrees. Rotations come from an axis and angle, Euler angles or directions, and combine by
 * multiplication, where the right factor acts first. ToMatrix and FromMatrix bridge quaternions
 * and 3x3 matrices for EulerAngles, LookRotation and TRS. Degenerate input, such as a zero axis or
 * direction, gets a fallback like the identity.
 */
#include "engine/core/math.h"

#include <algorithm>

namespace engine {

// Gives the shorter signed turn: from 350 to 10 it is 20, while from 10 to 350 the wrapped 340
// becomes -20.
float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  return delta > 180.0f ? delta - 360.0f : delta;
}

float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself prevents overshoot: from 0 to 10 in steps of 4 the values are 4,
  // 8, 10.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

float Angle(Vec3 from, Vec3 to) {
  float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
  if (denominator < 1e-15f) return 0.0f;
  // Rounding can push the quotient slightly past 1, where acos would return NaN.
  return std::acos(Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  float unsignedAngle = Angle(from, to);
  // The cross product points along the axis for a positive turn; a product of exactly zero keeps
  // the angle positive.
  return Dot(Cross(from, to), axis) < 0.0f ? -unsignedAngle : unsignedAngle;
}

Color Lerp(Color a, Color b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.Normalized();
  if (n.SqrMagnitude() == 0.0f) return Identity();
  // A quaternion stores half the angle, because rotating a vector applies it twice.
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  // Read from the right: first z, then x, then y. EulerAngles relies on this same order.
  return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) * AngleAxis(zDeg, Vec3::Forward());
}

namespace {

struct Basis {
  float m[3][3];  // m[row][col]
};

// Valid for unit quaternions only, since the formula leaves out the division by the squared
// length.
Basis ToMatrix(Quat q) {
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  return {{{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
           {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
           {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}}};
}

// In each branch s is four times the component used as divisor. Choosing by trace and largest
// diagonal entry keeps that component well away from zero, which a single formula could not do for
// half turns, where w vanishes.
Quat FromMatrix(const Basis& b) {
  const auto& m = b.m;
  float trace = m[0][0] + m[1][1] + m[2][2];
  Quat q;
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25f * s};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
    q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
  } else if (m[1][1] > m[2][2]) {
    float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
    q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
  } else {
    float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
    q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[1][0] - m[0][1]) / s};
  }
  return q.Normalized();
}

float WrapDegrees(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0.0f) r += 360.0f;
  // Adding 360 to a tiny negative such as -1e-9 rounds to 360 itself, which must become 0 to stay
  // within [0, 360).
  return r >= 360.0f ? 0.0f : r;
}

}  // namespace

Vec3 Quat::EulerAngles() const {
  Basis b = ToMatrix(Normalized());
  const auto& m = b.m;
  // With the order used by Euler, this entry is minus the sine of x; the clamp keeps rounding from
  // making asin return NaN.
  float sx = Clamp(-m[1][2], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // As x nears 90 degrees either way, the entries read here shrink towards zero and atan2 would
  // return noise.
  if (std::fabs(sx) < 0.9999995f) {
    y = std::atan2(m[0][2], m[2][2]);
    z = std::atan2(m[1][0], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    y = std::atan2(-m[2][0], m[0][0]);
    z = 0.0f;
  }
  return {WrapDegrees(x * kRad2Deg), WrapDegrees(y * kRad2Deg), WrapDegrees(z * kRad2Deg)};
}

Quat Quat::Normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-12f) return Identity();
  return {x / m, y / m, z / m, w / m};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.SqrMagnitude() == 0.0f) return Identity();
  Vec3 r = Cross(up, f);
  // When up is parallel to forward there is no sideways axis to derive, so the shortest turn onto
  // f is taken instead.
  if (r.SqrMagnitude() < 1e-12f) return FromToRotation(Vec3::Forward(), f);
  r = r.Normalized();
  // Already of unit length, as f and r are perpendicular unit vectors. The given up need not be
  // perpendicular to forward.
  Vec3 u = Cross(f, r);
  Basis b{{{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}}};
  return FromMatrix(b);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.Normalized(), b = to.Normalized();
  if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return Identity();
  float d = Dot(a, b);
  if (d >= 1.0f - 1e-7f) return Identity();
  // Opposite vectors have no cross product to turn about, so a perpendicular axis is made from
  // Right, or from Up when a itself lies along Right.
  if (d <= -1.0f + 1e-7f) {
    Vec3 axis = Cross(Vec3::Right(), a);
    if (axis.SqrMagnitude() < 1e-12f) axis = Cross(Vec3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vec3 c = Cross(a, b);
  // Normalising this gives the half angle without trigonometry: at 90 degrees d is 0 and w becomes
  // 1 / sqrt(2), the cosine of 45.
  return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quat operator*(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates by a unit quaternion with two cross products instead of two full quaternion products.
Vec3 operator*(Quat q, Vec3 v) {
  Vec3 u{q.x, q.y, q.z};
  Vec3 t = Cross(u, v) * 2.0f;
  return v + t * q.w + Cross(u, t);
}

float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

float Angle(Quat a, Quat b) {
  // q and -q are the same rotation, so the sign is dropped and the result stays within 0 to 180
  // degrees.
  float d = std::fmin(std::fabs(Dot(a, b)), 1.0f);
  // Angles below about 0.16 degrees count as zero, which makes RotateTowards finish on its target.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat SlerpUnclamped(Quat a, Quat b, float t) {
  float d = Dot(a, b);
  // Negating b keeps its rotation but takes the shorter way round.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(theta) approaches zero and the division below would lose
  // precision, so a normalised straight blend takes over.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

Quat Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quat Lerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
  return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .Normalized();
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f || maxDegrees >= angle) return to;
  // A gap of 90 degrees with a limit of 30 gives t = 1/3.
  return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / angle));
}

Mat4 Mat4::TRS(Vec3 t, Quat r, Vec3 s) {
  Basis b = ToMatrix(r);
  Mat4 out;
  for (int row = 0; row < 3; ++row) {
    // Scaling the columns makes the scale act before the rotation; the translation comes last.
    out.At(row, 0) = b.m[row][0] * s.x;
    out.At(row, 1) = b.m[row][1] * s.y;
    out.At(row, 2) = b.m[row][2] * s.z;
  }
  out.At(0, 3) = t.x;
  out.At(1, 3) = t.y;
  out.At(2, 3) = t.z;
  return out;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
  float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
  Vec3 r{At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
         At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
         At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
  // Divides by w for projective matrices; a w of zero has no finite point, so r is returned
  // undivided.
  return w != 0.0f && w != 1.0f ? r / w : r;
}

// Leaves out the fourth column, so directions are not affected by translation.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
  return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z, At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
          At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

// Points are column vectors here, so a * b applies b first and then a.
Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.At(row, k) * b.At(k, col);
      r.At(row, col) = sum;
    }
  return r;
}

}  // namespace engine
