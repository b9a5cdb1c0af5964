// The trigger dispatcher against Bullet's own: two collision worlds that differ only in their
// dispatcher pose a thin box trigger and one visitor alike at every step and must hold the same
// contact manifold, point for point and bit for bit. The box is thinner than
// every visitor's bounding sphere, so a visitor is never wholly inside it (the one case in which
// the dispatcher keeps a point of its own); every other answer must be Bullet's, including the
// points that linger in the manifold after the shapes parted.

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bullet_pair.h"
#include "physics/trigger_dispatcher.h"

namespace {

// The box trigger: 2 x 2 x 0.4 m, Bullet's default margin (0.02 m here: a tenth of the thinnest
// half-extent), so its edges are rounded.
btBoxShape& TriggerShape() {
  static btBoxShape box(btVector3(1.0f, 1.0f, 0.2f));
  return box;
}

struct Visitor {
  const char* name;
  std::function<std::unique_ptr<btCollisionShape>()> make;
};

std::unique_ptr<btCollisionShape> Hull() {
  // A squashed octahedron with a small margin, like a mesh collider's hull.
  auto hull = std::make_unique<btConvexHullShape>();
  const btVector3 points[] = {{0.4f, 0, 0}, {-0.4f, 0, 0}, {0, 0.3f, 0}, {0, -0.3f, 0}, {0, 0, 0.25f}, {0, 0, -0.25f}};
  for (const btVector3& p : points) hull->addPoint(p, false);
  hull->recalcLocalAabb();
  hull->setMargin(0.005f);
  return hull;
}

const std::vector<Visitor>& Visitors() {
  static const std::vector<Visitor> kVisitors = {
      {"capsule", [] { return std::make_unique<btCapsuleShape>(0.3f, 1.2f); }},               // GJK and EPA
      {"sphere", [] { return std::make_unique<btSphereShape>(0.3f); }},                      // sphere-box
      {"box", [] { return std::make_unique<btBoxShape>(btVector3(0.25f, 0.4f, 0.3f)); }},  // box-box
      {"hull", Hull},                                                                        // GJK, small margin
  };
  return kVisitors;
}

// Runs both worlds through the same poses, comparing their manifolds after every step; returns the
// number of points compared.
int ExpectBulletsManifolds(btCollisionShape& fixed, int fixedFlags, const char* name, btCollisionShape& shape,
                           const std::vector<btTransform>& fixedPoses, const std::vector<btTransform>& poses,
                           const std::string& label) {
  physicstest::BulletPair bullet(std::make_unique<btCollisionDispatcher>(&physicstest::BulletPair::Config()), fixed,
                                 fixedFlags, shape);
  physicstest::BulletPair engine(
      std::make_unique<engine::physics_internal::TriggerDispatcher>(&physicstest::BulletPair::Config()), fixed,
      fixedFlags, shape);
  int points = 0;
  for (size_t step = 0; step < poses.size(); ++step) {
    const btTransform& at = fixedPoses.size() == 1 ? fixedPoses[0] : fixedPoses[step];
    bullet.Step(at, poses[step]);
    engine.Step(at, poses[step]);
    points += physicstest::ExpectSameManifolds(bullet, engine, label + ", " + name + ", step " + std::to_string(step));
  }
  return points;
}

// The same against the box trigger; the visitor must be too big to fit inside it.
void ExpectBulletsTriggerManifolds(const char* name, btCollisionShape& shape, const std::vector<btTransform>& boxPoses,
                                   const std::vector<btTransform>& poses, const std::string& label) {
  btVector3 centre;
  btScalar radius;
  shape.getBoundingSphere(centre, radius);
  ASSERT_GT(radius, TriggerShape().getHalfExtentsWithMargin().z()) << name << " could fit inside the box";
  int points = ExpectBulletsManifolds(TriggerShape(), btCollisionObject::CF_NO_CONTACT_RESPONSE, name, shape, boxPoses,
                                      poses, label);
  // Each path must come near the box, or it compared nothing worth comparing.
  EXPECT_GT(points, 0) << label << ", " << name << " never came near the box";
}

btTransform At(btVector3 origin, btQuaternion rotation = btQuaternion::getIdentity()) {
  return btTransform(rotation, origin);
}

// The contact threshold Bullet gives the pair (from the shapes' sizes).
btScalar Threshold(const btCollisionShape& visitor) {
  return std::min(TriggerShape().getContactBreakingThreshold(gContactBreakingThreshold),
                  visitor.getContactBreakingThreshold(gContactBreakingThreshold));
}

// The visitor's point farthest towards -direction, margins included, from its centre (turned).
btVector3 NearestPoint(const btCollisionShape& shape, const btQuaternion& rotation, const btVector3& direction) {
  const auto& convex = static_cast<const btConvexShape&>(shape);
  return quatRotate(rotation, convex.localGetSupportingVertex(quatRotate(rotation.inverse(), -direction)));
}

// Poses at the touching boundary: the visitor first dips into the box (so the manifold holds
// points), then stands off a face, an edge or a corner at the contact threshold plus `offset`,
// stays there for a step, and creeps out by a hair. Each pose is computed against Bullet's
// rounded box: its core shrunk by the margin, plus the margin all round. The box is a trigger,
// then a solid box.
TEST(TriggerDispatcherTest, AnswersAtTheTouchingBoundaryAreBullets) {
  const btScalar margin = TriggerShape().getMargin();
  const btVector3 half = TriggerShape().getHalfExtentsWithMargin();
  const btVector3 core = half - btVector3(margin, margin, margin);
  struct Feature {
    const char* name;
    btVector3 direction;  // out of the box
    btVector3 anchor;     // the nearest point of the core
  };
  const Feature features[] = {
      {"face +x", {1, 0, 0}, {core.x(), 0.1f, 0}},
      {"face -z", {0, 0, -1}, {0.2f, -0.3f, -core.z()}},
      {"edge x/y", btVector3(1, 1, 0).normalized(), {core.x(), core.y(), 0}},
      {"corner", btVector3(1, -1, 1).normalized(), {core.x(), -core.y(), core.z()}},
  };
  const btQuaternion turns[] = {btQuaternion::getIdentity(), btQuaternion(btVector3(1, 2, 3).normalized(), 0.7f)};
  // Offsets from the threshold: inside it, at it, and around the dispatcher's millimetre of
  // allowance for rounding.
  const btScalar offsets[] = {-0.01f, -1e-4f, 0, 1e-4f, 5e-4f, 9e-4f, 1.1e-3f, 2e-3f, 0.05f};
  const btTransform box = At({0.5f, 1.5f, -2.0f}, btQuaternion(btVector3(0, 1, 0), 0.4f));
  for (const Visitor& visitor : Visitors()) {
    auto shape = visitor.make();
    btScalar threshold = Threshold(*shape);
    for (const Feature& f : features)
      for (const btQuaternion& turn : turns)
        for (btScalar offset : offsets) {
          btVector3 nearest = NearestPoint(*shape, turn, f.direction);
          auto place = [&](btScalar gap) {
            // Local to the box; the visitor's nearest point sits `gap` beyond the rounded box.
            return box * At(f.anchor + f.direction * (margin + gap) - nearest, turn);
          };
          std::vector<btTransform> poses = {place(-0.05f), place(threshold + offset), place(threshold + offset),
                                            place(threshold + offset + 1e-5f), place(0.3f)};
          std::string label = std::string(f.name) + ", offset " + std::to_string(offset) +
                              (turn == btQuaternion::getIdentity() ? "" : ", turned");
          ExpectBulletsTriggerManifolds(visitor.name, *shape, {box}, poses, label);
          ExpectBulletsManifolds(TriggerShape(), 0, visitor.name, *shape, {box}, poses, label + ", solid box");
        }
  }
}

// Whole crossings: through a face at a run, a stop at the face and a slow retreat (points that
// linger while their drift stays small), a yawing pass along an edge, a tumbling pass over a
// corner, and a trigger that moves onto a visitor standing still.
struct Path {
  const char* name;
  std::function<void(int, const btCollisionShape&, btTransform&, btTransform&)> pose;  // step, visitor -> poses
  int steps;
};

const std::vector<Path>& Crossings() {
  static const std::vector<Path> kPaths = {
      {"run through a face",
       [](int i, const btCollisionShape&, btTransform&, btTransform& v) { v = At({0.3f, 0.1f, -1.2f + 0.045f * static_cast<float>(i)}); }, 60},
      {"stop at a face, then back off slowly",
       [](int i, const btCollisionShape&, btTransform&, btTransform& v) {
         float z = i < 40 ? -0.9f + 0.012f * static_cast<float>(i) : i < 50 ? -0.42f : -0.42f - 0.002f * static_cast<float>(i - 50);
         v = At({-0.2f, 0, z});
       },
       110},
      {"yaw along a face and past its edge, weaving a centimetre in and out",
       [](int i, const btCollisionShape& shape, btTransform&, btTransform& v) {
         float t = static_cast<float>(i);
         btQuaternion yaw(btVector3(0, 1, 0), 0.06f * t);
         btVector3 nearest = NearestPoint(shape, yaw, btVector3(1, 0, 0));
         v = At({1.0f + 0.01f * std::sin(0.3f * t) - nearest.x(), 0.2f, -0.6f + 0.02f * t}, yaw);
       },
       50},
      {"tumble over a corner",
       [](int i, const btCollisionShape&, btTransform&, btTransform& v) {
         float t = static_cast<float>(i);
         v = At({1.05f + 0.002f * t, 1.1f - 0.004f * t, -0.9f + 0.03f * t}, btQuaternion(btVector3(1, 1, 0).normalized(), 0.1f * t));
       },
       60},
      {"the fixed shape moves onto a still visitor",
       [](int i, const btCollisionShape&, btTransform& b, btTransform& v) {
         float t = static_cast<float>(i);
         b = At({0, 0, -1.5f + 0.03f * t}, btQuaternion(btVector3(0, 0, 1), 0.02f * t));
         v = At({0.4f, -0.5f, 0});
       },
       100},
  };
  return kPaths;
}

// The poses of a path, step by step.
void Poses(const Path& path, const btCollisionShape& shape, std::vector<btTransform>& fixed,
           std::vector<btTransform>& visitor) {
  for (int i = 0; i < path.steps; ++i) {
    btTransform f = btTransform::getIdentity(), v = btTransform::getIdentity();
    path.pose(i, shape, f, v);
    fixed.push_back(f);
    visitor.push_back(v);
  }
}

TEST(TriggerDispatcherTest, CrossingsKeepBulletsManifoldAtEveryStep) {
  for (const Visitor& visitor : Visitors())
    for (const Path& path : Crossings()) {
      auto shape = visitor.make();
      std::vector<btTransform> boxes, poses;
      Poses(path, *shape, boxes, poses);
      ExpectBulletsTriggerManifolds(visitor.name, *shape, boxes, poses, path.name);
    }
}

// Solid pairs take the same shortcuts but for the one inside a trigger, and the solver must see
// Bullet's contacts: the crossings again, against a solid box, a box big enough to hold the
// visitors, a capsule lying across the way and a hull.
TEST(TriggerDispatcherTest, SolidPairsKeepBulletsManifoldAtEveryStep) {
  btBoxShape big(btVector3(2, 2, 2));
  btCapsuleShapeX capsule(0.3f, 1.4f);
  auto hull = Hull();
  struct Fixed {
    const char* name;
    btCollisionShape& shape;
  };
  const Fixed fixed[] = {{"box", TriggerShape()}, {"big box", big}, {"capsule", capsule}, {"hull", *hull}};
  for (const Fixed& f : fixed)
    for (const Visitor& visitor : Visitors()) {
      auto shape = visitor.make();
      int points = 0;
      for (const Path& path : Crossings()) {
        std::vector<btTransform> at, poses;
        Poses(path, *shape, at, poses);
        points += ExpectBulletsManifolds(f.shape, 0, visitor.name, *shape, at, poses, std::string(path.name) + " by a " + f.name);
      }
      EXPECT_GT(points, 0) << visitor.name << " never came near the " << f.name;
    }
}

}  // namespace
