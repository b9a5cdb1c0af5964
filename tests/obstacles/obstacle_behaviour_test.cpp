// The obstacle behaviours on small scenes: the collapsing road, the cannon and its balls, the
// hammer's wave and crack, see-through check points, the pool and the explosion bursts; and the
// loader's checks of authored tracks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/transform.h"
#include "levels/stage_template_loader.h"
#include "obstacles/animation_fixture.h"
#include "obstacles/cannon_reflect.h"
#include "obstacles/cannon_script.h"
#include "obstacles/explosion_manager.h"
#include "obstacles/falling_road_script.h"
#include "obstacles/hammer_effect_script.h"
#include "obstacles/obstacle_effects.h"
#include "obstacles/obstacle_transparency_check_point.h"
#include "obstacles/pool_object_flag.h"
#include "support/placeholder_racer.h"

using engine::Vec3;

namespace {

// 1/60 s frames, as in the game.
class BehaviourTest : public obstacletest::AnimationTest {
 protected:
  // The default engine config replaces the quarter-second frames of the base fixture, so tests
  // here count time in seconds and leave room for a frame or two. The base constructor still
  // creates the GameManager that drives the tracks.
  BehaviourTest() : AnimationTest(engine::EngineConfig{}) {}

  /// An explosion manager with the burst particle as its prefab, woken as a level wakes it.
  ToolScripts::Explosion3D::ExplosionManager& AddExplosionManager() {
    engine::GameObject& root = Create("explosions");
    engine::GameObject& prefab = ObstacleEffects::AddExplosionPrefab(root);
    // The root stays off while the manager is added, so explosionPrefab is already set when
    // switching the root on wakes the manager. Assigning it after the wake-up would be too late
    // for any set-up done there.
    root.SetActive(false);
    auto& manager = root.AddComponent<ToolScripts::Explosion3D::ExplosionManager>();
    manager.explosionPrefab = prefab;
    root.SetActive(true);
    return manager;
  }
};

// A road of `parts` parts (children 3 on) behind its trigger and two rails. With `asCopy` the road
// is built switched off, as a stage template is kept, and the road returned is a copy of it that
// wakes on its own, as a level's stage does.
FallingRoadScript& BuildRoad(engine::Scene& scene, int parts, bool asCopy = false) {
  engine::GameObject& root = scene.CreateObject("Falling Road");
  root.SetActive(false);
  // These three must be created before the parts: child order is what makes the parts begin at
  // index 3, and the tests reach them by index from kFirstPart on.
  for (const char* name : {"Road Trigger", "Rail L", "Rail R"}) scene.CreateObject(name, &root.GetTransform());
  for (int i = 0; i < parts; ++i) {
    auto& part = scene.CreateObject(("Road Part " + std::to_string(i)).c_str(), &root.GetTransform());
    // Part i rests at z = 5 + 2i, so four parts stand at 5, 7, 9 and 11. The road test repeats
    // this formula to find how far a part has moved, so the two must change together.
    part.GetTransform().SetLocalPosition({0, -0.3f, 5.0f + 2.0f * static_cast<float>(i)});
  }
  auto& road = root.AddComponent<FallingRoadScript>();
  if (!asCopy) {
    root.SetActive(true);
    return road;
  }
  // The template itself is left switched off; only the copy is activated, so just one road runs in
  // the scene.
  engine::GameObject& copy = scene.Instantiate(root);
  copy.SetActive(true);
  auto* copied = copy.GetComponent<FallingRoadScript>();
  // A fatal ASSERT needs a function returning void, so this is an EXPECT, and the template's road
  // is returned as a fallback to keep the reference valid.
  EXPECT_NE(copied, nullptr) << "the copy of the template carries its road";
  return copied ? *copied : road;
}

// The parameter is passed to BuildRoad as asCopy, so the same expectations hold for a road built
// in place and for a copied one.
class RoadTest : public BehaviourTest, public testing::WithParamInterface<bool> {};

TEST_P(RoadTest, ARoadCollapsesPartByPartFromTheFirstRacerAndComesBackWhole) {
  FallingRoadScript& road = BuildRoad(Scene(), 4, GetParam());
  std::vector<float> fallTimes;
  std::vector<StageRacer*> triggeredBy;
  // The handler keeps the time and the racer of each fall. It captures the two vectors by
  // reference, so they are declared before the subscription and outlive it.
  engine::Subscription sub = road.onStageFallen.Subscribe([&](engine::GameObject&, StageRacer* racer) {
    fallTimes.push_back(engine::Time::GameTime());
    triggeredBy.push_back(racer);
  });
  Step(30);
  EXPECT_TRUE(fallTimes.empty()) << "nothing falls before a racer steps on the road";
  auto& parts = road.GetTransform().Children();
  for (size_t c = FallingRoadScript::kFirstPart; c < parts.size(); ++c) {
    // Child indices are turned back into part numbers: child 5 is part 2, which rests at z = 9.
    // The offset must be above zero, which shows movement, yet tiny, which shows that the part has
    // not begun to drop.
    Vec3 rest{0, -0.3f, 5.0f + 2.0f * static_cast<float>(c - FallingRoadScript::kFirstPart)};
    float off = (parts[c]->LocalPosition() - rest).Magnitude();
    EXPECT_GT(off, 0.0f) << "part " << c << " trembles from the start";
    EXPECT_LE(off, 0.0051f) << "part " << c << " trembles about its place";
  }
  PlaceholderRacer* first = &Create("first").AddComponent<PlaceholderRacer>();
  PlaceholderRacer* second = &Create("second").AddComponent<PlaceholderRacer>();
  float start = engine::Time::GameTime();
  road.StartFalling(first);
  // Ten frames are about 0.17 s, well before the first fall at 0.45 s, so the second racer arrives
  // while the collapse is pending. If that call restarted the wait or replaced the racer, the
  // times or the triggeredBy checks below would fail.
  Step(10);
  road.StartFalling(second);  // changes nothing
  StepSeconds(2.5f);
  ASSERT_EQ(fallTimes.size(), 4u);
  // The first part falls 0.45 s after the trigger and each next one 0.2 s later, so the fourth
  // falls at 0.45 + 3 * 0.2 = 1.05.
  const float expected[] = {0.45f, 0.65f, 0.85f, 1.05f};
  // Within the frame that counts a pause out and the one that leaves it.
  for (size_t i = 0; i < 4; ++i) {
    // The tolerance of 2.5 frames is about 0.042 s, far less than the 0.2 s between parts, so a
    // part falling in its neighbour's turn is still caught.
    EXPECT_NEAR(fallTimes[i] - start, expected[i], 2.5f / 60.0f) << "part " << i;
    EXPECT_EQ(triggeredBy[i], first);
  }
  auto& children = road.GetTransform().Children();
  for (size_t c = FallingRoadScript::kFirstPart; c < children.size(); ++c)
    EXPECT_NEAR(children[c]->LocalPosition().y, -5.3f, 1e-3f) << "part " << c << " dropped 5 units";

  // No frame is stepped between the reset and the position checks, so ResetRoad has to put the
  // parts back itself and not leave it to a later update.
  road.ResetRoad();
  for (size_t c = FallingRoadScript::kFirstPart; c < children.size(); ++c)
    EXPECT_NEAR(children[c]->LocalPosition().y, -0.3f, 0.02f) << "part " << c << " is back (trembling)";
  EXPECT_FALSE(road.StartedToFall());
  road.StartFalling(second);
  // The wait lies between the first fall at 0.45 s and the second at 0.65 s, so one part falls.
  // The record was not cleared, hence 4 + 1 = 5 entries.
  StepSeconds(0.6f);
  EXPECT_EQ(fallTimes.size(), 5u);
  EXPECT_EQ(triggeredBy.back(), second);
}

INSTANTIATE_TEST_SUITE_P(BuiltInPlaceOrCopiedFromATemplate, RoadTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Copy" : "InPlace"; });

// A cannon with one ball over a deck whose top is at height 0; the ball faces +x.
class CannonTest : public BehaviourTest {
 protected:
  // Builds the whole cannon under a root that is switched off, and wakes it only once the
  // animation, ball and crack sprite are connected. The deck is 8 units wide and centred on the
  // origin, so it reaches from -4 to 4 along x and z.
  void SetUp() override {
    AddPhysicsWorld();
    engine::GameObject& deck = Create("deck");
    deck.GetTransform().SetPosition({0, -0.3f, 0});
    deck.AddComponent<engine::BoxCollider>().SetSize({8, 0.6f, 8});
    root_ = &Create("cannons");
    root_->SetActive(false);
    auto& animation = root_->AddComponent<AnimationScript>();
    // At speed 1 the phase grows by 1 per second, so the tests can read seconds since the start as
    // phase.
    animation.speedFactor = 1.0f;
    engine::GameObject& barrel = Create("barrel", &root_->GetTransform());
    AnimationData track;
    track.transform = &barrel;
    track.destValue = {-0.3f, 0, 0};
    animation.animations.push_back(track);
    ball_ = &Create("ball", &root_->GetTransform());
    ball_->GetTransform().SetLocalPosition({-2.0f, 1.1f, 0});
    ball_->GetTransform().SetLocalEulerAngles({0, 90, 0});
    ball_->GetTransform().SetLocalScale({0.75f, 0.75f, 0.75f});
    auto& sphere = ball_->AddComponent<engine::SphereCollider>();
    sphere.SetRadius(0.5f);
    // Without friction, contact with the deck does not brake the ball's travel along x.
    sphere.SetFriction(0.0f);
    body_ = &ball_->AddComponent<engine::Rigidbody>();
    body_->SetMass(100.0f);
    // Continuous collision keeps a fast ball from passing through the 0.6 thick deck between two
    // physics steps.
    body_->SetContinuousCollision(true);
    // The ball's forward sets the direction of its shot and its hops, so it must not roll; a
    // turning ball would change course at each landing.
    body_->SetConstraints(engine::kFreezeRotation);
    ball_->AddComponent<CannonReflect>();
    cannon_ = &root_->AddComponent<CannonScript>();
    cannon_->cannonAnimation = animation;
    cannon_->balls.emplace_back(ball_);
    // Ball and crack are both entry 0 of their lists, the index the tests give to BallFired and
    // CrackStep. The sprite lies 0.02 above the deck's top so that the two surfaces do not
    // coincide.
    cannon_->crackSprites.emplace_back(
        &ObstacleEffects::AddDeckSprite(*root_, "crack", {0, 0.02f, 0}, ObstacleEffects::CrackTexture(), 1.0f));
    root_->SetActive(true);
  }
  engine::GameObject* root_ = nullptr;
  engine::GameObject* ball_ = nullptr;
  engine::Rigidbody* body_ = nullptr;
  CannonScript* cannon_ = nullptr;
};

TEST_F(CannonTest, FiresAtItsPhaseFromTheBallsPlaceAndTheBallGoesOnAcrossLeavingACrackInTheMiddle) {
  // Its first landing comes about 0.45 along: in the middle of the deck.
  ball_->GetTransform().SetLocalPosition({-0.3f, 1.1f, 0});
  // The two waits bracket the firing phase: about 0.2 is short of 0.45, and about 0.5 in total is
  // past it.
  StepSeconds(0.2f);
  EXPECT_FALSE(cannon_->BallFired(0));
  StepSeconds(0.3f);  // phase 0.45 passed
  ASSERT_TRUE(cannon_->BallFired(0));
  // On along its forward (+x) across the deck, pressed down hard onto it.
  float maxHeight = 0.0f;
  bool cracked = false;
  for (int i = 0; i < 60; ++i) {
    Step();
    maxHeight = std::max(maxHeight, ball_->GetTransform().Position().y);
    // The result is gathered over the whole second, because the landing may come in any of these
    // frames. A negative step means that no crack has started.
    cracked |= cannon_->CrackStep(0) >= 0.0f;
  }
  EXPECT_GT(ball_->GetTransform().Position().x, 1.5f) << "the ball went on across the deck";
  EXPECT_LT(ball_->GetTransform().Position().y, 1.0f) << "pressed down, it stays near the deck";
  EXPECT_TRUE(cracked) << "a landing in the middle leaves a crack";
  EXPECT_GT(body_->Velocity().x, 2.0f);
}

TEST_F(CannonTest, ALandingOffTheMiddleLeavesNoCrackAndABodyGivesNoHop) {
  // Fired straight up (facing the sky): it lands where it left, far off the middle.
  ball_->GetTransform().SetLocalEulerAngles({-90, 0, 0});
  StepSeconds(2.0f);
  ASSERT_TRUE(cannon_->BallFired(0));
  EXPECT_LT(cannon_->CrackStep(0), 0.0f);

  // A body of its own (a kinematic slab) does not make the ball hop.
  engine::GameObject& slab = Create("slab");
  slab.AddComponent<engine::BoxCollider>().SetSize({1, 1, 1});
  slab.AddComponent<engine::Rigidbody>().SetKinematic(true);
  // The collision is filled in by hand and given straight to the handler. No physics step runs in
  // between, so any change of velocity comes from the handler alone.
  engine::Collision collision;
  engine::Rigidbody* slabBody = slab.GetComponent<engine::Rigidbody>();
  collision.rigidbody = slabBody;
  body_->SetVelocity({0, -1, 0});
  ball_->GetComponent<CannonReflect>()->OnCollisionEnter(collision);
  EXPECT_EQ(body_->Velocity(), (Vec3{0, -1, 0}));
  collision.rigidbody = nullptr;  // static scenery: up and along its forward (here the sky)
  ball_->GetComponent<CannonReflect>()->OnCollisionEnter(collision);
  // The ball faces the sky, so the upward part and the forward part of the hop both go into y, and
  // this one component holds their sum.
  EXPECT_NEAR(body_->Velocity().y, 6.0f, 1e-3f);
}

TEST_F(BehaviourTest, AHammerStrikeGrowsAndFadesItsWaveThenItsCrack) {
  engine::GameObject& root = Create("hammers");
  root.SetActive(false);
  auto& animation = root.AddComponent<AnimationScript>();
  // A looping track would pass the wave's phase again after about 1.1 s and start a new strike
  // before the last check, at about 1.75 s.
  animation.loopType = LoopType::Once;  // one strike
  AddTrack(animation, {0, 0, 0}, {0, 0, 90});
  auto& effect = root.AddComponent<HammerEffectScript>();
  auto& wave = ObstacleEffects::AddDeckSprite(root, "wave", {}, ObstacleEffects::WaveTexture(), 1.0f);
  auto& crack = ObstacleEffects::AddDeckSprite(root, "crack", {}, ObstacleEffects::CrackTexture(), 1.0f);
  effect.waveSprites.emplace_back(&wave);
  effect.crackSprites.emplace_back(&crack);
  root.SetActive(true);
  StepSeconds(0.05f);
  // A step of -1 means not started. The waits add up to about 0.05, 0.15 and 0.25 s, so the checks
  // fall before the wave, between wave and crack, and after the crack.
  EXPECT_EQ(effect.WaveStep(0), -1.0f);
  StepSeconds(0.1f);  // past phase 0.09
  EXPECT_GE(effect.WaveStep(0), 0.0f);
  EXPECT_EQ(effect.CrackStep(0), -1.0f);
  StepSeconds(0.1f);  // past 0.2
  EXPECT_GE(effect.CrackStep(0), 0.0f);
  StepSeconds(0.5f);
  // A finished wave holds its step at 1 and does not return to -1, so finished and not started can
  // be told apart.
  EXPECT_EQ(effect.WaveStep(0), 1.0f);
  EXPECT_NEAR(wave.GetTransform().LocalScale().x, 2.0f, 1e-4f) << "the wave doubled";
  EXPECT_NEAR(wave.GetColor().a, 0.0f, 1e-4f) << "and faded out";
  EXPECT_GT(crack.GetColor().a, 0.5f) << "the crack still shows";
  StepSeconds(1.0f);
  EXPECT_NEAR(crack.GetColor().a, 0.0f, 1e-4f);
}

TEST_F(BehaviourTest, CheckPointsSwapTheirObstaclesMaterialAndAllTurnOpaqueAtOnce) {
  auto opaque = engine::Material::Create(engine::ShaderKind::Lit, engine::Color::White(), "wall");
  std::vector<ObstacleTransparencyCheckPoint*> points;
  std::vector<engine::MeshRenderer*> walls;
  for (int i = 0; i < 2; ++i) {
    auto& wall = Create("wall").AddComponent<engine::MeshRenderer>(engine::Primitives::Box(), opaque);
    auto& point = Create("point").AddComponent<ObstacleTransparencyCheckPoint>();
    point.meshRenderer = &wall;
    point.defaultMaterial = opaque;
    point.transparentMaterial = opaque->TransparentVariant(0.35f);
    points.push_back(&point);
    walls.push_back(&wall);
  }
  points[0]->MakeObstacleTransparent(true);
  points[1]->MakeObstacleTransparent(true);
  EXPECT_TRUE(walls[0]->SharedMaterial()->Transparent());
  // The call is static and names no point, yet it must reach both walls, which were made
  // transparent through separate points.
  ObstacleTransparencyCheckPoint::MakeAllObstaclesVisible();
  EXPECT_EQ(walls[0]->SharedMaterial(), opaque);
  EXPECT_EQ(walls[1]->SharedMaterial(), opaque);
}

TEST_F(BehaviourTest, ThePoolHandsBackItsInstancesAndBurstsReuseThem) {
  auto& manager = AddExplosionManager();
  ToolScripts::PoolManager& pool = *manager.Pool();
  // GetObjectCount counts templates, not instances: it is still 1 at the end of the test, after
  // twenty particles have been made.
  EXPECT_EQ(pool.GetObjectCount(), 1);

  engine::GameObject* a = pool.GetObjectFromPool(0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Name(), "Explosion Particle");
  EXPECT_TRUE(a->ActiveSelf());
  ASSERT_NE(a->GetComponent<ToolScripts::PoolObjectFlag>(), nullptr);
  pool.AddObjectToPool(*a);
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_EQ(pool.GetObjectFromPool(0), a);
  EXPECT_TRUE(a->ActiveSelf());
  EXPECT_EQ(pool.GetObjectFromPool(3), nullptr) << "no such template";
  // The particle goes back before the burst so that the burst can take it.
  pool.AddObjectToPool(*a);

  const uint8_t red[4] = {255, 0, 0, 255};
  manager.CreateExplosion({0, 1, 0}, 1.0f, 2.0f, red);
  EXPECT_EQ(manager.ActiveCount(), 20);
  StepSeconds(0.75f);
  EXPECT_EQ(manager.ActiveCount(), 0);
  // Twenty, not 21, shows that the burst took the particle already pooled and made only 19 more.
  EXPECT_EQ(pool.PooledCount(), 20);
  manager.CreateExplosion({0, 1, 0}, 1.0f, 2.0f, red);
  EXPECT_EQ(pool.PooledCount(), 0) << "the second burst reused every particle";
  EXPECT_EQ(pool.GetObjectCount(), 1);
}

TEST_F(BehaviourTest, AReservedPoolServesItsBurstsWithoutMakingObjects) {
  auto& manager = AddExplosionManager();
  engine::GameObject& root = manager.Owner();
  const engine::GameObject* prefab = manager.explosionPrefab.Get();
  // A burst uses 20 particles, so a reserve for two bursts holds 40.
  manager.Reserve(2);
  ToolScripts::PoolManager& pool = *manager.Pool();
  EXPECT_EQ(pool.PooledCount(), 40);
  // Counted after the reserve is filled, so an object made by either burst would show up as a
  // difference.
  const size_t objects = Scene().ObjectCount();

  const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
  manager.CreateExplosion({0, 1, 0}, 1.0f, 2.0f, red);
  manager.CreateExplosion({2, 1, 0}, 1.0f, 2.0f, blue);
  EXPECT_EQ(manager.ActiveCount(), 40);
  EXPECT_EQ(pool.PooledCount(), 0);
  EXPECT_EQ(Scene().ObjectCount(), objects) << "both bursts came from the reserve";
  // Each reserved particle has a material of its own: the two bursts keep their colours.
  std::vector<engine::MeshRenderer*> renderers;
  root.GetComponentsInChildren(renderers, false);
  int reds = 0, blues = 0;
  for (engine::MeshRenderer* r : renderers) {
    // The prefab's own renderer is skipped, since it belongs to neither burst and could upset the
    // counts.
    if (&r->Owner() == prefab || !r->SharedMaterial()) continue;
    engine::Color c = r->SharedMaterial()->GetColor();
    // Each comparison adds 0 or 1. If the particles shared one material, the blue burst would
    // recolour the red one and the counts would be 0 and 40.
    reds += c.r > 0.9f && c.b < 0.1f;
    blues += c.b > 0.9f && c.r < 0.1f;
  }
  EXPECT_EQ(reds, 20);
  EXPECT_EQ(blues, 20);
}

// The loader's checks of authored animations, each error naming the field.
struct TrackError {
  const char* name;
  const char* animation;
  // Text that the error must contain, with the track's index where the fault lies inside a track.
  const char* field;
};

class AnimationLoaderTest : public ::testing::TestWithParam<TrackError> {};

TEST_P(AnimationLoaderTest, RejectsTheFileNamingTheField) {
  const TrackError& c = GetParam();
  // The stage around the animation stays the same in each case, so the animation is what differs.
  // Its only child is "Hammer A", which is why a track aimed at "Hammer D" has no target. The two
  // closing braces end the obstacle and the stage.
  std::string text = std::string(R"({"stageId": 2, "kind": "obstacle", "track": {"points": [[0,0,0],[0,0,4]]},
    "meshes": [], "obstacle": {"name": "Hammers", "children": [{"name": "Hammer A"}], "animation": )") +
                     c.animation + "}}";
  auto result = StageTemplateLoader::Parse(text, "stages/02.json");
  // This check is fatal because the lines below read the error, which an accepted file would not
  // have.
  ASSERT_FALSE(result) << "accepted " << c.animation;
  EXPECT_NE(result.Error().find(c.field), std::string::npos) << result.Error();
  EXPECT_NE(result.Error().find("stages/02.json"), std::string::npos);
}

// Each case carries one fault, so the field named in the error can be matched to it. The numeric
// cases lie outside their ranges: a speed of 0, an offset of 1.5 where a pass ends at 1, and a
// pause of -1.
INSTANTIATE_TEST_SUITE_P(
    Tracks, AnimationLoaderTest,
    ::testing::Values(
        TrackError{"UnknownTarget", R"({"tracks": [{"target": "Hammer D", "type": "Rotate", "start": [0,0,0], "dest": [0,0,1]}]})",
                   "tracks[0].target"},
        TrackError{"UnknownLoop", R"({"loopType": "Bounce", "tracks": [{"type": "Move", "start": [0,0,0], "dest": [0,0,1]}]})",
                   "loopType"},
        TrackError{"UnknownType", R"({"tracks": [{"type": "Spin", "start": [0,0,0], "dest": [0,0,1]}]})", "tracks[0].type"},
        TrackError{"NoTracks", R"({"tracks": []})", "tracks"},
        TrackError{"StoppedSpeed", R"({"speedFactor": 0, "tracks": [{"type": "Move", "start": [0,0,0], "dest": [0,0,1]}]})",
                   "speedFactor"},
        TrackError{"OffsetPastTheEnd",
                   R"({"tracks": [{"type": "Move", "start": [0,0,0], "dest": [0,0,1], "timeOffset": 1.5}]})",
                   "tracks[0].timeOffset"},
        TrackError{"NegativePause",
                   R"({"tracks": [{"type": "Move", "start": [0,0,0], "dest": [0,0,1], "delayOnStart": -1}]})",
                   "tracks[0].delayOnStart"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
