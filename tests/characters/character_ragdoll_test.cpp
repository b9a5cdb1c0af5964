// The visible ragdoll of a character model: out of the world while upright, the shown parts fall
// when hit and come back to the pose, and every model holds together over a thousand seeded hits.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "characters/character_library.h"
#include "characters/character_pose.h"
#include "characters/character_ragdoll.h"
#include "engine/animator/animator_controller_loader.h"
#include "engine/core/assets.h"
#include "engine/core/random.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "levels/physics_layers.h"
#include "support/scene_test.h"

namespace {

using engine::Vec3;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class CharacterRagdollTest : public testsupport::SceneTest {
 protected:
  CharacterRagdollTest() : library_(CharacterLibrary::Load(engine::Assets::Path("characters"))) {
    controller_ = engine::LoadAnimatorController(engine::Assets::Path("animators/character.json")).controller;
  }
  void SetUp() override {
    engine::PhysicsWorld& world = AddPhysicsWorld();  // one sub-step, as the race runs
    PhysicsLayers::Apply(world);
    engine::GameObject& ground = Create("ground");
    ground.SetLayer(PhysicsLayers::Scenery);
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().SetSize({80, 1, 80});
  }

  struct Racer {
    CharacterModel* model;
    CharacterRagdoll* ragdoll;
  };
  /// A model standing at `x` with a wall 0.8 m to its right, as a deck's rail would be.
  Racer Place(const CharacterDefinition& def, float x) {
    engine::GameObject& stand = Create("stand");
    stand.GetTransform().SetPosition({x, 0, 0});
    CharacterModel& model = library_.Build(Scene(), def, &stand.GetTransform(), controller_);
    engine::GameObject& wall = Create("wall");
    wall.SetLayer(PhysicsLayers::Scenery);
    wall.GetTransform().SetPosition({x + 0.9f, 0.5f, 0});
    wall.AddComponent<engine::BoxCollider>().SetSize({0.2f, 1.0f, 6.0f});
    return {&model, &AddCharacterRagdoll(model, def, PhysicsLayers::Ragdoll)};
  }

  CharacterLibrary library_;
  std::shared_ptr<const engine::AnimatorController> controller_;
};

TEST_F(CharacterRagdollTest, UprightItIsOutOfTheWorldHitTheShownBodyFallsAndReturnsToThePose) {
  Racer r = Place(library_.Definitions().front(), 0.0f);
  Step(3);
  CharacterPose* pose = r.model->GetComponent<CharacterPose>();
  engine::Transform* head = r.model->Joint(CharacterJoint::Head);
  float standingHead = head->Position().y;
  for (int i = 0; i < CharacterRagdoll::kBodyCount; ++i) {
    engine::Rigidbody* b = r.ragdoll->Body(i);
    ASSERT_NE(b, nullptr) << i;
    EXPECT_FALSE(b->Enabled()) << b->Owner().Name();
    EXPECT_FALSE(b->Owner().GetComponent<engine::Collider>()->Enabled()) << b->Owner().Name();
    EXPECT_EQ(&b->Owner(), r.model->JointObject(CharacterRagdoll::BodyJoint(i)))
        << "the ragdoll must move the parts that are drawn";
  }

  r.ragdoll->Enable({0, 2, -6});
  EXPECT_TRUE(r.ragdoll->IsActive());
  EXPECT_FALSE(pose->Enabled());
  EXPECT_NEAR(r.ragdoll->Pelvis()->Velocity().z, -6.0f, 1e-4f);
  StepSeconds(1.5f);
  EXPECT_LT(head->Position().y, standingHead - 0.3f) << "the head did not come down";
  EXPECT_LT(r.ragdoll->Pelvis()->Position().z, -0.5f) << "the push did not carry the body back";

  r.ragdoll->Disable();
  EXPECT_FALSE(r.ragdoll->IsActive());
  EXPECT_TRUE(pose->Enabled());
  for (int i = 0; i < CharacterRagdoll::kBodyCount; ++i)
    EXPECT_FALSE(r.ragdoll->Body(i)->Enabled()) << r.ragdoll->Body(i)->Owner().Name();
  Step(2);
  EXPECT_NEAR(head->Position().y, standingHead, 0.02f);
  EXPECT_NEAR(head->Position().z, 0.0f, 0.05f);
}

// Every ragdoll built readies its share of the physics memory, so that all racers knocked down
// at once, the first time and again after their respawns, switch their bodies and joints on
// without taking memory from the heap.
TEST_F(CharacterRagdollTest, RacersDownAtOnceSwitchTheirRagdollsOnWithoutAllocating) {
  Step(1);  // the ground joins the world first, as a scene's scenery is there before its racers
  std::vector<CharacterRagdoll*> racers;
  const CharacterDefinition& def = library_.Definitions().front();
  for (int i = 0; i < 3; ++i) {
    engine::GameObject& stand = Create("stand");
    stand.GetTransform().SetPosition({6.0f * static_cast<float>(i), 0, 0});
    racers.push_back(&AddCharacterRagdoll(library_.Build(Scene(), def, &stand.GetTransform(), controller_), def,
                                          PhysicsLayers::Ragdoll));
  }
  Step(2);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    long long before = engine::PhysicsWorld::HeapBlocksTaken();
    for (CharacterRagdoll* r : racers) r->Enable({0, 2, -6});
    EXPECT_EQ(engine::PhysicsWorld::HeapBlocksTaken(), before);
    for (CharacterRagdoll* r : racers) EXPECT_TRUE(r->IsActive());
    Step(30);
    for (CharacterRagdoll* r : racers) r->Disable();
    Step(1);
  }
}

TEST_F(CharacterRagdollTest, EveryModelHoldsTogetherOverAThousandSeededHits) {
  engine::Random::InitState(2024);
  std::vector<Racer> racers;
  for (const CharacterDefinition& def : library_.Definitions())
    racers.push_back(Place(def, 6.0f * static_cast<float>(racers.size())));
  Step(2);
  const int rounds = (1000 + static_cast<int>(racers.size()) - 1) / static_cast<int>(racers.size());
  float worstGap = 0.0f, worstSettledGap = 0.0f, worstReach = 0.0f, lowest = 0.0f;
  long long jointFrames = 0, stretched = 0;
  int hits = 0;
  for (int round = 0; round < rounds; ++round) {
    for (Racer& r : racers) {
      // The obstacles push with up to 15 units, of which the pelvis takes 0.55; a full 15 here.
      Vec3 dir{engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(0.0f, 0.8f), engine::Random::Range(-1.0f, 1.0f)};
      r.ragdoll->Enable(dir.Normalized() * engine::Random::Range(2.0f, 15.0f));
      ++hits;
    }
    // The respawn comes a second after the hit.
    for (int frame = 0; frame < 60; ++frame) {
      Step(1);
      for (Racer& r : racers) {
        Vec3 pelvis = r.ragdoll->Pelvis()->Position();
        bool still = true;
        for (int i = 0; i < CharacterRagdoll::kBodyCount; ++i) still = still && r.ragdoll->Body(i)->Velocity().Magnitude() < 0.3f;
        for (int i = 0; i < CharacterRagdoll::kBodyCount; ++i) {
          engine::Rigidbody* b = r.ragdoll->Body(i);
          ASSERT_TRUE(Finite(b->Position()) && Finite(b->Velocity()))
              << b->Owner().Name() << " of " << r.model->DisplayName() << " in round " << round;
          worstReach = std::fmax(worstReach, (b->Position() - pelvis).Magnitude());
          lowest = std::fmin(lowest, b->Position().y);
          engine::CharacterJoint* j = r.ragdoll->Joint(i);
          if (!j) continue;
          float gap = (j->WorldAnchor() - j->WorldConnectedAnchor()).Magnitude();
          worstGap = std::fmax(worstGap, gap);
          ++jointFrames;
          stretched += gap > 0.05f;
          if (still) worstSettledGap = std::fmax(worstSettledGap, gap);
        }
      }
    }
    for (Racer& r : racers) r.ragdoll->Disable();
    Step(1);
  }
  EXPECT_GE(hits, 1000);
  // One sub-step keeps the joints soft: a limb pinned by the ground as the trunk lands opens its
  // joint for a few frames. It never comes apart, it is closed again whenever the body lies still, and
  // no part flies off its chain or sinks through the ground.
  EXPECT_LT(worstGap, 0.25f);
  EXPECT_LT(static_cast<double>(stretched), 0.01 * static_cast<double>(jointFrames)) << stretched << " of " << jointFrames;
  EXPECT_LT(worstSettledGap, 0.05f);
  EXPECT_LT(worstReach, 1.5f);
  EXPECT_GT(lowest, -0.1f);
  // And every model stands as posed again after its last hit.
  for (Racer& r : racers) {
    Vec3 head = r.model->Joint(CharacterJoint::Head)->Position();
    EXPECT_NEAR(head.z, 0.0f, 0.05f) << r.model->DisplayName();
    EXPECT_GT(head.y, 0.3f) << r.model->DisplayName();
  }
}

}  // namespace
