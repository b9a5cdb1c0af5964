/*
 * Gives scene tests a physics world, a level of straight stages and racers whose animations take
 * no time by default, so a test can set up a situation and advance it by a known number of steps.
 * A test makes stage templates, joins them with BuildLevel, then adds racers and, if it needs one,
 * a race manager, whose racers the test assigns itself. SwitcherFixture goes one step further and
 * hands out a racer that has already been stepped until its run is ready.
 */
#pragma once
// Scene tests of racers: straight stages built into a level by the level builder, and racers
// assembled by the racer builder with the minimal character animator.

#include <memory>
#include <vector>

#include "engine/animator/animator.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/time/time.h"
#include "engine/spline/spline.h"
#include "levels/level_manager.h"
#include "levels/stage_script.h"
#include "race/actor_controller_base.h"
#include "race/anim_controller.h"
#include "characters/animator_vocabulary.h"
#include "race/character_base.h"
#include "race/collider_listener.h"
#include "race/game_play_manager.h"
#include "race/racer_builder.h"
#include "support/scene_test.h"
#include "support/stage_builders.h"

namespace racetest {

namespace AV = AnimatorVocabulary;

class RaceFixture : public testsupport::SceneTest {
 protected:
  // The world is added during construction, so it is in the scene before SetUp or a test body
  // creates anything there.
  RaceFixture() : world_(AddPhysicsWorld()) {}
  engine::PhysicsWorld& World() { return world_; }

  StageScript& StageTemplate(float length, std::vector<MovementAnimationData> table = {}, int points = 2) {
    return testsupport::StraightStageTemplate(Scene(), length, std::move(table), points);
  }
  static MovementAnimationData Entry(int from, int to, MoveType type, float speedFactor = 1.0f) {
    return testsupport::Entry(from, to, type, speedFactor);
  }

  /// Builds start, obstacles and finish into a level (each a straight stage).
  LevelManager& BuildLevel(StageScript& start, std::vector<StageScript*> obstacles, StageScript& finish) {
    engine::GameObject& object = Create("level manager");
    auto& levels = object.AddComponent<LevelManager>();
    levels.templates.startStage = &start;
    levels.templates.finishStage = &finish;
    // Obstacles keep the order of the vector between start and finish: with one obstacle the start
    // is stage 0, the obstacle stage 1 and the finish stage 2.
    for (StageScript* s : obstacles) levels.templates.stages.emplace_back(s);
    auto level = std::make_shared<Level>();
    level->levelId = 7;
    levels.CreateLevel(level, false);
    return levels;
  }

  /// The ten movement animations with no start or end time unless changed.
  static std::vector<MoveAnimDefinition> InstantAnims() {
    std::vector<MoveAnimDefinition> anims = DefaultMoveAnims();
    for (MoveAnimDefinition& a : anims) a.startDuration = a.endDuration = 0.0f;
    return anims;
  }

  // Each entry of characterIds becomes one white character, in that order, so {0, 3} gives a racer
  // with two. Without arguments this is an AI racer with the single character 0.
  ActorControllerBase& Racer(bool player = false, std::vector<MoveAnimDefinition> anims = InstantAnims(),
                             std::vector<int> characterIds = {0}) {
    RacerDefinition def;
    def.name = player ? "Player" : "AI";
    def.player = player;
    def.plain = !player;
    for (int id : characterIds) def.characters.push_back({id, engine::Color::White(), 0.0f});
    return BuildRacer(Scene(), def, anims, AV::BuildMinimalController());
  }

  // Looks up the selection at the time of the call, so a reference kept across a change of
  // character still means the former one. The racer must have a selected character.
  static AnimController& Switcher(ActorControllerBase& racer) { return *racer.SelectedCharacter()->animController; }
  static engine::Animator& AnimatorOf(ActorControllerBase& racer) {
    return *racer.SelectedCharacter()->GetAnimator();
  }
  static float Param(ActorControllerBase& racer, int id) { return AnimatorOf(racer).GetFloat(id); }

  GamePlayManager& Race() { return Create("race").AddComponent<GamePlayManager>(); }

 private:
  engine::PhysicsWorld& world_;
};

inline MovementData Stride(MoveType type, engine::Vec3 distance = {0, 0, 1},
                           engine::Vec3 direction = engine::Vec3::Forward()) {
  MovementData m;
  m.MoveDistance = distance;
  m.MoveDirection = direction;
  m.MoveType = type;
  return m;
}

/// A racer whose run is ready, and steps to drive it with.
class SwitcherFixture : public RaceFixture {
 protected:
  ActorControllerBase& ReadyRacer(std::vector<MoveAnimDefinition> anims = InstantAnims()) {
    ActorControllerBase& racer = Racer(false, std::move(anims));
    Step(2);  // the start animation (the run) becomes ready
    // A fatal assertion needs a function that returns void, so a run that is not ready is recorded
    // as a failure and the racer is returned all the same.
    EXPECT_TRUE(Switcher(racer).currentAnim->isReady);
    return racer;
  }
  static MoveAnimDefinition& Def(std::vector<MoveAnimDefinition>& anims, MoveType type) {
    // Picks by position and does not look at moveType, so the list must stay in enum order with
    // run at 0. The reference points into the caller's vector and ends when that vector
    // reallocates.
    return anims[static_cast<size_t>(type)];
  }
};

}  // namespace racetest
