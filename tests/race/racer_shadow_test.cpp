/*
 * Checks the round shadow under a racer, in a scene with one deck and a racer whose child, the
 * pelvis, the shadow follows. Each test moves the pelvis, steps the scene and then reads the disc
 * back. One goes through places above and beside the deck; the other turns drawing off and on,
 * since the disc may move only in drawn frames.
 */
#include "race/racer_shadow.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "support/scene_test.h"

namespace {

// Stands for a window's renderer: the discs move only in frames that are seen.
class PixelsDrawn : public engine::EngineSystem {
 public:
  bool DrawsPixels() const override { return true; }
};

class RacerShadowTest : public testsupport::SceneTest {
 protected:
  void SetUp() override {
    AddPhysicsWorld();
    Engine().AddSystem(std::make_unique<PixelsDrawn>());
    engine::GameObject& deck = Create("deck");
    // The box is 0.6 high and centred at -0.3, so its top lies at y = 0 and the pelvis's y is also
    // its height above the deck.
    deck.GetTransform().SetPosition({0, -0.3f, 0});
    deck.AddComponent<engine::BoxCollider>().SetSize({4, 0.6f, 4});
    racer_ = &Create("racer");
    pelvis_ = &Create("pelvis", &racer_->GetTransform());
    shadow_ = &racer_->AddComponent<RacerShadow>();
    shadow_->follow = *pelvis_;
  }
  engine::Transform* Disc() { return racer_->GetTransform().Find("Shadow"); }
  bool Shown() { return Disc() && Disc()->Owner().GetComponent<engine::MeshRenderer>()->Enabled(); }

  engine::GameObject* racer_ = nullptr;
  engine::GameObject* pelvis_ = nullptr;
  RacerShadow* shadow_ = nullptr;
};

TEST_F(RacerShadowTest, LiesOnTheGroundUnderTheBodyShrinksAsItRisesAndGoesOverNothing) {
  struct Case {
    const char* name;
    engine::Vec3 pelvis;
    bool shown;
    float diameter;
  };
  // The expected width is 0.84 * 0.9395 = 0.789 standing and 0.84 * 0.67 = 0.563 jumping. At 6.0
  // the same formula would still give 0.286, so the disc has to be switched off there, not just
  // shrink away.
  const Case cases[] = {
      {"standing", {0.5f, 0.55f, -1}, true, 2 * 0.42f * (1 - 0.55f * 0.55f / 5)},
      {"jumping", {0.5f, 3.0f, -1}, true, 2 * 0.42f * (1 - 0.55f * 3.0f / 5)},
      {"beside the deck, over the water", {3.0f, 0.55f, 0}, false, 0},
      {"too high above it", {0, 6.0f, 0}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pelvis_->GetTransform().SetPosition(c.pelvis);
    Step(2);
    // Shown() is also false when there is no disc at all, so without this check a missing disc
    // would pass the hidden rows.
    ASSERT_NE(Disc(), nullptr);
    EXPECT_EQ(Shown(), c.shown);
    if (!c.shown) continue;
    engine::Vec3 at = Disc()->Position();
    EXPECT_NEAR(at.x, c.pelvis.x, 1e-4f);
    EXPECT_NEAR(at.z, c.pelvis.z, 1e-4f);
    EXPECT_NEAR(at.y, RacerShadow::kLift, 1e-4f) << "just above the deck's top";
    EXPECT_NEAR(Disc()->LocalScale().x, c.diameter, 1e-3f);
    EXPECT_NEAR(Disc()->Up().y, 0.0f, 1e-4f) << "the quad's face (its -z) points up";
    EXPECT_NEAR(Disc()->Forward().y, -1.0f, 1e-4f);
  }
}

TEST_F(RacerShadowTest, FramesThatNobodySeesLeaveTheDiscWhereItWas) {
  pelvis_->GetTransform().SetPosition({0.5f, 0.55f, -1});
  Step(2);
  Engine().SetDrawing(false);  // a screenshot run's undrawn frames; headless runs draw none
  pelvis_->GetTransform().SetPosition({-1.0f, 0.55f, 1});
  Step(2);
  EXPECT_NEAR(Disc()->Position().x, 0.5f, 1e-4f);
  Engine().SetDrawing(true);
  Step(1);
  EXPECT_NEAR(Disc()->Position().x, -1.0f, 1e-4f) << "the first seen frame puts it under the body";
}

}  // namespace
