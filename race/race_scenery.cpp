/*
 * Surrounds the level with islands and balloons. Start builds the objects once; Arrange then
 * places those same objects anew for each level, around the stages found at that moment. Update
 * hooks Arrange to the race manager's level event and afterwards sways the balloons from the home
 * and phase that Arrange stored. The random draws come from Next, whose state Arrange reseeds from
 * the level id, so replaying a level does not continue the previous sequence.
 */
#include "race/race_scenery.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/level.h"
#include "engine/app/engine.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "levels/level_manager.h"
#include "levels/stage_script.h"
#include "race/game_play_manager.h"
#include "race/race_environment.h"

namespace {

using engine::Color;
using engine::Vec3;

std::shared_ptr<engine::Material> Lit(Color color, const char* name) {
  return engine::Material::Create(engine::ShaderKind::Lit, color, name);
}

// Position and scale are in the parent's units, so an island's parts grow with its root: at size
// 20 the leaves' centre sits 0.34 * 20 = 6.8 above the root, before the separate height factor.
engine::GameObject& Part(engine::GameObject& parent, const std::shared_ptr<engine::Mesh>& mesh,
                         const std::shared_ptr<engine::Material>& material, Vec3 position, Vec3 scale) {
  engine::GameObject& part = parent.GetScene().CreateObject(parent.Name() + " part", &parent.GetTransform());
  part.GetTransform().SetLocalPosition(position);
  part.GetTransform().SetLocalScale(scale);
  part.AddComponent<engine::MeshRenderer>(mesh, material);
  return part;
}

const Color kBalloonColours[] = {{0.95f, 0.3f, 0.35f, 1}, {1.0f, 0.8f, 0.2f, 1}, {0.3f, 0.6f, 1.0f, 1},
                                 {0.55f, 0.85f, 0.35f, 1}, {0.85f, 0.45f, 0.9f, 1}};

}  // namespace

void RaceScenery::Start() {
  MakeIslands();
  MakeBalloons();
}

void RaceScenery::MakeIslands() {
  auto sand = Lit(Color::FromBytes(240, 222, 170), "island sand");
  auto grass = Lit(Color::FromBytes(110, 200, 90), "island grass");
  auto trunk = Lit(Color::FromBytes(150, 105, 70), "palm trunk");
  auto leaves = Lit(Color::FromBytes(60, 170, 80), "palm leaves");
  for (auto& island : islands_) {
    engine::GameObject& root = GetScene().CreateObject("Island", &GetTransform());
    // Flattened domes with most of their height under the water line.
    Part(root, engine::Primitives::Sphere(), sand, {0, 0, 0}, {1.0f, 0.16f, 1.0f});
    Part(root, engine::Primitives::Sphere(), grass, {0.05f, 0.04f, -0.03f}, {0.72f, 0.15f, 0.72f});
    Part(root, engine::Primitives::Cylinder(), trunk, {0.12f, 0.2f, 0.05f}, {0.025f, 0.14f, 0.025f});
    Part(root, engine::Primitives::Sphere(), leaves, {0.12f, 0.34f, 0.05f}, {0.16f, 0.05f, 0.16f});
    island = root;
  }
}

void RaceScenery::MakeBalloons() {
  auto string = Lit(Color::FromBytes(250, 250, 250), "balloon string");
  int i = 0;
  for (Balloon& balloon : balloons_) {
    engine::GameObject& root = GetScene().CreateObject("Balloon", &GetTransform());
    auto skin = Lit(kBalloonColours[i++ % std::size(kBalloonColours)], "balloon");
    Part(root, engine::Primitives::Sphere(), skin, {0, 0, 0}, {1.3f, 1.6f, 1.3f});
    Part(root, engine::Primitives::Cylinder(), string, {0, -1.9f, 0}, {0.03f, 1.1f, 0.03f});
    balloon.object = root;
  }
}

void RaceScenery::Update() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  // Runs ahead of the seen-frame test, so unseen runs are arranged too. Comparing owners avoids
  // subscribing again every frame, and seed 0 gives a layout without waiting for the first event.
  if (race && attachedTo_.Get() != &race->Owner()) {
    attachedTo_ = &race->Owner();
    initialized_ = race->onLevelInitialized.Subscribe([this](LevelPtr level) { Arrange(level ? level->levelId : 0); });
    Arrange(0);
  }
  // The balloons' sway is a function of the time alone and nothing but the picture reads it, so
  // frames nobody sees (headless runs, undrawn frames of a screenshot run) leave them be.
  if (const engine::Engine* e = engine::Engine::Current(); e && !e->FrameSeen()) return;
  float t = engine::Time::GameTime();
  for (const Balloon& balloon : balloons_) {
    engine::GameObject* object = balloon.object.Get();
    if (!object) continue;
    engine::Transform& transform = object->GetTransform();
    // Computed from home each time, so skipped frames leave no drift. The bob is 0.35 either way
    // over 2 pi / 0.8, about 7.9 s, and phase keeps the balloons out of step.
    transform.SetPosition(balloon.home + Vec3{0, std::sin(t * 0.8f + balloon.phase) * 0.35f, 0});
    transform.SetEulerAngles({0, balloon.phase * 30.0f, std::sin(t * 0.5f + balloon.phase) * 4.0f});
  }
}

float RaceScenery::Next() {
  // A small generator of its own (xorshift): the game's seeded sequence stays untouched.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The low 24 bits give a value from 0 to 1, both ends included.
  return static_cast<float>(rng_ & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

void RaceScenery::Arrange(int seed) {
  LevelManager* levels = LevelManager::Instance.Get();
  std::vector<engine::Ref<StageScript>> stages = levels ? levels->GetAllStages() : std::vector<engine::Ref<StageScript>>{};
  // The unsigned product wraps, so any level id is usable, negative ones included.
  rng_ = 0x9E3779B9u ^ static_cast<uint32_t>(seed * 2654435761u);
  // Zero would stay zero through every shift and xor, and Next would return 0 from then on.
  if (rng_ == 0) rng_ = 1;
  // The bounds start inverted so that the first stage sets both corners.
  Vec3 low{1e9f, 0, 1e9f}, high{-1e9f, 0, -1e9f};
  std::vector<StageScript*> placed;
  for (const auto& ref : stages)
    if (StageScript* stage = ref.Get()) {
      placed.push_back(stage);
      Vec3 p = stage->GetTransform().Position();
      low = {std::min(low.x, p.x), 0, std::min(low.z, p.z)};
      high = {std::max(high.x, p.x), 0, std::max(high.z, p.z)};
    }
  if (placed.empty()) low = high = Vec3{0, 0, 40};
  Vec3 centre = (low + high) * 0.5f;
  // Half the diagonal plus a margin: stages from z 0 to z 200 at one x give 100 + 20 = 120 around
  // a centre at z 100.
  float extent = 0.5f * (high - low).Magnitude() + 20.0f;

  for (int i = 0; i < kIslands; ++i) {
    engine::GameObject* island = islands_[i].Get();
    if (!island) continue;
    // Each island has its own equal sector and strays over 60% of it at most, so neighbours stay
    // at least 40% of a sector apart.
    float angle = (static_cast<float>(i) + 0.6f * Next()) / kIslands * 2.0f * engine::kPi;
    float distance = extent + kIslandNear + (kIslandFar - kIslandNear) * Next();
    float size = 14.0f + 22.0f * Next();
    engine::Transform& t = island->GetTransform();
    t.SetPosition(centre + Vec3{std::sin(angle) * distance, RaceEnvironment::kWaterHeight, std::cos(angle) * distance});
    t.SetLocalScale({size, size * (0.8f + 0.4f * Next()), size});
    t.SetEulerAngles({0, 360.0f * Next(), 0});
  }

  for (int i = 0; i < kBalloons; ++i) {
    Balloon& balloon = balloons_[i];
    engine::GameObject* object = balloon.object.Get();
    if (!object) continue;
    bool shown = !placed.empty();
    object->SetActive(shown);
    if (!shown) continue;
    // Multiplying before dividing spreads the balloons over the whole list and keeps the index
    // below its size; with fewer stages than balloons, some stages get several.
    StageScript& stage = *placed[static_cast<size_t>(i) * placed.size() / kBalloons];
    Vec3 right = stage.Rotation * Vec3::Right(), forward = stage.Rotation * Vec3::Forward();
    float side = (i % 2 == 0 ? 1.0f : -1.0f) * (kBalloonSide + 6.0f * Next());
    // Sets just the anchor, 5 to 11 above the stage and up to 12 along it; the object moves when
    // Update next applies the sway.
    balloon.home = stage.GetTransform().Position() + right * side + forward * (12.0f * Next()) +
                   Vec3{0, 5.0f + 6.0f * Next(), 0};
    balloon.phase = 6.28f * Next();
  }
}
