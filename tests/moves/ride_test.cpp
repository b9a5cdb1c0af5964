// The rides on a racer with the game's own character animator: climbing and ladder entries and
// exits by root motion, the rope's hold, ramp playback, the zipline glide and the swing.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/animator/animator_controller_loader.h"
#include "engine/core/assets.h"
#include "moves/ladder_anim.h"
#include "race/race_fixture.h"

namespace racetest {
namespace {

using engine::Vec3;

class RideTest : public SwitcherFixture {
 protected:
  static std::shared_ptr<const engine::AnimatorController> GameController() {
    static auto c = engine::LoadAnimatorController(engine::Assets::Path("animators/character.json")).controller;
    return c;
  }
  ActorControllerBase& GameRacer(std::vector<MoveAnimDefinition> anims) {
    RacerDefinition def;
    def.name = "AI";
    def.plain = true;
    def.characters.push_back({0, engine::Color::White(), 0.0f});
    ActorControllerBase& racer = BuildRacer(Scene(), def, anims, GameController());
    Step(2);
    return racer;
  }
  /// Drives the racer along its stage for `frames` frames.
  void Drive(ActorControllerBase& racer, int frames) {
    for (int i = 0; i < frames; ++i) {
      racer.Move(racer.CurrentStage()->EvaluateMovementVector(racer));
      Step(1);
    }
  }
};

TEST_F(RideTest, LadderEntryAndExitClipsCarryTheRacerThenItStandsOnThePath) {
  StageScript& ladder = StageTemplate(10, {Entry(0, 1, MoveType::run), Entry(1, 2, MoveType::ladder, 0.6f)}, 3);
  BuildLevel(StageTemplate(2), {&ladder}, StageTemplate(2));
  std::vector<MoveAnimDefinition> anims = DefaultMoveAnims();
  Def(anims, MoveType::ladder).startDuration = 0.5f;
  Def(anims, MoveType::ladder).endDuration = 0.7f;
  ActorControllerBase& racer = GameRacer(anims);
  auto* move = static_cast<Anims::LadderAnim*>(Switcher(racer).FindAnim(MoveType::ladder));
  float highest = 0.0f;
  bool climbed = false;
  for (int i = 0; i < 700 && !(climbed && Switcher(racer).currentMoveType == MoveType::run); ++i) {
    racer.Move(racer.CurrentStage()->EvaluateMovementVector(racer));
    Step(1);
    highest = std::max(highest, racer.GetTransform().Position().y);
    if (Switcher(racer).currentMoveType == MoveType::ladder) {
      climbed = true;
      // While the ladder is ready and driven, the clip carries nothing.
      if (move->isReady) {
        EXPECT_FALSE(move->rootMotion);
      }
    }
  }
  ASSERT_TRUE(climbed);
  // The step-on clip lifted the racer off the flat track; the step-off put it back on the path.
  EXPECT_GT(highest, 0.1f);
  Vec3 p = racer.GetTransform().Position();
  Vec3 onPath = racer.CurrentStage()->GetSplineResultForDistance(racer.CurrentDistanceInStage()).position;
  EXPECT_LT((p - onPath).Magnitude(), 0.05f);
}

}  // namespace
}  // namespace racetest
