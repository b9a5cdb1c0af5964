// The dispatcher's triangle shortcut against Bullet's own: two collision worlds that differ only
// in their dispatcher carry visitors over a leaning triangle-mesh deck, along its rail and up a
// ramp, at heights around the contact threshold, and must hold the same contact manifold at every
// step, bit for bit.

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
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

using physicstest::BulletPair;

// The track leans in the mesh's own space, so that triangles' bounds are boxes rather than flat
// and reach the narrowphase beside a visitor, not only under it.
btQuaternion Lean() { return btQuaternion(btVector3(0.3f, 0, 1).normalized(), 0.35f); }

// A deck 4 m wide along z, a rail along its +x edge of long thin triangles, and a ramp rising
// across the deck further on.
btTriangleMesh& Track() {
  static btTriangleMesh* mesh = [] {
    auto* m = new btTriangleMesh();
    auto add = [m](btVector3 a, btVector3 b, btVector3 c) {
      m->addTriangle(quatRotate(Lean(), a), quatRotate(Lean(), b), quatRotate(Lean(), c));
    };
    for (int i = 0; i < 4; ++i) {
      float z0 = -10.0f + 5.0f * static_cast<float>(i), z1 = z0 + 5.0f;
      add({-2, 0, z0}, {2, 0, z0}, {2, 0, z1});
      add({-2, 0, z0}, {2, 0, z1}, {-2, 0, z1});
      add({2, 0, z0}, {2, 0.6f, z1}, {2, 0, z1});
      add({2, 0, z0}, {2, 0.6f, z0}, {2, 0.6f, z1});
    }
    add({-2, 0, 6}, {2, 0, 6}, {2, 1.5f, 9});
    add({-2, 0, 6}, {2, 1.5f, 9}, {-2, 1.5f, 9});
    return m;
  }();
  return *mesh;
}

struct Visitor {
  const char* name;
  std::function<std::unique_ptr<btCollisionShape>()> make;
};

const std::vector<Visitor>& Visitors() {
  static const std::vector<Visitor> kVisitors = {
      {"box", [] { return std::make_unique<btBoxShape>(btVector3(0.15f, 0.1f, 0.25f)); }},
      {"capsule", [] { return std::make_unique<btCapsuleShape>(0.2f, 0.8f); }},
      {"hull",  // a mesh collider's hull: sharp but for its small margin
       [] {
         auto hull = std::make_unique<btConvexHullShape>();
         for (int i = 0; i < 8; ++i)
           hull->addPoint({i & 1 ? 0.15f : -0.15f, i & 2 ? 0.1f : -0.1f, i & 4 ? 0.25f : -0.25f}, false);
         hull->setMargin(0.005f);
         hull->recalcLocalAabb();
         return hull;
       }},
      {"sphere", [] { return std::make_unique<btSphereShape>(0.3f); }},  // Bullet's sphere test throughout
  };
  return kVisitors;
}

btTransform At(btVector3 origin, btQuaternion rotation = btQuaternion::getIdentity()) {
  return btTransform(rotation, origin);
}

// The visitor's point farthest along -direction from its centre (turned), margins included.
btVector3 Nearest(const btCollisionShape& shape, const btQuaternion& turn, const btVector3& direction) {
  const auto& convex = static_cast<const btConvexShape&>(shape);
  return quatRotate(turn, convex.localGetSupportingVertex(quatRotate(turn.inverse(), -direction)));
}

TEST(TrianglePairTest, ContactsMatchBulletsAlongAMeshTrack) {
  btBvhTriangleMeshShape mesh(&Track(), true);
  mesh.setMargin(0.005f);  // as the engine builds meshes
  // Gaps to the triangles' planes around the threshold (0.6 to 1.3 cm for these sizes) beyond the
  // triangles' margin (5 mm), and the millimetre the shortcut allows for rounding.
  const btScalar gaps[] = {-0.02f, 0, 0.004f, 0.008f, 0.01f, 0.0115f, 0.013f, 0.0155f, 0.0175f, 0.02f, 0.3f};
  const btVector3 up(0, 1, 0), out(1, 0, 0);
  struct Path {
    const char* name;
    std::function<btTransform(int, btScalar, const btCollisionShape&)> pose;  // step, gap -> pose in the track
    int steps;
  };
  const std::vector<Path> paths = {
      {"roll along the deck",
       [&](int i, btScalar gap, const btCollisionShape& s) {
         float t = static_cast<float>(i);
         btQuaternion roll(btVector3(1, 0, 0), 0.2f * t);
         return At(btVector3(-0.5f, gap, -9.0f + 0.25f * t) - Nearest(s, roll, up), roll);
       },
       60},
      {"run beside the rail, weaving towards it",
       [&](int i, btScalar gap, const btCollisionShape& s) {
         float t = static_cast<float>(i);
         btQuaternion yaw(btVector3(0, 1, 0), 0.05f * t);
         btScalar weave = 0.01f * (1 + std::sin(0.4f * t));
         return At(btVector3(2.0f - gap - weave, 0.35f, -8.0f + 0.3f * t) - Nearest(s, yaw, -out), yaw);
       },
       50},
      {"climb the ramp",
       [&](int i, btScalar gap, const btCollisionShape& s) {
         float z = 4.0f + 0.1f * static_cast<float>(i);
         float ramp = z < 6 ? 0 : z > 9 ? 1.5f : 0.5f * (z - 6);
         return At(btVector3(0.7f, ramp + gap, z) - Nearest(s, btQuaternion::getIdentity(), up));
       },
       60},
  };
  // The track's lean and its place in the world.
  const btTransform track = At({3, -1, 2}, btQuaternion(btVector3(0, 1, 0), 0.3f)) * At({0, 0, 0}, Lean());
  const btTransform meshPose = At({3, -1, 2}, btQuaternion(btVector3(0, 1, 0), 0.3f));
  for (const Visitor& visitor : Visitors()) {
    auto shape = visitor.make();
    int points = 0;
    for (const Path& path : paths)
      for (btScalar gap : gaps) {
        BulletPair bullet(std::make_unique<btCollisionDispatcher>(&BulletPair::Config()), mesh, 0, *shape);
        BulletPair engine(std::make_unique<engine::physics_internal::TriggerDispatcher>(&BulletPair::Config()), mesh,
                          0, *shape);
        for (int i = 0; i < path.steps; ++i) {
          btTransform pose = track * path.pose(i, gap, *shape);
          bullet.Step(meshPose, pose);
          engine.Step(meshPose, pose);
          points += physicstest::ExpectSameManifolds(
              bullet, engine, std::string(path.name) + ", " + visitor.name + ", gap " + std::to_string(gap) +
                                  ", step " + std::to_string(i));
        }
      }
    EXPECT_GT(points, 0) << visitor.name << " never touched the mesh";
  }
}

}  // namespace
