// The boom's pitch keeps the player's body inside the band of the picture: the tilt eases after
// the body as it climbs above the band and drops below it, and settles inside it each time.

#include "race/camera_boom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "support/scene_test.h"

namespace {

using engine::Vec3;

class CameraBoomTest : public testsupport::SceneTest {
 protected:
  CameraBoomTest() {
    rig = &Create("rig").GetTransform();
    rig->SetPosition({0, 3, -6});
    engine::GameObject& boomObject = Create("boom", rig);
    boom = &boomObject.AddComponent<CameraBoom>();
    camera = &Create("camera", &boomObject.GetTransform()).AddComponent<engine::Camera>();
  }

  // Where the body shows in the picture, from 0 (bottom) to 1 (top).
  float BodyHeightInPicture(Vec3 body) const {
    engine::Transform& t = boom->GetTransform();
    Vec3 v = t.Rotation().Inverse() * (body - t.Position());
    float halfTan = std::tan(0.5f * camera->fieldOfView * engine::kDeg2Rad);
    return 0.5f + 0.5f * (v.y / v.z) / halfTan;
  }

  void Follow(Vec3 body, int frames) {
    for (int i = 0; i < frames; ++i) boom->Place(*camera, {0, 1, 0}, body, 1.0f / 60.0f);
  }

  engine::Transform* rig = nullptr;
  CameraBoom* boom = nullptr;
  engine::Camera* camera = nullptr;
};

TEST_F(CameraBoomTest, TheTiltFollowsTheBodyOutOfTheBandAndSettlesWithItInside) {
  const Vec3 bodies[] = {{0, 1, 0}, {0, 9, 0}, {0, -4, 0}, {0, 2, 0}, {0, 12, 0}};
  const float slack = 1e-3f;
  for (Vec3 body : bodies) {
    Follow(body, 1);
    float start = BodyHeightInPicture(body);
    Follow(body, 600);
    float settled = BodyHeightInPicture(body);
    EXPECT_GE(settled, boom->bandLow - slack) << "body at height " << body.y << ", from " << start;
    EXPECT_LE(settled, boom->bandHigh + slack) << "body at height " << body.y << ", from " << start;
  }
}

}  // namespace
