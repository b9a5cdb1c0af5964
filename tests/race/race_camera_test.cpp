// What the race camera shows over whole seeded races of the game as the executable assembles it
// (start-up, menus, opponents, the autoplay's finger), one race per level, the levels together
// holding every obstacle stage: in nearly every frame of the player's run its whole body is on
// the screen, and nothing solid stands between the lens and the player (what is shown see-through
// may: a wall the player climbs behind, a hammer passing the lens).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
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
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/platform.h"
#include "engine/scene/game_object.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/sprite_file.h"
#include "engine/window/screen.h"
#include "levels/physics_layers.h"
#include "levels/stage_script.h"
#include "race/actor_controller_base.h"
#include "race/character_base.h"
#include "race/finish_celebration.h"
#include "race/game_play_manager.h"
#include "race/camera_boom.h"
#include "race/race_rules.h"
#include "race/race_scene.h"

namespace {

struct Level {
  const char* name;
  std::vector<int> stages;
};

struct Tally {
  int frames = 0, offScreen = 0, hidden = 0;
  // The boom's see-through copies when the race started, the most since, and the frames in which
  // it showed obstacles see-through.
  size_t variantsAtStart = 0, variantsMost = 0;
  int fadedFrames = 0;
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

// One seeded race of `level` as the executable plays it, `eachFrame` called after every frame.
// False when the race did not end.
bool PlayRace(const Level& level, const std::function<void()>& eachFrame) {
  engine::Random::InitState(7);
  engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
  FirebaseController::RestoreInitialValues();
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
    eachFrame();
  }
  engine.GetScene().Clear();
  return done;
}

class RaceCamera : public ::testing::TestWithParam<Level> {
 protected:
  Tally Play(const Level& level) {
    Tally tally;
    EXPECT_TRUE(PlayRace(level, [&tally] { Look(tally); })) << "the race did not end";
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
    if (auto* boom = camera->GetTransform().Parent()->Owner().GetComponent<CameraBoom>()) {
      if (tally.frames == 0) tally.variantsAtStart = boom->VariantCount();
      tally.variantsMost = std::max(tally.variantsMost, boom->VariantCount());
      tally.fadedFrames += boom->FadedCount() > 0;
    }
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
  // Whatever it faded, the boom had its see-through material from the level's build on.
  std::printf("[ camera ] %d frames with obstacles see-through, %zu see-through materials\n", tally.fadedFrames,
              tally.variantsAtStart);
  EXPECT_EQ(tally.variantsMost, tally.variantsAtStart) << "see-through materials made during the race";
}

// A level's build makes the see-through copies of what its obstacles draw: one for each opaque
// material drawn by an object on the obstacle layer or below one (inactive ones too), none for
// other objects or for materials already see-through; building again makes no more.
TEST(CameraBoomFades, TheObstaclesSeeThroughMaterialsAreMadeWithTheLevel) {
  engine::Engine engine{engine::EngineConfig{}};
  engine::Scene& scene = engine.GetScene();
  auto material = [](const char* name) { return engine::Material::Create(engine::ShaderKind::Lit, engine::Color::White(), name); };
  auto hammerPaint = material("hammer"), headPaint = material("head"), gatePaint = material("gate"),
       wallPaint = material("wall"), glass = material("glass");
  glass->SetTransparent(true);
  engine::GameObject& stage = scene.CreateObject("Stage");
  auto draw = [&scene](const char* name, engine::Transform* parent, int layer, std::shared_ptr<engine::Material> m) -> engine::GameObject& {
    engine::GameObject& o = scene.CreateObject(name, parent);
    o.SetLayer(layer);
    o.AddComponent<engine::MeshRenderer>(engine::Primitives::Box(), std::move(m));
    return o;
  };
  engine::GameObject& hammer = draw("Hammer", &stage.GetTransform(), PhysicsLayers::Obstacle, hammerPaint);
  engine::GameObject& head = draw("Head", &hammer.GetTransform(), PhysicsLayers::Default, headPaint);
  head.AddComponent<engine::MeshRenderer>(engine::Primitives::Box(), hammerPaint);  // shared: one copy
  draw("Gate", &stage.GetTransform(), PhysicsLayers::Obstacle, gatePaint).SetActive(false);
  draw("Wall", &stage.GetTransform(), PhysicsLayers::Scenery, wallPaint);
  draw("Window", &stage.GetTransform(), PhysicsLayers::Obstacle, glass);
  CameraBoom& boom = scene.CreateObject("Boom").AddComponent<CameraBoom>();

  boom.PrepareFades(stage);
  EXPECT_EQ(boom.VariantCount(), 3u) << "hammer, head and gate";
  boom.PrepareFades(stage);
  EXPECT_EQ(boom.VariantCount(), 3u) << "a second build";
  scene.Clear();
}

// Every obstacle stage of the set, two to five to a level (the builder adds a fun stage now and
// then between two of them).
INSTANTIATE_TEST_SUITE_P(EveryStage, RaceCamera,
                         ::testing::Values(Level{"hammers ladder ramp bend cannons", {2, 14, 11, 19, 5}},
                                           Level{"road swing rope zipline bend", {6, 9, 10, 13, 18}},
                                           Level{"walls beam cannon bends", {15, 16, 17, 21, 22}},
                                           Level{"double hammers crossfire ladder bend", {23, 24, 14, 18}},
                                           Level{"alley bridge crossed battery hairpin", {25, 26, 29, 30, 31}},
                                           Level{"cannon and crossfire hairpins", {32, 33}}),
                         [](const ::testing::TestParamInfo<Level>& info) { return "Level" + std::to_string(info.index); });

// The end of a race: the player stands on the block of its place (the top one for a win) facing
// down the track, the camera has swung round in front of it, showing all of it in every frame of
// the hop and the swing, the block's number faces the lens, and an opponent who finished stands on
// another block.
TEST(FinishPodium, ThePlayerStandsOnTheBlockOfItsPlaceInFrontOfTheCamera) {
  const Level level{"hammers and cannons", {2, 5}};
  bool checked = false;
  int framesAfter = -1;
  int playerBlock = -1, opponentBlock = -1, rank = 0, field = 0;
  float blockGap = 99.0f, facing = -2.0f;
  bool inShot = false, inView = false;
  int confetti = 0, swingFrames = 0, swingLost = 0;
  bool numberIsRank = false, numberInView = false;
  float numberFacing = -2.0f;
  ASSERT_TRUE(PlayRace(level, [&] {
    GamePlayManager* race = GamePlayManager::Instance.Get();
    ActorControllerBase* player = race && !race->actors.empty() ? race->actors.front().Get() : nullptr;
    if (checked || !player || !player->IsLevelCompleted) return;
    StageScript* finish = player->CurrentStage();
    if (!finish || !finish->finalStage || player->CurrentDistanceInStage() < finish->StageLength() - 0.05f) return;
    engine::Camera* camera = race->gameCamera.Get();
    engine::Vec3 body = player->SelectedCharacter()->InnerBody()->GetTransform().Position();
    // The hop and the swing: the camera goes round the podium, the player stays in the picture.
    if (++framesAfter < 100) {
      ++swingFrames;
      if (!OnScreen(*camera, body)) ++swingLost;
      return;
    }
    checked = true;
    engine::Scene& scene = race->GetScene();
    auto* podium = scene.FindObjectOfType<FinishCelebration>();
    ASSERT_NE(podium, nullptr);
    playerBlock = podium->BlockOf(*player);
    rank = race_rules::RankOf(race->GetFinishedPlayers(), engine::Ref<ActorControllerBase>(player));
    field = race->GetActivePlayerCount();
    for (size_t i = 1; i < race->actors.size(); ++i)
      if (ActorControllerBase* ai = race->actors[i].Get(); ai && ai->IsLevelCompleted)
        opponentBlock = podium->BlockOf(*ai);
    engine::GameObject* top = scene.Find("Podium " + std::to_string(rank));
    if (top)
      for (engine::Transform* child : top->GetTransform().Children())
        if (auto* sprite = child->Owner().GetComponent<engine::SpriteRenderer>()) {
          engine::ui::SpritePtr digit = engine::ui::ContentSprite("countdown_" + std::to_string(rank));
          numberIsRank = digit && sprite->Sprite() == digit->texture;
          // A sprite shows its face to -z: the lens looks along the sprite's own forward.
          numberFacing = engine::Dot(child->Forward(), camera->GetTransform().Forward());
          engine::Vec3 at = camera->WorldToScreenPoint(child->Position());
          numberInView = at.z > camera->nearClip && at.x > 0 && at.y > 0 && at.x < engine::Screen::Width() &&
                         at.y < engine::Screen::Height();
        }
    if (top) {
      engine::Vec3 t = top->GetTransform().Position();
      blockGap = engine::Vec3{body.x - t.x, body.y - (t.y + 0.5f * top->GetTransform().LossyScale().y), body.z - t.z}.Magnitude();
    }
    facing = engine::Dot(player->GetTransform().Forward(), -camera->GetTransform().Forward());
    inShot = camera->GetTransform().Parent()->Owner().GetComponent<CameraBoom>()->InShot();
    inView = OnScreen(*camera, body);
    if (engine::GameObject* p = scene.Find("Confetti"))
      if (auto* system = p->GetComponent<engine::ParticleSystem>()) confetti = system->ParticleCount();
  }));
  ASSERT_TRUE(checked) << "the player never crossed the finish line";
  ASSERT_GE(rank, 1);
  EXPECT_EQ(playerBlock, rank);
  EXPECT_LT(blockGap, 0.3f) << "the player's body on top of its block";
  EXPECT_GT(facing, 0.5f) << "the player faces the camera";
  EXPECT_TRUE(inShot);
  EXPECT_TRUE(inView);
  EXPECT_TRUE(numberIsRank) << "the player's block shows its number";
  EXPECT_GT(numberFacing, 0.5f) << "the number faces the camera";
  EXPECT_TRUE(numberInView);
  EXPECT_EQ(swingLost, 0) << "frames of the hop and the swing (of " << swingFrames << ") with the player off screen";
  if (race_rules::FinishIsCelebrated(rank, field)) {
    EXPECT_GT(confetti, 0);
  }
  if (opponentBlock >= 0) {
    EXPECT_NE(opponentBlock, playerBlock) << "one racer to a block";
  }
}

}  // namespace
