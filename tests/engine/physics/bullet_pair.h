#pragma once
// Two Bullet collision worlds of one fixed object and one visitor, for comparing a shortcut of the
// engine's with Bullet's own answer: both are posed alike at every step and must hold the same
// contact manifolds, point for point and bit for bit.

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace physicstest {

class BulletPair {
 public:
  /// `fixed` is static (with `fixedFlags` added), the visitor kinematic.
  BulletPair(std::unique_ptr<btCollisionDispatcher> dispatcher, btCollisionShape& fixed, int fixedFlags,
             btCollisionShape& visitor)
      : dispatcher_(std::move(dispatcher)) {
    world_ = std::make_unique<btCollisionWorld>(dispatcher_.get(), &broadphase_, &Config());
    fixed_.setCollisionShape(&fixed);
    fixed_.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | fixedFlags);
    visitor_.setCollisionShape(&visitor);
    visitor_.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    visitor_.forceActivationState(DISABLE_DEACTIVATION);
    world_->addCollisionObject(&fixed_);
    world_->addCollisionObject(&visitor_);
  }
  ~BulletPair() {
    world_->removeCollisionObject(&visitor_);
    world_->removeCollisionObject(&fixed_);
  }
  BulletPair(const BulletPair&) = delete;
  BulletPair& operator=(const BulletPair&) = delete;

  /// One configuration for every world: its pools are large, and hold nothing between worlds.
  static btDefaultCollisionConfiguration& Config() {
    static btDefaultCollisionConfiguration config;
    return config;
  }

  void Step(const btTransform& fixed, const btTransform& visitor) {
    fixed_.setWorldTransform(fixed);
    visitor_.setWorldTransform(visitor);
    world_->performDiscreteCollisionDetection();
  }
  int Manifolds() const { return dispatcher_->getNumManifolds(); }
  const btPersistentManifold& Manifold(int i) const { return *dispatcher_->getManifoldByIndexInternal(i); }

 private:
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  btDbvtBroadphase broadphase_;
  std::unique_ptr<btCollisionWorld> world_;
  btCollisionObject fixed_, visitor_;
};

inline std::string DescribePoints(const btPersistentManifold& m) {
  std::string s = std::to_string(m.getNumContacts()) + " points:";
  for (int i = 0; i < m.getNumContacts(); ++i) s += " " + std::to_string(m.getContactPoint(i).getDistance());
  return s;
}

/// Expects `got` to hold `want`'s manifolds exactly; returns the number of points compared.
inline int ExpectSameManifolds(const BulletPair& want, const BulletPair& got, const std::string& where) {
  EXPECT_EQ(got.Manifolds(), want.Manifolds()) << where;
  if (got.Manifolds() != want.Manifolds()) return 0;
  int points = 0;
  for (int i = 0; i < want.Manifolds(); ++i) {
    const btPersistentManifold& a = want.Manifold(i);
    const btPersistentManifold& b = got.Manifold(i);
    EXPECT_EQ(b.getNumContacts(), a.getNumContacts())
        << where << ": Bullet has " << DescribePoints(a) << ", the engine " << DescribePoints(b);
    if (b.getNumContacts() != a.getNumContacts()) continue;
    for (int p = 0; p < a.getNumContacts(); ++p) {
      const btManifoldPoint& x = a.getContactPoint(p);
      const btManifoldPoint& y = b.getContactPoint(p);
      std::string at = where + ", point " + std::to_string(p);
      EXPECT_EQ(y.getDistance(), x.getDistance()) << at;
      EXPECT_EQ(y.getLifeTime(), x.getLifeTime()) << at;
      EXPECT_EQ(y.m_index1, x.m_index1) << at;
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(y.m_normalWorldOnB[k], x.m_normalWorldOnB[k]) << at << ", normal";
        EXPECT_EQ(y.m_localPointA[k], x.m_localPointA[k]) << at << ", point on A";
        EXPECT_EQ(y.m_localPointB[k], x.m_localPointB[k]) << at << ", point on B";
      }
    }
    points += a.getNumContacts();
  }
  return points;
}

}  // namespace physicstest
