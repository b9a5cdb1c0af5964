#pragma once
// The racer benchmarks' scene: a level whose start stage is one long straight run, with a deck of
// static ground pieces under it as an authored stage has, and the game's racers built from the
// racer file.

#include <memory>
#include <string>
#include <vector>

#include "characters/character_library.h"
#include "engine/animator/animator_controller_loader.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/scene.h"
#include "engine/spline/spline.h"
#include "levels/level_manager.h"
#include "levels/physics_layers.h"
#include "levels/stage_script.h"
#include "levels/stage_tags.h"
#include "race/actor_controller_base.h"
#include "race/racer_builder.h"
#include "race/racer_scene_loader.h"

namespace benchsupport {

inline constexpr float kTrackLength = 2000.0f;

inline StageScript& StraightTemplate(engine::Scene& scene, float length) {
  engine::GameObject& object = scene.CreateObject("stage template");
  object.SetActive(false);
  auto& stage = object.AddComponent<StageScript>();
  std::vector<engine::Vec3> points;
  for (int i = 0; i <= 20; ++i) points.push_back({0, 0, length * static_cast<float>(i) / 20.0f});
  stage.SetTrack(engine::Spline::FromPositions(points, engine::SplineType::CatmullRom));
  return stage;
}

/// A level whose start stage is long enough to run on for the whole benchmark. With `deck`, the
/// track runs on ground boxes 20 m long, as the authored stages' platforms.
inline void BuildTrack(engine::Scene& scene, bool deck) {
  auto& levels = scene.CreateObject("level").AddComponent<LevelManager>();
  levels.templates.startStage = &StraightTemplate(scene, kTrackLength);
  levels.templates.finishStage = &StraightTemplate(scene, 10.0f);
  auto level = std::make_shared<Level>();
  level->levelId = 1;
  levels.CreateLevel(level, false);
  if (!deck) return;
  for (float z = 0.0f; z < kTrackLength; z += 20.0f) {
    engine::GameObject& piece = scene.CreateObject("Deck");
    piece.SetTag(std::string(Tags::Ground));
    piece.SetLayer(PhysicsLayers::Scenery);
    piece.GetTransform().SetPosition({0, -0.3f, z + 10.0f});
    piece.AddComponent<engine::BoxCollider>().SetSize({4.0f, 0.6f, 20.0f});
  }
}

/// The game's racers: the racer file's animations, its models and the authored character animator.
struct RacerSetup {
  RacerSceneDefinition scene = LoadRacerSceneOrDefault(DefaultRacerScenePath());
  std::shared_ptr<const engine::AnimatorController> controller =
      engine::LoadAnimatorController(RacerContentDir() + "/" + scene.animator).controller;
  CharacterLibrary library = CharacterLibrary::Load(scene.charactersDir);

  /// The racer file's second racer (all its models), or with `capsuleOnly` one capsule model.
  ActorControllerBase& Build(engine::Scene& s, bool ai, bool capsuleOnly = false) {
    RacerDefinition def = scene.racers[1];
    def.player = false;
    def.plain = !ai;
    if (capsuleOnly) def.characters = {{99, engine::Color::White(), 0.0f}};
    return BuildRacer(s, def, scene.anims, controller, nullptr, &library);
  }
};

/// Sends a racer near the end of the long stage back to its start.
inline void KeepOnTrack(ActorControllerBase& racer) {
  if (racer.CurrentDistanceInStage() < kTrackLength - 50.0f) return;
  racer.SetCurrentDistanceInStage(0.0f);
  racer.GetTransform().SetPosition(engine::Vec3::Zero());
}

}  // namespace benchsupport
