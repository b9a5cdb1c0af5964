/*
 * Checks that a track component copied by Instantiate holds its own spline. The copy is first
 * compared with its source, then given new points, after which both are evaluated again.
 */
#include "engine/spline/spline_computer.h"

#include <gtest/gtest.h>

#include "support/scene_test.h"
#include "test_tracks.h"

namespace {

using engine::SplineType;
using engine::Vec3;

class SplineComputerTest : public testsupport::SceneTest {};

// Templates carry their track; an instantiated copy owns its own track, and its points stay in
// world space however the object is moved.
TEST_F(SplineComputerTest, CopiesWithTemplatesAndKeepsWorldPoints) {
  engine::GameObject& original = Create("stage template");
  auto& track = original.AddComponent<engine::SplineComputer>(
      splinetest::Make(splinetest::LPoints(), SplineType::Linear));
  engine::GameObject& copy = Scene().Instantiate(original, Vec3{50, 0, 0}, engine::Quat::Identity());
  auto* copied = copy.GetComponent<engine::SplineComputer>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetSpline(), track.GetSpline());
  // The object was placed at x = 50, yet the track still ends where the template's does.
  EXPECT_EQ(copied->EvaluatePosition(1.0), (Vec3{10, 0, 10}));

  std::vector<engine::SplinePoint> shifted;
  // Moving a track therefore means shifting its points: the end goes from x = 10 to 60, while the
  // length of 20 stays.
  for (const auto& p : copied->GetPoints()) shifted.emplace_back(p.position + Vec3{50, 0, 0});
  copied->SetPoints(shifted);
  EXPECT_EQ(copied->EvaluatePosition(1.0), (Vec3{60, 0, 10}));
  EXPECT_EQ(track.EvaluatePosition(1.0), (Vec3{10, 0, 10})) << "the template's track is untouched";
  EXPECT_FLOAT_EQ(copied->CalculateLength(), 20.0f);
  EXPECT_EQ(copied->Type(), SplineType::Linear);
}

}  // namespace
