// Ray casts: distance, layer mask, triggers, the collider hit inside a compound, mesh surfaces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/mesh_collider.h"
#include "physics_fixture.h"

namespace {

using engine::QueryTriggers;
using engine::RaycastHit;
using engine::Vec3;
using physicstest::PhysicsTest;

TEST_F(PhysicsTest, RayHitsTheNearestColliderWithinTheDistance) {
  engine::GameObject& ground = Ground();  // top face at y = 0
  engine::GameObject& shelf = Create("shelf");
  shelf.GetTransform().SetPosition({0, 2, 0});
  shelf.AddComponent<engine::BoxCollider>().SetSize({1, 0.2f, 1});
  RaycastHit hit;
  ASSERT_TRUE(World().Raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject, &shelf);
  EXPECT_NEAR(hit.distance, 2.9f, 1e-4f);
  EXPECT_NEAR(hit.point.y, 2.1f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  EXPECT_EQ(hit.rigidbody, nullptr);
  // Beside the shelf the ground is 5 away: found within 5.01, not within 4.99.
  EXPECT_TRUE(World().Raycast({2, 5, 0}, {0, -1, 0}, hit, 5.01f));
  EXPECT_EQ(hit.gameObject, &ground);
  EXPECT_FALSE(World().Raycast({2, 5, 0}, {0, -1, 0}, hit, 4.99f));
  // The direction need not be unit length; a zero one hits nothing.
  EXPECT_TRUE(World().Raycast({2, 5, 0}, {0, -10, 0}, 5.01f));
  EXPECT_FALSE(World().Raycast({2, 5, 0}, {0, 0, 0}));
}

TEST_F(PhysicsTest, RayHonoursTheLayerMaskAndTheTriggerChoice) {
  engine::GameObject& ground = Ground();
  ground.SetLayer(3);
  engine::GameObject& roof = Create("roof");
  roof.GetTransform().SetPosition({0, 2, 0});
  roof.AddComponent<engine::BoxCollider>();
  roof.SetLayer(4);
  engine::GameObject& mist = Create("mist");
  mist.GetTransform().SetPosition({0, 4, 0});
  mist.AddComponent<engine::BoxCollider>().SetTrigger(true);
  engine::GameObject& hidden = Create("hidden");
  hidden.GetTransform().SetPosition({0, 6, 0});
  hidden.AddComponent<engine::BoxCollider>();
  hidden.SetLayer(engine::kIgnoreRaycastLayer);

  struct Case {
    uint32_t mask;
    QueryTriggers triggers;
    const char* expected;  // null: no hit
  };
  const Case cases[] = {
      {engine::kDefaultRaycastLayers, QueryTriggers::UseGlobal, "mist"},
      {engine::kDefaultRaycastLayers, QueryTriggers::Ignore, "roof"},
      {engine::kAllLayers, QueryTriggers::Ignore, "hidden"},
      {1u << 3, QueryTriggers::Collide, "ground"},
      {(1u << 3) | (1u << 4), QueryTriggers::Ignore, "roof"},
      {1u << 5, QueryTriggers::Collide, nullptr},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool found = World().Raycast({0, 10, 0}, {0, -1, 0}, hit, 100.0f, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(found) << c.mask;
      continue;
    }
    ASSERT_TRUE(found) << c.expected;
    EXPECT_EQ(hit.gameObject->Name(), c.expected);
  }
  World().SetQueriesHitTriggers(false);
  RaycastHit hit;
  ASSERT_TRUE(World().Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject->Name(), "roof");
}

TEST_F(PhysicsTest, RayNamesTheChildColliderOfABody) {
  engine::GameObject& root = Create("body");
  for (float x : {-2.0f, 2.0f}) {
    engine::GameObject& part = Create(x < 0 ? "left" : "right", &root.GetTransform());
    part.GetTransform().SetLocalPosition({x, 0, 0});
    part.AddComponent<engine::SphereCollider>();
    if (x > 0) part.SetLayer(7);
  }
  engine::Rigidbody& rb = root.AddComponent<engine::Rigidbody>();
  rb.SetKinematic(true);
  RaycastHit hit;
  ASSERT_TRUE(World().Raycast({2, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject->Name(), "right");
  EXPECT_EQ(hit.rigidbody, &rb);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_FALSE(World().Raycast({2, 5, 0}, {0, -1, 0}, hit, 10.0f, ~(1u << 7)));
  ASSERT_TRUE(World().Raycast({-2, 5, 0}, {0, -1, 0}, hit, 10.0f, ~(1u << 7)));
  EXPECT_EQ(hit.gameObject->Name(), "left");
}

TEST_F(PhysicsTest, RayMaskFindsCollidersByTheirOwnLayerAtOnce) {
  // Rays search only the layers their mask names: a body whose child sits on another layer, and
  // a collider that changed layer since the last step, are found by the collider's layer.
  engine::GameObject& root = Create("body");
  engine::GameObject& part = Create("part", &root.GetTransform());
  part.AddComponent<engine::SphereCollider>();
  part.SetLayer(7);
  Create("tail", &root.GetTransform()).AddComponent<engine::SphereCollider>().SetCenter({3, 0, 0});
  root.AddComponent<engine::Rigidbody>().SetKinematic(true);
  engine::GameObject& crate = Create("crate");
  crate.GetTransform().SetPosition({6, 0, 0});
  crate.AddComponent<engine::BoxCollider>();
  crate.SetLayer(4);
  Simulate(1);
  auto hitName = [&](float x, uint32_t mask) -> std::string {
    RaycastHit hit;
    return World().Raycast({x, 5, 0}, {0, -1, 0}, hit, 10.0f, mask) ? hit.gameObject->Name() : "";
  };
  EXPECT_EQ(hitName(0, 1u << 7), "part");
  EXPECT_EQ(hitName(3, 1u << 7), "");
  EXPECT_EQ(hitName(3, 1u << 0), "tail");
  EXPECT_EQ(hitName(6, 1u << 4), "crate");
  crate.SetLayer(5);
  part.SetLayer(9);
  EXPECT_EQ(hitName(6, 1u << 4), "");
  EXPECT_EQ(hitName(6, 1u << 5), "crate");
  EXPECT_EQ(hitName(0, 1u << 7), "");
  EXPECT_EQ(hitName(0, 1u << 9), "part");
}

TEST_F(PhysicsTest, RayMeetsATurnedBoxOnTheFaceItEnters) {
  // A unit cube turned 45 degrees about z, centred at the origin: a diamond in x-y with corners
  // sqrt(1/2) from the centre and faces whose normals lie diagonally.
  engine::GameObject& cube = Create("cube");
  cube.GetTransform().SetRotation(engine::Quat::Euler(0, 0, 45));
  cube.AddComponent<engine::BoxCollider>();
  const float half = std::sqrt(0.5f);
  struct Case {
    Vec3 origin, direction;
    float distance;
    Vec3 normal;
  };
  const Case cases[] = {
      {{-5, 0.2f, 0}, {1, 0, 0}, 5.2f - half, {-half, half, 0}},
      {{5, -0.2f, 0.4f}, {-1, 0, 0}, 5.2f - half, {half, -half, 0}},
      {{0.25f, 5, 0}, {0, -1, 0}, 5 - (half - 0.25f), {half, half, 0}},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast(c.origin, c.direction, hit)) << c.origin.x;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.origin.x;
    EXPECT_NEAR((hit.normal - c.normal).Magnitude(), 0.0f, 1e-3f) << c.origin.x;
  }
  // Past the edge the ray misses; along a face it may not come closer than the face.
  EXPECT_FALSE(World().Raycast({-5, 0, 0.6f}, {1, 0, 0}));
  EXPECT_FALSE(World().Raycast({-5, 2, 0}, {1, 0, 0}));
}

TEST_F(PhysicsTest, RayStartingInsideAColliderPassesThroughIt) {
  // A probe from inside the probing body (a ground check) sees what lies beneath the body.
  Ground();
  Ball({0, 0.5f, 0});
  engine::GameObject& crate = Create("crate");
  crate.GetTransform().SetPosition({3, 0.5f, 0});
  crate.AddComponent<engine::BoxCollider>();
  for (float x : {0.0f, 3.0f}) {
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({x, 0.6f, 0}, {0, -1, 0}, hit, 0.62f));
    EXPECT_EQ(hit.gameObject->Name(), "ground") << x;
    EXPECT_NEAR(hit.distance, 0.6f, 1e-4f);
  }
}

TEST_F(PhysicsTest, StaticTriangleMeshIsHitOnItsSurface) {
  // A ramp: one quad rising from y = 0 at z = 0 to y = 2 at z = 4, 2 wide.
  std::vector<engine::Vertex> v(4);
  v[0].position = {-1, 0, 0};
  v[1].position = {1, 0, 0};
  v[2].position = {1, 2, 4};
  v[3].position = {-1, 2, 4};
  auto mesh = std::make_shared<engine::Mesh>("ramp", v, std::vector<uint32_t>{0, 2, 1, 0, 3, 2});
  engine::GameObject& ramp = Create("ramp");
  ramp.AddComponent<engine::MeshCollider>().SetSharedMesh(mesh);
  RaycastHit hit;
  ASSERT_TRUE(World().Raycast({0, 5, 2}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-2f);
  EXPECT_GT(hit.normal.y, 0.8f);
  // A ball rolls down it.
  engine::Rigidbody& ball = Ball({0, 2.6f, 3.5f});
  Simulate(100);
  EXPECT_LT(ball.GetTransform().Position().z, 0.5f);
  EXPECT_GT(ball.GetTransform().Position().y, -5.0f);
}

TEST_F(PhysicsTest, MeshColliderWithoutAMeshWarnsAndCollidesWithNothing) {
  std::vector<std::string> warnings;
  auto old = engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::Warning) warnings.emplace_back(line);
  });
  engine::GameObject& o = Create("broken");
  engine::MeshCollider& mc = o.AddComponent<engine::MeshCollider>();
  engine::GameObject& body = Create("body");
  body.GetTransform().SetPosition({5, 0, 0});
  body.AddComponent<engine::MeshCollider>().SetConvex(true);
  body.AddComponent<engine::Rigidbody>().SetKinematic(true);
  EXPECT_FALSE(World().Raycast({0, 5, 0}, {0, -1, 0}));
  EXPECT_FALSE(World().Raycast({5, 5, 0}, {0, -1, 0}));
  Simulate(1);
  engine::Log::SetSink(old);
  ASSERT_EQ(warnings.size(), 2u);
  auto names = [&](const char* name) {
    return std::count_if(warnings.begin(), warnings.end(), [&](auto& w) { return w.find(name) != std::string::npos; });
  };
  EXPECT_EQ(names("\"broken\""), 1);
  EXPECT_EQ(names("\"body\""), 1);
  // Given a mesh later, both collide.
  std::vector<engine::Vertex> v(4);
  v[0].position = {-1, 0, -1};
  v[1].position = {1, 0, -1};
  v[2].position = {1, 0, 1};
  v[3].position = {0, 1, 0};
  auto mesh = std::make_shared<engine::Mesh>("tetra", v, std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2});
  mc.SetSharedMesh(mesh);
  body.GetComponent<engine::MeshCollider>()->SetSharedMesh(mesh);
  engine::RaycastHit hit;
  ASSERT_TRUE(World().Raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 0.01f);
  ASSERT_TRUE(World().Raycast({5, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody, body.GetComponent<engine::Rigidbody>());
}

// A line of boxes along z beside and across a sight line from (0, 1, 0) towards +z, 10 m long.
TEST_F(PhysicsTest, SweptCubeReportsTheLayersOfWhatItPassesNear) {
  auto box = [this](const char* name, Vec3 position, Vec3 size, int layer, bool trigger = false) {
    engine::GameObject& o = Create(name);
    o.GetTransform().SetPosition(position);
    engine::BoxCollider& collider = o.AddComponent<engine::BoxCollider>();
    collider.SetSize(size);
    collider.SetTrigger(trigger);
    o.SetLayer(layer);
  };
  box("beside", {0.8f, 1, 4}, {0.2f, 0.2f, 0.2f}, 3);    // 0.7 m from the line
  box("grazing", {0, 1.35f, 6}, {0.2f, 0.2f, 0.2f}, 4);  // 0.25 m above it
  box("mist", {0, 1, 2}, {1, 1, 1}, 5, true);            // a trigger on the line
  box("beyond", {0, 1, 12}, {1, 1, 1}, 6);               // past the end
  struct Case {
    float radius;
    uint32_t mask;
    QueryTriggers triggers;
    uint32_t expected;
  };
  const Case cases[] = {
      {0.1f, engine::kAllLayers, QueryTriggers::Ignore, 0},
      {0.1f, engine::kAllLayers, QueryTriggers::Collide, 1u << 5},
      {0.3f, engine::kAllLayers, QueryTriggers::Ignore, 1u << 4},
      {0.7f, engine::kAllLayers, QueryTriggers::Ignore, (1u << 3) | (1u << 4)},
      {0.7f, 1u << 3, QueryTriggers::Ignore, 1u << 3},
      {0.7f, 1u << 7, QueryTriggers::Collide, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(World().LayersAlong({0, 1, 0}, {0, 0, 1}, 10.0f, c.radius, c.mask, c.triggers), c.expected)
        << "radius " << c.radius << " mask " << c.mask;
  EXPECT_EQ(World().LayersAlong({0, 1, 0}, {0, 0, 1}, 20.0f, 0.1f, engine::kAllLayers, QueryTriggers::Ignore), 1u << 6);
  EXPECT_EQ(World().LayersAlong({0, 1, 0}, {0, 0, 0}, 20.0f, 5.0f), 0u);
}

// The promise callers rely on: a ray from anywhere inside the cube, along the sweep, hits
// nothing on a layer the sweep left out. Seeded scenes of turned boxes and balls, random lines.
TEST_F(PhysicsTest, NoRayInsideTheSweptCubeHitsALayerTheSweepLeftOut) {
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  };
  auto in = [&next](float low, float high) { return low + (high - low) * next(); };
  for (int i = 0; i < 60; ++i) {
    engine::GameObject& o = Create("part");
    o.GetTransform().SetPosition({in(-10, 10), in(-3, 3), in(-10, 10)});
    o.GetTransform().SetRotation(engine::Quat::Euler(in(0, 90), in(0, 90), in(0, 90)));
    if (i % 3 == 0) o.AddComponent<engine::SphereCollider>().SetRadius(in(0.1f, 1.0f));
    else o.AddComponent<engine::BoxCollider>().SetSize({in(0.1f, 3), in(0.1f, 3), in(0.1f, 3)});
    o.SetLayer(3 + i % 5);
  }
  int hits = 0;
  for (int line = 0; line < 400; ++line) {
    Vec3 origin{in(-10, 10), in(-3, 3), in(-10, 10)};
    Vec3 direction = Vec3{in(-1, 1), in(-1, 1), in(-1, 1)}.Normalized();
    if (direction == Vec3{}) continue;
    float length = in(0.5f, 8), radius = in(0, 0.5f);
    uint32_t near = World().LayersAlong(origin, direction, length, radius, engine::kAllLayers, QueryTriggers::Ignore);
    for (int ray = 0; ray < 6; ++ray) {
      Vec3 offset{in(-radius, radius), in(-radius, radius), in(-radius, radius)};
      RaycastHit hit;
      if (!World().Raycast(origin + offset, direction, hit, length, engine::kAllLayers, QueryTriggers::Ignore)) continue;
      ++hits;
      EXPECT_TRUE(near & (1u << hit.gameObject->Layer())) << "line " << line << " ray " << ray;
    }
  }
  EXPECT_GT(hits, 100);  // the scene is dense enough to test something
}

}  // namespace
