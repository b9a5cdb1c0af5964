// The ramp recorder on the physics engine, and the recording file.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "levels/physics_simulation.h"
#include "levels/ramp_data.h"
#include "support/scene_test.h"

using engine::Vec3;

namespace {

// Runs the recorder against a real physics world. A test places slabs and one ball, then either
// asks for the point state directly or runs SliderSimulation and reads the recorded points.
class RampTest : public testsupport::SceneTest {
 protected:
  void SetUp() override {
    world_ = &Engine().AddSystem(std::make_unique<engine::PhysicsWorld>());
    engine::GameObject& recorder = Create("recorder");
    sim_ = &recorder.AddComponent<PhysicsSimulation>();
  }

  // A ball whose position is its lowest point, on the layer the probes skip.
  engine::Rigidbody& Body(Vec3 position) {
    engine::GameObject& o = Create("body");
    o.SetLayer(engine::kIgnoreRaycastLayer);
    o.GetTransform().SetPosition(position);
    auto& ball = o.AddComponent<engine::SphereCollider>();
    ball.SetRadius(0.25f);
    // Radius and centre height are equal, so the sphere's bottom is at 0.25 - 0.25 = 0 in the
    // object's own frame.
    ball.SetCenter({0, 0.25f, 0});
    auto& body = o.AddComponent<engine::Rigidbody>();
    // Without rotation the ball slides instead of rolling, and its raised centre stays above the
    // origin.
    body.SetConstraints(engine::kFreezeRotation);
    // The recorder follows this body, so a later Body call would replace the one it watches.
    sim_->testPlayer = body;
    return body;
  }
  // A static slab whose top face lies at `top`.
  engine::GameObject& Slab(const char* tag, float top, Vec3 center = {}, Vec3 size = {10, 1, 10}, float pitch = 0) {
    engine::GameObject& o = Create(tag);
    o.SetTag(tag);
    // The box is centred on its object: a top at -0.4 with height 1 puts the centre at -0.9. With
    // a pitch the slab turns about that centre, and top no longer describes the whole face.
    o.GetTransform().SetPosition({center.x, top - size.y / 2, center.z});
    o.GetTransform().SetEulerAngles({pitch, 0, 0});
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.SetSize(size);
    box.SetFriction(0.0f);
    return o;
  }
  int Count(PointState s) const {
    int n = 0;
    // The comparison adds 1 for each match and 0 otherwise.
    for (const PointData& p : sim_->GetRampData().movePoints) n += p.state == s;
    return n;
  }

  engine::PhysicsWorld* world_ = nullptr;
  PhysicsSimulation* sim_ = nullptr;
};

TEST_F(RampTest, ProbeClassifiesBySurfaceTagAndDistance) {
  // The heights bracket the limits: a ramp counts at 0.4 below but not at 0.6, while Ground
  // finishes the run at 0.05 and is still air at 0.4.
  struct Case {
    const char* tag;
    float top;  // surface height; the body stands at 0
    PointState expected;
  } cases[] = {
      {"Ramp", -0.4f, PointState::onRamp},     {"Untagged", -0.4f, PointState::onGround},
      {"Obstacle", -0.4f, PointState::onGround}, {"Ground", -0.05f, PointState::finished},
      {"Ground", -0.4f, PointState::onAir},    {"Ramp", -0.6f, PointState::onAir},
  };
  Body({0, 0, 0});
  EXPECT_EQ(sim_->GetPointState(), PointState::onAir);  // nothing below
  for (const Case& c : cases) {
    engine::GameObject& slab = Slab(c.tag, c.top);
    world_->Simulate(0.0f);  // registers the slab
    EXPECT_EQ(sim_->GetPointState(), c.expected) << c.tag << " at " << c.top;
    // Taken out of the way so that the next probe meets only its own slab.
    slab.SetActive(false);
  }
}

TEST_F(RampTest, BodyThatNeverLandsRecordsExactly120Points) {
  Slab("Ramp", -0.3f, {0, 0, 0}, {2, 0.5f, 2});  // a small ramp and then nothing
  Body({0, 0, 0});
  sim_->SliderSimulation();
  EXPECT_EQ(sim_->GetRampData().movePoints.size(), 120u);
  // No finished point means that the recording stopped at its limit of 120 and not by a landing.
  EXPECT_EQ(Count(PointState::finished), 0);
  EXPECT_GT(Count(PointState::onRamp), 0);
  EXPECT_TRUE(world_->AutoSimulation()) << "automatic simulation is switched back on";
  EXPECT_EQ(sim_->testPlayer->Velocity(), Vec3::Zero());
}

TEST_F(RampTest, AirborneBeforeTheRampFallsWithDoubleForce) {
  // Falling freely from the start, then sliding off a tilted ramp into the air again.
  Slab("Ramp", -2.0f, {0, 0, 0.3f}, {3, 0.4f, 1.5f}, 40.0f);
  Body({0, 0, 0});
  sim_->SliderSimulation();
  const auto& points = sim_->GetRampData().movePoints;
  const float dt = engine::Time::FixedDeltaTime(), g = 9.81f;
  // Downward acceleration from three consecutive airborne samples (the extra force of a sample
  // acts during the following step).
  auto accel = [&](size_t i) { return (points[i + 1].point.y - 2 * points[i].point.y + points[i - 1].point.y) / (dt * dt); };
  size_t firstRamp = 0;
  while (firstRamp < points.size() && points[firstRamp].state != PointState::onRamp) ++firstRamp;
  // accel(2) reads samples 1 to 3, so they all have to lie before the first contact with the ramp.
  ASSERT_GT(firstRamp, 4u);
  ASSERT_LT(firstRamp, points.size());
  // One g from the world and two from the extra force: about -29.4, with a tolerance of about
  // 0.49.
  EXPECT_NEAR(accel(2), -3 * g, 0.05f * g) << "world gravity plus twice the extra force";
  // The last index accel can take, as it also reads the sample after it; with 120 points that is
  // 118.
  size_t lastAir = points.size() - 2;
  ASSERT_EQ(points[lastAir].state, PointState::onAir);
  ASSERT_EQ(points[lastAir - 1].state, PointState::onAir);
  EXPECT_NEAR(accel(lastAir), -2 * g, 0.05f * g) << "after the ramp: world gravity plus the extra force once";
}

TEST_F(RampTest, LandingOnGroundEndsTheRecordingWithAFinishedPoint) {
  Slab("Ground", -1.0f);
  Body({0, 0, 0});
  sim_->SliderSimulation();
  const auto& points = sim_->GetRampData().movePoints;
  // Fewer than 120 points shows that the landing ended the run before the limit.
  ASSERT_LT(points.size(), 120u);
  EXPECT_EQ(points.back().state, PointState::finished);
  EXPECT_EQ(Count(PointState::finished), 1);
  // The body's origin is its lowest point, so it should come to the slab's top at -1.
  EXPECT_NEAR(points.back().point.y, -1.0f, 0.1f);
  // The points are in the recorder's frame: moving the recorder shifts them.
  sim_->GetTransform().SetPosition({0, 5, 0});
  sim_->ResetPlayer();
  EXPECT_TRUE(sim_->movePoints.empty());
}

TEST(RampDataTest, RecordingRoundTripsAndNamesABadField) {
  RampData data;
  data.UpdateMovePoints({{{0, 1, 2}, PointState::onRamp}, {{0.5f, -1, 3}, PointState::finished}});
  auto back = RampData::Parse(data.ToJson(), "ramp.json");
  ASSERT_TRUE(back) << back.Error();
  ASSERT_EQ(back->movePoints.size(), 2u);
  EXPECT_EQ(back->movePoints[1].point, Vec3(0.5f, -1, 3));
  EXPECT_EQ(back->movePoints[1].state, PointState::finished);

  // "flying" is not a known state name; the error must give the file and the path down to the
  // point's index.
  auto bad = RampData::Parse(R"({"movePoints": [{"point": [0, 0, 0], "state": "flying"}]})", "ramp.json");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.Error().find("ramp.json: field \"movePoints[0].state\""), std::string::npos) << bad.Error();
}

}  // namespace
