// What the race camera shows over whole seeded races of the game as the executable assembles it
// (start-up, menus, opponents, the autoplay's finger), one race per level, the levels together
// holding every obstacle stage: in nearly every frame of the player's run its whole body is on
// the screen, and nothing solid stands between the lens and the player (what is shown see-through
// may: a wall the player climbs behind, a hammer passing the lens).

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/firebase_controller.h"
#include "core/game_scene.h"
#include "drivers/autoplay.h"
#include "engine/app/engine.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/platform.h"
#include "engine/scene/game_object.h"
#include "engine/store/key_value_store.h"
#include "engine/window/screen.h"
#include "levels/physics_layers.h"
#include "levels/stage_script.h"
#include "race/actor_controller_base.h"
#include "race/character_base.h"
#include "race/game_play_manager.h"
#include "race/race_scene.h"

namespace {

struct Level {
  const char* name;
  std::vector<int> stages;
};

struct Tally {
  int frames = 0, offScreen = 0, hidden = 0;
  std::map<int, std::pair<int, int>> byStage;  // stage id -> frames, frames with the player lost
  double Share() const { return frames ? 1.0 - static_cast<double>(offScreen + hidden) / frames : 0.0; }
};

constexpr uint32_t kBlocking = (1u << PhysicsLayers::Scenery) | (1u << PhysicsLayers::Default) |
                               (1u << PhysicsLayers::Obstacle);

bool SeeThrough(engine::GameObject& object) {
  std::vector<engine::MeshRenderer*> renderers;
  object.GetComponentsInChildren(renderers);
  if (renderers.empty()) return false;
  for (engine::MeshRenderer* r : renderers)
    if (!r->SharedMaterial() || !r->SharedMaterial()->Transparent()) return false;
  return true;
}

// Something solid between the two points, either way (a ray that starts inside a body does not
// see that body, so the cast runs both ways).
bool Blocked(engine::Vec3 a, engine::Vec3 b) {
  engine::PhysicsWorld* world = engine::PhysicsWorld::Current();
  engine::Vec3 d = b - a;
  float length = d.Magnitude();
  if (!world || length < 1e-3f) return false;
  for (auto [from, dir] : {std::pair{a, d * (1.0f / length)}, std::pair{b, d * (-1.0f / length)}}) {
    engine::RaycastHit hit;
    if (world->Raycast(from, dir, hit, length, kBlocking, engine::QueryTriggers::Ignore) && hit.gameObject &&
        !SeeThrough(*hit.gameObject))
      return true;
  }
  return false;
}

// The player's body as a box around its feet: every corner in front of the lens and on screen.
bool OnScreen(const engine::Camera& camera, engine::Vec3 feet) {
  for (float x : {-0.3f, 0.3f})
    for (float y : {0.0f, 1.75f})
      for (float z : {-0.3f, 0.3f}) {
        engine::Vec3 s = camera.WorldToScreenPoint(feet + engine::Vec3{x, y, z});
        if (s.z <= camera.nearClip || s.x < 0 || s.y < 0 || s.x > engine::Screen::Width() ||
            s.y > engine::Screen::Height())
          return false;
      }
  return true;
}

std::string LevelTune(const Level& level) {
  std::string info = "LevelInfo=301";
  for (int id : level.stages) info += "." + std::to_string(id);
  return info;
}

class RaceCamera : public ::testing::TestWithParam<Level> {
 protected:
  Tally Play(const Level& level) {
    engine::Random::InitState(7);
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    FirebaseController::RestoreInitialValues();
    Tally tally;
    engine::Engine engine{engine::EngineConfig{}};
    engine::AddHeadlessSystems(engine);
    GameStartOptions options;
    options.tunes = {"BonusLevelOn=0", LevelTune(level), "LevelList=301"};
    AutoplayOptions autoplay;
    autoplay.seasons = 1;
    autoplay.maxRaces = 1;
    bool done = false;
    autoplay.onFinished = [&done](bool, const std::string&) { done = true; };
    LoadGameScene(engine.GetScene(), options, [autoplay](engine::Scene& scene) {
      scene.CreateObject("Autoplay").AddComponent<RaceAutoplay>(autoplay);
    });
    for (int i = 0; i < 400 * 60 && !done; ++i) {
      engine.RunFrame();
      Look(tally);
    }
    EXPECT_TRUE(done) << "the race did not end";
    engine.GetScene().Clear();
    return tally;
  }

  static void Look(Tally& tally) {
    GamePlayManager* race = GamePlayManager::Instance.Get();
    if (!race || !race->isGameStarted || !race->IsLevelInitialized() || race->actors.empty()) return;
    ActorControllerBase* player = race->actors.front().Get();
    engine::Camera* camera = race->gameCamera.Get();
    CharacterBase* character = player ? player->SelectedCharacter() : nullptr;
    engine::GameObject* body = character ? character->InnerBody() : nullptr;
    if (!camera || !body || !player->IsActive || player->IsLevelCompleted) return;
    engine::Vec3 feet = body->GetTransform().Position();
    ++tally.frames;
    StageScript* stage = player->CurrentStage();
    auto& perStage = tally.byStage[stage ? stage->stageId : -1];
    ++perStage.first;
    bool lost = true;
    if (!OnScreen(*camera, feet)) ++tally.offScreen;
    else if (Blocked(camera->GetTransform().Position(), feet + engine::Vec3{0, 0.9f, 0})) ++tally.hidden;
    else lost = false;
    perStage.second += lost;
  }
};

TEST_P(RaceCamera, ThePlayerIsInViewAndUnhiddenInNearlyEveryFrame) {
  const Level& level = GetParam();
  Tally tally = Play(level);
  std::printf("[ camera ] %s: %d frames, %d off screen, %d behind scenery, in view %.2f %%\n", level.name,
              tally.frames, tally.offScreen, tally.hidden, 100.0 * tally.Share());
  ASSERT_GT(tally.frames, 600) << "the player hardly ran";
  for (auto [id, counts] : tally.byStage)
    std::printf("[ camera ]   stage %d: %d frames, player lost in %d\n", id, counts.first, counts.second);
  for (int id : level.stages) EXPECT_TRUE(tally.byStage.count(id)) << "stage " << id << " was never run";
  EXPECT_GE(tally.Share(), 0.99);
}

// Every obstacle stage of the set, four or five to a level (the builder adds a fun stage now and
// then between two of them).
INSTANTIATE_TEST_SUITE_P(EveryStage, RaceCamera,
                         ::testing::Values(Level{"hammers ladder ramp bend cannons", {2, 14, 11, 19, 5}},
                                           Level{"road swing rope zipline bend", {6, 9, 10, 13, 18}},
                                           Level{"walls beam cannon bends", {15, 16, 17, 21, 22}},
                                           Level{"double hammers crossfire ladder bend", {23, 24, 14, 18}}),
                         [](const ::testing::TestParamInfo<Level>& info) { return "Level" + std::to_string(info.index); });

}  // namespace
