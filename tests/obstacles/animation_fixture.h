#pragma once
// Scene tests of obstacle animation: a game manager drives the tracks, and frames of a quarter
// of a second make a track at speed 1 advance its phase by exactly 0.25 per update.

#include "core/game_manager.h"
#include "core/race_settings.h"
#include "obstacles/animation_script.h"
#include "support/scene_test.h"

namespace obstacletest {

inline engine::EngineConfig QuarterSecondFrames() {
  engine::EngineConfig config;
  config.headlessFrameTime = 0.25f;
  return config;
}

class AnimationTest : public testsupport::SceneTest {
 protected:
  explicit AnimationTest(engine::EngineConfig config = QuarterSecondFrames()) : SceneTest(config) {
    Create("GameManager").AddComponent<GameManager>();
  }
  void TearDown() override {
    RaceSettings::GlobalSpeedMultiplier = 1.0f;
    SceneTest::TearDown();
  }

  /// An object under an AnimationScript with one Move track along x from `from` to `to`.
  AnimationScript& MoveTrack(LoopType loop, engine::Vec3 from, engine::Vec3 to, engine::GameObject** target = nullptr) {
    engine::GameObject& root = Create("obstacle");
    auto& script = root.AddComponent<AnimationScript>();
    script.loopType = loop;
    AddTrack(script, from, to, target);
    return script;
  }
  AnimationData& AddTrack(AnimationScript& script, engine::Vec3 from, engine::Vec3 to, engine::GameObject** target = nullptr) {
    engine::GameObject& part = Create("part", &script.GetTransform());
    AnimationData track;
    track.transform = &part;
    track.startValue = from;
    track.destValue = to;
    script.animations.push_back(track);
    if (target) *target = &part;
    return script.animations.back();
  }
};

}  // namespace obstacletest
