/*
 * Pins down the conventions of the vector, quaternion and matrix code, mostly by rotating known
 * vectors and comparing the results within a tolerance. Angles are in degrees, and a product
 * applies its right-hand factor first, so the order of factors matters in these checks.
 */
#include "engine/core/math.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(Math, PositiveYawTurnsForwardTowardsRight) {
  ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right());
  ExpectNear(Quat::AngleAxis(90, Vec3::Up()) * Vec3::Forward(), Vec3::Right());
  // A point to the right of the facing direction gives f x v a positive y.
  EXPECT_GT(Cross(Vec3::Forward(), Vec3::Right()).y, 0.0f);
}

TEST(Math, EulerAppliesZThenXThenY) {
  Quat q = Quat::Euler(30, 40, 50);
  // The factors read right to left: the turn about forward comes first, then right, then up.
  Quat manual = Quat::AngleAxis(40, Vec3::Up()) * Quat::AngleAxis(30, Vec3::Right()) *
                Quat::AngleAxis(50, Vec3::Forward());
  Vec3 v{0.3f, -0.2f, 0.9f};
  ExpectNear(q * v, manual * v);
}

TEST(Math, EulerAnglesReadBackInZeroTo360) {
  struct Case {
    Vec3 in, out;
  };
  const Case cases[] = {
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{0, 370, 0}, {0, 10, 0}},
      {{45, 180, 0}, {45, 180, 0}},
  };
  for (const Case& c : cases) {
    Vec3 back = Quat::Euler(c.in).EulerAngles();
    ExpectNear(back, c.out, 1e-3f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      // The bound is strict because a tiny negative angle plus 360 rounds to exactly 360 in a
      // float.
      EXPECT_LT(back[i], 360.0f);
    }
  }
}

TEST(Math, SignedAngleFollowsTheAxis) {
  EXPECT_NEAR(SignedAngle(Vec3::Forward(), Vec3::Right(), Vec3::Up()), 90.0f, 1e-4f);
  EXPECT_NEAR(SignedAngle(Vec3::Forward(), Vec3::Left(), Vec3::Up()), -90.0f, 1e-4f);
  // Opposite directions are half a turn apart either way round, so the sign is left open.
  EXPECT_NEAR(std::fabs(SignedAngle(Vec3::Forward(), Vec3::Back(), Vec3::Up())), 180.0f, 1e-3f);
}

TEST(Math, LookRotationAndInverse) {
  Vec3 dir = Vec3{1, 0.5f, 2}.Normalized();
  Quat q = Quat::LookRotation(dir);
  ExpectNear(q * Vec3::Forward(), dir);
  ExpectNear(q.Inverse() * (q * Vec3{1, 2, 3}), Vec3{1, 2, 3});
  ExpectNear(Quat::FromToRotation(Vec3::Up(), dir) * Vec3::Up(), dir);
}

TEST(Math, LerpClampsAndEpsilonIsTheSmallestDenormal) {
  EXPECT_EQ(Lerp(2.0f, 4.0f, 1.5f), 4.0f);
  EXPECT_EQ(Lerp(2.0f, 4.0f, -1.0f), 2.0f);
  EXPECT_EQ(LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
  EXPECT_EQ(kEpsilon, std::numeric_limits<float>::denorm_min());
  EXPECT_TRUE(Approximately(1.0f, 1.0f + 5e-7f));
  EXPECT_FALSE(Approximately(1.0f, 1.00001f));
  EXPECT_TRUE(Approximately(0.0f, 0.0f));
}

TEST(Math, SlerpAndRotateTowards) {
  Quat a = Quat::Identity(), b = Quat::Euler(0, 90, 0);
  ExpectNear(Slerp(a, b, 0.5f) * Vec3::Forward(), Quat::Euler(0, 45, 0) * Vec3::Forward());
  ExpectNear(Slerp(a, b, 2.0f) * Vec3::Forward(), Vec3::Right());  // clamped
  EXPECT_NEAR(Angle(RotateTowards(a, b, 30), a), 30.0f, 1e-3f);
  // The 180 allowed exceeds the 90 left, so the target comes back exactly and not merely close.
  EXPECT_EQ(RotateTowards(a, b, 180), b);
}

TEST(Math, MatrixMatchesQuaternion) {
  Quat r = Quat::Euler(10, 70, -20);
  Mat4 m = Mat4::TRS({1, 2, 3}, r, {2, 2, 2});
  // Scale, then rotation, then translation: (1, 0, 0) becomes (2, 0, 0), is turned by r and moved
  // by (1, 2, 3).
  ExpectNear(m.MultiplyPoint({1, 0, 0}), Vec3{1, 2, 3} + r * Vec3{2, 0, 0});
}
