// Poses on built models: direction conventions, every pose keeps the body together and on its
// feet, poses differ where they should, and the animator's layers, crossfades and parameters
// drive the rig.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator/animator.h"
#include "engine/animator/animator_controller_loader.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "characters/character_library.h"
#include "characters/character_pose.h"
#include "characters/fast_trig.h"
#include "characters/pose_library.h"
#include "support/scene_test.h"
#include "engine/core/assets.h"

namespace {

using engine::Vec3;
using Poses::Pose;
using Poses::PoseLibrary;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Loads the shipped models and the shipped animator controller. Tests either set a pose by hand
// through Show or Apply, or step the scene and let the animator choose it.
class CharacterPoseTest : public testsupport::SceneTest {
 protected:
  CharacterPoseTest() : library_(CharacterLibrary::Load(engine::Assets::Path("characters"))) {
    controller_ = engine::LoadAnimatorController(engine::Assets::Path("animators/character.json")).controller;
  }

  CharacterModel& Build(const CharacterDefinition& def) { return library_.Build(Scene(), def, nullptr, controller_); }
  CharacterModel& Build() { return Build(library_.Definitions().front()); }

  static Vec3 At(const CharacterModel& m, CharacterJoint j) { return m.Joint(j)->Position(); }
  // Evaluates one pose and applies it straight to the rig, without the animator or a scene step.
  // The next step may replace it, so positions are read right after the call.
  static void Show(CharacterModel& m, int pose, float phase, Poses::PoseInputs in = {}) {
    Pose p;
    PoseLibrary::Evaluate(pose, phase, in, p);
    m.GetComponent<CharacterPose>()->Apply(p);
  }
  static engine::Animator& AnimatorOf(CharacterModel& m) { return *m.GetComponent<engine::Animator>(); }

  CharacterLibrary library_;
  std::shared_ptr<const engine::AnimatorController> controller_;
};

TEST(FastTrig, MatchesTheLibrary) {
  // Covers more than six full turns in both directions. The odd step avoids landing on the same
  // angles in each turn, so the range reduction is tested as well as the curve.
  for (float x = -40.0f; x <= 40.0f; x += 0.0137f) {
    float s, c;
    Poses::SinCos(x, s, c);
    ASSERT_NEAR(s, std::sin(x), 2e-6f) << x;
    ASSERT_NEAR(c, std::cos(x), 2e-6f) << x;
  }
}

TEST_F(CharacterPoseTest, JointRotationsFollowTheEngineEulerOrderAndLimbsPointWhereTheyShould) {
  CharacterModel& m = Build();
  Pose p;
  p.hips = {20, 30, 10};
  p.head = {-15, 40, 5};
  m.GetComponent<CharacterPose>()->Apply(p);
  EXPECT_LT(engine::Angle(m.Joint(CharacterJoint::Pelvis)->LocalRotation(), engine::Quat::Euler(20, 30, 10)), 0.01f);
  EXPECT_LT(engine::Angle(m.Joint(CharacterJoint::Head)->LocalRotation(), engine::Quat::Euler(-15, 40, 5)), 0.01f);

  // Arms raised forward reach in front (+z); lifted out, each reaches away from its own side.
  struct Case {
    Poses::LimbPose arm;
    Vec3 direction;  // expected shoulder-to-hand direction of the right arm (left mirrored in x)
  };
  // The last row shows how to read a direction: 45 degrees backward gives (0, -cos 45, -sin 45) =
  // (0, -0.7071, -0.7071), half down and half behind.
  const Case cases[] = {{{0, 0, 0, 0}, {0, -1, 0}},
                        {{90, 0, 0, 0}, {0, 0, 1}},
                        {{180, 0, 0, 0}, {0, 1, 0}},
                        {{0, 90, 0, 0}, {1, 0, 0}},
                        {{-45, 0, 0, 0}, {0, -0.7071f, -0.7071f}}};
  for (const Case& c : cases) {
    Pose q;
    // Both arms get the same values; the mirroring is the rig's work, so the left hand is expected
    // at the same direction with x negated.
    q.arms[Poses::kLeft] = q.arms[Poses::kRight] = c.arm;
    m.GetComponent<CharacterPose>()->Apply(q);
    // Normalised, so the expected directions hold for any arm length.
    Vec3 right = (At(m, CharacterJoint::HandRight) - At(m, CharacterJoint::UpperArmRight)).Normalized();
    Vec3 left = (At(m, CharacterJoint::HandLeft) - At(m, CharacterJoint::UpperArmLeft)).Normalized();
    EXPECT_LT(engine::Distance(right, c.direction), 1e-3f) << c.arm.forward << "/" << c.arm.out;
    EXPECT_LT(engine::Distance(left, {-c.direction.x, c.direction.y, c.direction.z}), 1e-3f) << c.arm.forward;
  }
  // An elbow bends forward, a knee backward.
  Pose bent;
  bent.arms[Poses::kRight].bend = 90;
  bent.legs[Poses::kRight].bend = 90;
  m.GetComponent<CharacterPose>()->Apply(bent);
  // Measured from the elbow to the hand and from the knee to the foot, so the upper limb's
  // position does not enter.
  EXPECT_GT(At(m, CharacterJoint::HandRight).z - At(m, CharacterJoint::LowerArmRight).z, 0.15f);
  EXPECT_LT(At(m, CharacterJoint::FootRight).z - At(m, CharacterJoint::LowerLegRight).z, -0.15f);
}

TEST_F(CharacterPoseTest, EveryPoseOfEveryModelKeepsItsPartsTogetherAndOnTheGround) {
  constexpr float kSlack = 1e-3f;
  for (const CharacterDefinition& def : library_.Definitions()) {
    CharacterModel& m = Build(def);
    const CharacterRig& rig = m.Rig();
    for (int id = 0; id < PoseLibrary::Count(); ++id)
      for (float phase = 0; phase <= 1.0f; phase += 0.05f) {
        // Full forward and a partial turn are passed to every pose, so those that react to the
        // inputs are checked while leaning and striding.
        Show(m, id, phase, {1.0f, 0.6f});
        SCOPED_TRACE(def.name + " " + std::string(PoseLibrary::Name(id)) + " at " + std::to_string(phase));
        for (int j = 0; j < kCharacterJointCount; ++j)
          ASSERT_TRUE(Finite(At(m, static_cast<CharacterJoint>(j)))) << CharacterJointName(static_cast<CharacterJoint>(j));
        // Bending brings a hand closer to its shoulder and can never take it farther than the
        // arm's length. A larger distance means a joint has come loose.
        for (auto [shoulder, hand] : {std::pair{CharacterJoint::UpperArmLeft, CharacterJoint::HandLeft},
                                      std::pair{CharacterJoint::UpperArmRight, CharacterJoint::HandRight}})
          ASSERT_LE(engine::Distance(At(m, shoulder), At(m, hand)), rig.armLength + kSlack);
        for (auto [hip, foot] : {std::pair{CharacterJoint::UpperLegLeft, CharacterJoint::FootLeft},
                                 std::pair{CharacterJoint::UpperLegRight, CharacterJoint::FootRight}})
          ASSERT_LE(engine::Distance(At(m, hip), At(m, foot)), rig.legLength + kSlack);
        // The head stays on the body: its joint sits where the rig puts it above the chest.
        ASSERT_NEAR(engine::Distance(At(m, CharacterJoint::Head), At(m, CharacterJoint::Chest)),
                    rig.restPosition[static_cast<size_t>(CharacterJoint::Head)].Magnitude(), kSlack);
        // Hanging, flying or lying poses make no promise about the floor, so the remaining check
        // is for grounded ones.
        if (!PoseLibrary::Grounded(id)) continue;
        // Standing poses never push a foot into the floor.
        float lowest = std::fmin(At(m, CharacterJoint::FootLeft).y, At(m, CharacterJoint::FootRight).y) - rig.footHeight;
        // The lower foot joint minus the foot's height is the height of the sole; up to 4 cm below
        // the floor is accepted.
        ASSERT_GT(lowest, -0.04f);
      }
  }
}

TEST_F(CharacterPoseTest, StandingIdlingAndRunningKeepAFootOnTheGround) {
  CharacterModel& m = Build();
  for (std::string_view name : {"stand", "idle", "run", "unbalancedRun"})
    for (float phase = 0; phase < 1.0f; phase += 0.125f) {
      Show(m, PoseLibrary::Find(name), phase, {1.0f, 0.0f});
      float lowest = std::fmin(At(m, CharacterJoint::FootLeft).y, At(m, CharacterJoint::FootRight).y) - m.Rig().footHeight;
      // Bounded on both sides, unlike the check over all poses: the lower foot may neither sink
      // nor float by more than 5 cm.
      EXPECT_NEAR(lowest, 0.0f, 0.05f) << name << " at " << phase;
    }
}

TEST_F(CharacterPoseTest, RunningSwingsTheLegsInTurnAndForwardScalesTheStride) {
  CharacterModel& m = Build();
  const int run = PoseLibrary::Find("run");
  // The signed distance of the left foot ahead of the right, so a change of sign means the other
  // leg leads.
  auto stride = [&](float phase, float forward) {
    Show(m, run, phase, {forward, 0});
    return At(m, CharacterJoint::FootLeft).z - At(m, CharacterJoint::FootRight).z;
  };
  EXPECT_GT(stride(0.25f, 1), 0.2f);   // left foot ahead
  EXPECT_LT(stride(0.75f, 1), -0.2f);  // then the right
  // Half the forward input should give half the stride, within 5 cm; with none, the feet stay
  // level.
  EXPECT_NEAR(stride(0.25f, 0.5f), stride(0.25f, 1) * 0.5f, 0.05f);
  EXPECT_NEAR(stride(0.25f, 0), 0.0f, 1e-3f);

  // Turning right leans the body to the right.
  Show(m, run, 0.0f, {1, 1});
  float headRight = At(m, CharacterJoint::Head).x;
  Show(m, run, 0.0f, {1, -1});
  // Same phase and same speed, so the turn input alone accounts for the 5 cm between the two head
  // positions.
  EXPECT_GT(headRight, At(m, CharacterJoint::Head).x + 0.05f);
}

TEST_F(CharacterPoseTest, EveryDanceMovesTheHandsItsOwnWay) {
  CharacterModel& m = Build();
  constexpr int kSamples = 16;
  std::vector<std::vector<Vec3>> hands(PoseLibrary::kDanceCount);
  for (int d = 0; d < PoseLibrary::kDanceCount; ++d) {
    int id = PoseLibrary::Find("dance" + std::to_string(d));
    ASSERT_GE(id, 0) << d;
    for (int k = 0; k < kSamples; ++k) {
      // Phases run from 0 to 15/16. Phase 1 is left out because in a loop it shows the start
      // again.
      Show(m, id, static_cast<float>(k) / kSamples);
      // Hands are taken relative to the chest, so a dance does not count as different merely
      // because the body sways or hops.
      Vec3 chest = At(m, CharacterJoint::Chest);
      // Left then right for each phase gives 32 entries per dance, and equal indices mean the same
      // hand at the same phase.
      hands[d].push_back(At(m, CharacterJoint::HandLeft) - chest);
      hands[d].push_back(At(m, CharacterJoint::HandRight) - chest);
    }
  }
  // Two dances are told apart when, over the loop, the hands' average places differ by more
  // than 10 cm, or their paths do at some shared phase by more than 25 cm.
  for (int a = 0; a < PoseLibrary::kDanceCount; ++a)
    for (int b = a + 1; b < PoseLibrary::kDanceCount; ++b) {
      float widest = 0;
      Vec3 meanA, meanB;
      for (size_t k = 0; k < hands[a].size(); ++k) {
        widest = std::fmax(widest, engine::Distance(hands[a][k], hands[b][k]));
        meanA += hands[a][k];
        meanB += hands[b][k];
      }
      // The sums are compared first and then divided by 32, which equals the distance of the
      // averages: sums 4 apart give 0.125, over the 0.1 limit. Both hands share one average, so
      // opposite shifts of left and right can cancel; the widest gap at a shared phase catches
      // those.
      float apart = engine::Distance(meanA, meanB) / static_cast<float>(hands[a].size());
      EXPECT_TRUE(apart > 0.1f || widest > 0.25f) << "dance" << a << " and dance" << b << " look alike";
    }
}

TEST_F(CharacterPoseTest, TheAnimatorsStateShowsInTheSameFrame) {
  CharacterModel& m = Build();
  engine::Animator& a = AnimatorOf(m);
  // Layer 0 is silenced and layer 4 given full weight, so the rig shows the dance alone.
  a.SetLayerWeight(0, 0);
  a.SetLayerWeight(4, 1);
  a.SetFloat("DanceId", 3);
  a.Play("Dance 3", 4, 0.25f);
  Step();
  ASSERT_TRUE(a.GetCurrentStateInfo(4).IsName("Dance 3"));
  Pose expected;
  // Read after the step, so the expected pose uses the time the animator has now; a rig one frame
  // behind would differ. Taking off the whole part turns 1.25 loops into phase 0.25.
  float t = a.GetCurrentStateInfo(4).normalizedTime;
  PoseLibrary::Evaluate(PoseLibrary::Find("dance3"), t - std::floor(t), {}, expected);
  const Pose& shown = m.GetComponent<CharacterPose>()->Current();
  EXPECT_NEAR(shown.arms[Poses::kLeft].out, expected.arms[Poses::kLeft].out, 1e-4f);
  EXPECT_NEAR(shown.head.x, expected.head.x, 1e-4f);
}

TEST_F(CharacterPoseTest, LayerWeightsAndCrossfadesBlendPoses) {
  CharacterModel& m = Build();
  engine::Animator& a = AnimatorOf(m);
  CharacterPose& pose = *m.GetComponent<CharacterPose>();
  a.Play("Swing Loop", 6, 0.0f);  // layer 0 idles; layer 6 hangs
  // No time passes, and none does until the crossfade below, so the sampled poses differ by layer
  // weight alone.
  a.Evaluate(0.0f);
  Pose idle, hang, half;
  a.SetLayerWeight(0, 1);
  a.SetLayerWeight(6, 0);
  pose.Sample(idle);
  a.SetLayerWeight(0, 0);
  a.SetLayerWeight(6, 1);
  pose.Sample(hang);
  a.SetLayerWeight(0, 0.5f);
  a.SetLayerWeight(6, 0.5f);
  pose.Sample(half);
  EXPECT_GT(hang.arms[Poses::kRight].forward - idle.arms[Poses::kRight].forward, 150.0f);
  // Equal weights give the plain average of the two angles.
  EXPECT_NEAR(half.arms[Poses::kRight].forward, (idle.arms[Poses::kRight].forward + hang.arms[Poses::kRight].forward) / 2, 1e-3f);
  // How far the rig is held to the ground is blended like the angles: idle stands on it and the
  // hang does not, so half and half gives 0.5.
  EXPECT_NEAR(half.ground, 0.5f, 1e-4f);
  // Weights that do not add up to one (an interrupted layer fade) are normalised.
  a.SetLayerWeight(0, 0.2f);
  // The weights sum to 0.4, and 0.2 / 0.4 = 0.5 for each, the same mix as before.
  a.SetLayerWeight(6, 0.2f);
  Pose low;
  pose.Sample(low);
  EXPECT_NEAR(low.arms[Poses::kRight].forward, half.arms[Poses::kRight].forward, 1e-3f);
  // No weight anywhere shows the first layer rather than a collapsed rig.
  a.SetLayerWeight(0, 0);
  a.SetLayerWeight(6, 0);
  Pose none;
  pose.Sample(none);
  EXPECT_NEAR(none.arms[Poses::kRight].forward, idle.arms[Poses::kRight].forward, 1e-3f);

  // A crossfade on a layer passes through poses between its two states.
  a.SetLayerWeight(0, 1);
  a.SetFloat("Forward", 1);
  // The first call lets the animator notice the new Forward value; the next 0.07 seconds bring the
  // fade to about its middle, and 0.2 more take it past its end.
  a.Evaluate(1.0f / 60);  // Idle → Run, 0.15 s
  a.Evaluate(0.07f);
  ASSERT_TRUE(a.IsInTransition(0));
  Pose fading;
  pose.Sample(fading);
  // The run leans the hips forward more than idling does, so the pose in the fade has to lie
  // between them, at least half a degree from both.
  EXPECT_GT(fading.hips.x, idle.hips.x + 0.5f);
  a.Evaluate(0.2f);
  ASSERT_FALSE(a.IsInTransition(0));
  Pose running;
  pose.Sample(running);
  EXPECT_GT(running.hips.x, fading.hips.x + 0.5f);
}

TEST_F(CharacterPoseTest, StatesWithoutAKnownPoseStandAndAModelWithoutControllerStands) {
  // A controller with one layer and one state whose name matches no pose. Finalize has to succeed
  // before a model may use it.
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = "odd";
  controller->layers.resize(1);
  controller->layers[0].name = "base";
  controller->layers[0].defaultWeight = 1;
  controller->layers[0].states.resize(1);
  controller->layers[0].states[0].name = "Moonwalk";
  auto problem = controller->Finalize();
  ASSERT_FALSE(problem) << problem->field << ": " << problem->message;
  std::vector<std::string> warnings;
  auto old = engine::Log::SetSink([&](engine::LogLevel, std::string_view line) { warnings.emplace_back(line); });
  CharacterModel& odd = library_.Build(Scene(), library_.Definitions().front(), nullptr, controller);
  CharacterModel& plain = library_.Build(Scene(), library_.Definitions().front(), nullptr, nullptr);
  Step(3);
  // The old sink goes back before the first assertion, as a failing ASSERT leaves the test and
  // would leave the log writing to a destroyed local vector.
  engine::Log::SetSink(old);
  // One warning after three steps on two models: the unknown pose is reported once instead of
  // every frame, and a model without a controller reports nothing.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\"Moonwalk\""), std::string::npos) << warnings[0];
  Pose stand;
  PoseLibrary::Evaluate(PoseLibrary::kStand, 0, {}, stand);
  for (CharacterModel* m : {&odd, &plain})
    EXPECT_FLOAT_EQ(m->GetComponent<CharacterPose>()->Current().arms[Poses::kLeft].out, stand.arms[Poses::kLeft].out);
}

TEST_F(CharacterPoseTest, EachModelWearsItsOwnShirtAndACopyPosesItsOwnRig) {
  const CharacterDefinition& def = library_.Definitions().front();
  CharacterModel& a = Build(def);
  CharacterModel& b = Build(def);
  auto shirt = engine::Texture::Solid(engine::Color::FromBytes(10, 200, 30), "shirt");
  auto own = a.ShirtTexture();
  a.SetShirtTexture(shirt);
  EXPECT_EQ(a.BodyRenderer()->SharedMaterial()->MainTexture(), shirt);
  // Both models come from the same definition, so this fails if they share one body material.
  EXPECT_NE(b.ShirtTexture(), shirt);
  // A null texture means going back to the model's own shirt; it does not leave the body bare.
  a.SetShirtTexture(nullptr);
  EXPECT_EQ(a.ShirtTexture(), own);

  // A copy of the model (a racer instantiated from a template) has its own joints and shirt.
  a.SetShirtTexture(shirt);
  engine::GameObject& copyObject = Scene().Instantiate(a.Owner());
  CharacterModel& copy = *copyObject.GetComponent<CharacterModel>();
  // The copy must look up its joints under its own root. If it kept the original's, posing one
  // racer would move the other.
  ASSERT_NE(copy.Joint(CharacterJoint::Pelvis), a.Joint(CharacterJoint::Pelvis));
  EXPECT_TRUE(copy.Joint(CharacterJoint::Pelvis)->IsChildOf(copyObject.GetTransform()));
  EXPECT_EQ(copy.ShirtTexture(), shirt);
  // Resetting the copy must leave the original in the shirt it was given.
  copy.SetShirtTexture(nullptr);
  EXPECT_EQ(a.ShirtTexture(), shirt);
  EXPECT_EQ(copy.Renderers().size(), a.Renderers().size());
  for (engine::MeshRenderer* r : copy.Renderers()) EXPECT_TRUE(r->GetTransform().IsChildOf(copyObject.GetTransform()));

  // Only the copy's animator is switched to the hang. Its hand ends above the shoulder while the
  // original's stays below, so neither animator drives the other's rig.
  copyObject.GetComponent<engine::Animator>()->SetLayerWeight(0, 0);
  copyObject.GetComponent<engine::Animator>()->SetLayerWeight(6, 1);
  copyObject.GetComponent<engine::Animator>()->Play("Swing Loop", 6);
  Step();
  Vec3 up = copy.Joint(CharacterJoint::HandRight)->Position() - copy.Joint(CharacterJoint::UpperArmRight)->Position();
  Vec3 down = a.Joint(CharacterJoint::HandRight)->Position() - a.Joint(CharacterJoint::UpperArmRight)->Position();
  EXPECT_GT(up.y, 0.3f);
  EXPECT_LT(down.y, -0.3f);
}

// ---- The rig against a straightforward evaluation of the same animator state.

/// The pose the animator shows, blended over layers and crossfades from its public state, one
/// step at a time as the documentation describes it.
Pose ReferenceSample(const engine::Animator& a) {
  Pose out;
  const engine::AnimatorController* c = a.Controller();
  if (!c) {
    PoseLibrary::Evaluate(PoseLibrary::kStand, 0, {}, out);
    return out;
  }
  // NaN and infinity become 0 before they reach a pose, where they would spread to every bone they
  // touch.
  auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  Poses::PoseInputs in;
  in.forward = finite(a.GetFloat("Forward"));
  in.turn = finite(a.GetFloat("Turn"));
  // The pose is looked up by the state's pose name, or by its own name when that is empty; an
  // unknown one becomes the stand. A looping state wraps its time into 0 to 1, while a one-shot
  // state passes it on as it is.
  auto state = [&](int layer, int index, const engine::AnimatorStateInfo& info) {
    const engine::AnimatorState& s = c->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(index)];
    int id = PoseLibrary::Find(s.pose.empty() ? s.name : s.pose);
    float t = finite(info.normalizedTime);
    Pose p;
    PoseLibrary::Evaluate(id < 0 ? PoseLibrary::kStand : id, info.loop ? t - std::floor(t) : t, in, p);
    return p;
  };
  auto layerPose = [&](int layer) {
    Pose p = state(layer, a.CurrentStateIndex(layer), a.GetCurrentStateInfo(layer));
    if (a.IsInTransition(layer))
      p = Poses::BlendPoses(p, state(layer, a.NextStateIndex(layer), a.GetNextStateInfo(layer)), a.TransitionProgress(layer));
    return p;
  };
  float total = 0;
  for (int layer = 0; layer < a.LayerCount(); ++layer) {
    float w = a.GetLayerWeight(layer);
    // Written as a negated comparison so that a NaN weight is skipped along with the tiny ones.
    if (!(w > 1e-4f)) continue;
    Poses::AddScaled(out, layerPose(layer), w);
    total += w;
  }
  // Nothing was added up, so there is no total to divide by; the first layer is shown at full
  // strength.
  if (total <= 1e-4f) return layerPose(0);
  if (total != 1.0f) {
    Pose sum = out;
    out = Pose{};
    // Multiplies by the reciprocal instead of dividing, since the two can round differently and
    // the result is compared bit for bit. Weights 0.2 and 0.15 sum to 0.35 and become about 0.571
    // and 0.429.
    Poses::AddScaled(out, sum, 1.0f / total);
  }
  return out;
}

/// Quat::Euler's formula, one joint at a time, with the pose code's sines.
engine::Quat ReferenceEuler(float xDeg, float yDeg, float zDeg) {
  constexpr float kHalf = engine::kDeg2Rad * 0.5f;
  float sx, cx, sy, cy, sz, cz;
  Poses::SinCos(xDeg * kHalf, sx, cx);
  Poses::SinCos(yDeg * kHalf, sy, cy);
  Poses::SinCos(zDeg * kHalf, sz, cz);
  // Components in the order x, y, z, w. A turn of 90 degrees about y alone gives (0, 0.7071, 0,
  // 0.7071). The order of the factors is part of the comparison: regrouping them may change the
  // last bit.
  return {cz * cy * sx + sz * cx * sy, cz * cx * sy - sz * cy * sx, cy * cx * sz - cz * sy * sx,
          cy * cx * cz + sy * sx * sz};
}

/// Euler(x, 0, z), the product written out for y = 0.
engine::Quat ReferenceEulerXZ(float xDeg, float zDeg) {
  constexpr float kHalf = engine::kDeg2Rad * 0.5f;
  float sx, cx, sz, cz;
  Poses::SinCos(xDeg * kHalf, sx, cx);
  Poses::SinCos(zDeg * kHalf, sz, cz);
  // With y at zero, its sine is 0 and its cosine 1, which removes half the terms of the full
  // formula.
  return {cz * sx, -sz * sx, cx * sz, cx * cz};
}

/// AngleAxis(yDeg, up) * AngleAxis(xDeg, right), written out.
engine::Quat ReferenceHinge(float yDeg, float xDeg) {
  constexpr float kHalf = engine::kDeg2Rad * 0.5f;
  float sx, cx, sy, cy;
  Poses::SinCos(xDeg * kHalf, sx, cx);
  Poses::SinCos(yDeg * kHalf, sy, cy);
  // The bend about x is applied first and the turn about y second; swapping the two would flip the
  // sign of the z component.
  return {cy * sx, cx * sy, -sy * sx, cy * cx};
}

// What a pose determines of the rig: the pelvis position and a local rotation per joint, indexed
// by CharacterJoint. The hands get no value in ReferenceApply, and the comparison skips them.
struct ReferenceRig {
  engine::Vec3 pelvis;
  std::array<engine::Quat, kCharacterJointCount> rotation{};
};

/// The joints `pose` puts the rig in, each computed on its own.
ReferenceRig ReferenceApply(const Pose& p, const CharacterRig& rig) {
  ReferenceRig out;
  auto rest = [&rig](CharacterJoint j) { return rig.restPosition[static_cast<size_t>(j)]; };
  auto at = [&out](CharacterJoint j) -> engine::Quat& { return out.rotation[static_cast<size_t>(j)]; };
  // Height of the pelvis above the floor at which this leg's sole just touches it. The leg counts
  // as two equal halves: straight down, the cosines add up to 2 and give the full length; with the
  // thigh level and the shin upright, 0 + 1 gives half of it. A sideways tilt of the hips raises
  // one hip and lowers the other.
  auto reach = [&](const Poses::LimbPose& leg, float side) {
    // The right hip's rest position serves both legs; side mirrors it for the left.
    const Vec3 hip = rest(CharacterJoint::UpperLegRight);
    const float thigh = (leg.forward - p.hips.x) * engine::kDeg2Rad, shin = thigh - leg.bend * engine::kDeg2Rad;
    const float outward = (leg.out + side * p.hips.z) * engine::kDeg2Rad;
    const float half = rig.legLength * 0.5f;
    const float hipDrop = -hip.y - side * hip.x * Poses::Sin(p.hips.z * engine::kDeg2Rad);
    return hipDrop + Poses::Cos(outward) * half * (Poses::Cos(thigh) + Poses::Cos(shin)) + rig.footHeight;
  };
  // The offset is given in leg lengths, so one pose suits models of different size.
  out.pelvis = rest(CharacterJoint::Pelvis) + p.hipsOffset * rig.legLength;
  if (p.ground > 0.0f) {
    float left = reach(p.legs[Poses::kLeft], -1), right = reach(p.legs[Poses::kRight], 1);
    // The leg reaching farther down decides, as using the other would push it through the floor.
    // If it reaches 0.1 less than the hip height, the pelvis drops 0.1 at full ground and 0.05 at
    // half.
    out.pelvis.y += p.ground * ((left > right ? left : right) - rig.hipHeight);
  }
  at(CharacterJoint::Pelvis) = ReferenceEuler(p.hips.x, p.hips.y, p.hips.z);
  at(CharacterJoint::Chest) = ReferenceEuler(p.chest.x, p.chest.y, p.chest.z);
  at(CharacterJoint::Head) = ReferenceEuler(p.head.x, p.head.y, p.head.z);
  const CharacterJoint joints[2][5] = {{CharacterJoint::UpperArmLeft, CharacterJoint::LowerArmLeft, CharacterJoint::UpperLegLeft,
                                        CharacterJoint::LowerLegLeft, CharacterJoint::FootLeft},
                                       {CharacterJoint::UpperArmRight, CharacterJoint::LowerArmRight, CharacterJoint::UpperLegRight,
                                        CharacterJoint::LowerLegRight, CharacterJoint::FootRight}};
  for (int s = 0; s < 2; ++s) {
    const float side = s == 0 ? -1.0f : 1.0f;
    const Poses::LimbPose& arm = p.arms[s];
    const Poses::LimbPose& leg = p.legs[s];
    // A limb hanging down swings forward on a negative turn about x, hence the minus. The side
    // factor mirrors the outward lift, so equal values raise both limbs away from the body.
    at(joints[s][0]) = ReferenceEulerXZ(-arm.forward, side * arm.out);
    at(joints[s][1]) = ReferenceHinge(side * arm.twist, -arm.bend);
    at(joints[s][2]) = ReferenceEulerXZ(-leg.forward, side * leg.out);
    // The sign is opposite to the elbow's, so a positive bend folds the knee backward and the
    // elbow forward.
    at(joints[s][3]) = ReferenceEulerXZ(leg.bend, 0);
    // Undoes the leg's pitch so that the sole stays level. Hips at 10, forward 30 and bend 50 add
    // up to 10 - 30 + 50 = 30 degrees, and the foot gets 30 - 50 - 10 = -30. In a blend that is
    // half grounded, half of that is applied.
    at(joints[s][4]) = ReferenceEulerXZ(p.ground * (leg.forward - leg.bend - p.hips.x), 0);
  }
  return out;
}

// Stricter than ==: 0 and -0 count as different, and a NaN equals one with the same bits.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(Vec3 a, Vec3 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }
bool SameBits(engine::Quat a, engine::Quat b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}

// The rig after each frame holds, bit for bit, what the straightforward evaluation of the
// animator's state gives (a ragdoll starts from that pose, so the smallest difference in a bone
// changes how a racer tumbles). Cases cover layers, weights, crossfades, one-shot and hanging
// states and the blend parameters, on every model.
TEST_F(CharacterPoseTest, TheRigMatchesAStraightforwardEvaluationBoneByBone) {
  // setUp runs once on a freshly built model and perFrame before each step; both may be empty.
  struct Case {
    const char* name;
    std::function<void(engine::Animator&)> setUp;
    std::function<void(engine::Animator&, int frame)> perFrame;
    int frames;
  };
  // Clears all layers before setting those listed, so an empty list leaves the animator without
  // any weight.
  auto weights = [](engine::Animator& a, std::initializer_list<std::pair<int, float>> w) {
    for (int l = 0; l < a.LayerCount(); ++l) a.SetLayerWeight(l, 0);
    for (auto [layer, weight] : w) a.SetLayerWeight(layer, weight);
  };
  // The changing cases hold each value long enough to matter: Forward flips every 20 frames, a
  // third of a second and so longer than the 0.15 second crossfade, and 240 frames at 12 per dance
  // go once through ids 0 to 19.
  const Case cases[] = {
      {"idle", [](engine::Animator&) {}, nullptr, 40},
      {"running and turning, Forward varying",
       [](engine::Animator& a) { a.SetFloat("Forward", 1); },
       [](engine::Animator& a, int f) {
         a.SetFloat("Forward", 0.5f + 0.5f * std::sin(f * 0.1f));
         a.SetFloat("Turn", std::sin(f * 0.23f));
       },
       90},
      {"idle to run and back, through crossfades",
       nullptr, [](engine::Animator& a, int f) { a.SetFloat("Forward", (f / 20) % 2 ? 1.0f : 0.0f); }, 90},
      {"unbalanced run", [&](engine::Animator& a) { weights(a, {{1, 1}}); }, nullptr, 60},
      {"dances one after another",
       [&](engine::Animator& a) { weights(a, {{4, 1}}); },
       [](engine::Animator& a, int f) { a.SetFloat("DanceId", static_cast<float>((f / 12) % 20)); }, 240},
      {"ladder on and off (one-shot states, root motion)",
       [&](engine::Animator& a) { weights(a, {{9, 1}}); a.SetApplyRootMotion(true); },
       [](engine::Animator& a, int f) { a.SetBool("OnLadder", f < 70); }, 130},
      {"swing hang half blended with idle",
       [&](engine::Animator& a) { weights(a, {{0, 0.5f}, {6, 0.5f}}); a.Play("Swing Loop", 6, 0.3f); }, nullptr, 50},
      {"a layer fade left partway (weights summing below one)",
       [&](engine::Animator& a) { weights(a, {{0, 0.2f}, {7, 0.15f}}); a.SetBool("OnRamp", true); a.SetBool("IsFalling", true); },
       nullptr, 80},
      {"layer weights moving from run to the zipline",
       [](engine::Animator& a) { a.SetFloat("Forward", 1); a.SetBool("OnZipline", true); },
       [](engine::Animator& a, int f) {
         // Moves the weight over in 40 frames, half each at frame 20, and holds it on layer 8 for
         // the rest.
         float w = engine::Clamp01(static_cast<float>(f) / 40.0f);
         a.SetLayerWeight(0, 1 - w);
         a.SetLayerWeight(8, w);
       },
       60},
      {"no weight anywhere", [&](engine::Animator& a) { weights(a, {}); a.SetFloat("Forward", 1); }, nullptr, 20},
      {"non-finite blend parameters",
       [](engine::Animator& a) {
         // The rig has to match the pose for Forward 0 and Turn 0, as the reference replaces both
         // values by zero.
         a.SetFloat("Forward", std::nanf(""));
         a.SetFloat("Turn", INFINITY);
       },
       nullptr, 10},
      {"climb up, played partway with every layer weighted",
       [&](engine::Animator& a) {
         // Weights rise from 0.1 on layer 0 to 0.82 on layer 9, so they sum to more than one and
         // have to be scaled down.
         for (int l = 0; l < a.LayerCount(); ++l) a.SetLayerWeight(l, 0.1f + 0.08f * static_cast<float>(l));
         a.Play("Climb Up Exit", 3, 0.35f);
       },
       nullptr, 40},
  };
  for (const CharacterDefinition& def : library_.Definitions())
    for (const Case& c : cases) {
      SCOPED_TRACE(def.name + ": " + c.name);
      CharacterModel& m = Build(def);
      engine::Animator& a = AnimatorOf(m);
      if (c.setUp) c.setUp(a);
      for (int frame = 0; frame < c.frames; ++frame) {
        if (c.perFrame) c.perFrame(a, frame);
        Step();
        // Worked out after the step from the state the animator then has, so a rig lagging one
        // frame behind would fail.
        const ReferenceRig expected = ReferenceApply(ReferenceSample(a), m.Rig());
        // The pelvis is the one joint whose position a pose sets; the others are compared by
        // rotation.
        ASSERT_TRUE(SameBits(m.Joint(CharacterJoint::Pelvis)->LocalPosition(), expected.pelvis)) << "frame " << frame;
        for (int j = 0; j < kCharacterJointCount; ++j) {
          const auto joint = static_cast<CharacterJoint>(j);
          if (joint == CharacterJoint::HandLeft || joint == CharacterJoint::HandRight) continue;  // not posed
          // The reference is normalised first, because a product of rounded sines can miss unit
          // length by the last bits.
          ASSERT_TRUE(SameBits(m.Joint(joint)->LocalRotation(), expected.rotation[static_cast<size_t>(j)].Normalized()))
              << CharacterJointName(joint) << " at frame " << frame;
        }
      }
      // Removes the model before the next case, so finished ones do not go on being stepped with
      // the scene.
      Scene().Destroy(m.Owner());
    }
}

// Joints whose rotation stays are not written again (a write marks the joint's whole subtree
// changed, which the physics world and the children then pick up); once the component has been
// off, everything is written again, since something else may have moved the bones meanwhile.
TEST_F(CharacterPoseTest, OnlyJointsThatMoveAreWrittenAndAllAreAfterBeingOff) {
  CharacterModel& m = Build();
  CharacterPose& pose = *m.GetComponent<CharacterPose>();
  Pose p;
  PoseLibrary::Evaluate(PoseLibrary::Find("run"), 0.3f, {1, 0}, p);
  pose.Apply(p);
  // A snapshot of every joint's change counter. Comparing two snapshots shows which joints were
  // touched in between, even where the new value equals the old.
  auto versions = [&m] {
    std::array<uint64_t, kCharacterJointCount> v{};
    for (int j = 0; j < kCharacterJointCount; ++j) v[static_cast<size_t>(j)] = m.Joint(static_cast<CharacterJoint>(j))->Version();
    return v;
  };
  const auto before = versions();
  pose.Apply(p);
  EXPECT_EQ(versions(), before);

  // A new elbow bend moves the lower arm (and the hand it carries), nothing else.
  Pose bent = p;
  bent.arms[Poses::kRight].bend += 10;
  pose.Apply(bent);
  const auto after = versions();
  for (int j = 0; j < kCharacterJointCount; ++j) {
    const auto joint = static_cast<CharacterJoint>(j);
    // The hand is not posed itself; its counter moves because its parent, the lower arm, was
    // written.
    const bool moved = joint == CharacterJoint::LowerArmRight || joint == CharacterJoint::HandRight;
    EXPECT_EQ(after[static_cast<size_t>(j)] != before[static_cast<size_t>(j)], moved) << CharacterJointName(joint);
  }

  // Off, the bones taken elsewhere (as a ragdoll does), on again: the same pose puts them back.
  pose.SetEnabled(false);
  // Head and pelvis cover both kinds of write, a rotation and a position.
  m.Joint(CharacterJoint::Head)->SetLocalRotation(engine::Quat::Euler(0, 90, 0));
  m.Joint(CharacterJoint::Pelvis)->SetLocalPosition({0, 0.1f, 0});
  pose.SetEnabled(true);
  // The same pose as the last one applied. A comparison with remembered values would find nothing
  // to do and leave the head turned by 90 degrees, so switching the component back on has to
  // discard them.
  pose.Apply(bent);
  const ReferenceRig expected = ReferenceApply(bent, m.Rig());
  EXPECT_TRUE(SameBits(m.Joint(CharacterJoint::Head)->LocalRotation(),
                       expected.rotation[static_cast<size_t>(CharacterJoint::Head)].Normalized()));
  EXPECT_TRUE(SameBits(m.Joint(CharacterJoint::Pelvis)->LocalPosition(), expected.pelvis));
}

}  // namespace
