#include "race/finish_celebration.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "engine/ui/sprite_file.h"
#include "levels/level_manager.h"
#include "levels/stage_script.h"
#include "race/actor_controller_base.h"
#include "race/camera_boom.h"
#include "race/character_base.h"
#include "race/game_play_manager.h"
#include "race/race_rules.h"
#include "race/race_state.h"

namespace {

constexpr std::string_view kBlockNames[] = {"Podium 1", "Podium 2", "Podium 3"};
constexpr std::string_view kArchName = "Finish Gate Banner";
// The countdown's digits, on the blocks' front faces.
constexpr std::string_view kNumberPictures[] = {"countdown_1", "countdown_2", "countdown_3"};
constexpr std::string_view kNumberName = "Podium Number";
// In front of the face, far enough for the depth buffer at the front view's distance.
constexpr float kNumberLift = 0.01f;
// A racer this close to the end of the finish track has crossed it (the race may end the level
// for a player who never got there).
constexpr float kAtTheEnd = 0.05f;
// Finishers past the third stand on the deck beside the podium, this far apart.
constexpr float kBesideStep = 1.7f;
constexpr engine::Color kConfetti[FinishCelebration::kConfettiColours] = {
    {0.95f, 0.25f, 0.3f, 1}, {1.0f, 0.85f, 0.2f, 1}, {0.25f, 0.6f, 1.0f, 1}, {0.4f, 0.9f, 0.4f, 1}};

engine::GameObject* FindChild(engine::GameObject* parent, std::string_view name) {
  if (!parent) return nullptr;
  for (engine::Transform* child : parent->GetTransform().Children())
    if (child->Owner().Name() == name) return &child->Owner();
  return nullptr;
}

engine::Vec3 StageForward(const StageScript& stage) { return stage.Rotation * engine::Vec3::Forward(); }

CameraBoom* BoomOf(GamePlayManager& race) {
  engine::Camera* camera = race.gameCamera.Get();
  engine::Transform* parent = camera ? camera->GetTransform().Parent() : nullptr;
  return parent ? parent->Owner().GetComponent<CameraBoom>() : nullptr;
}

}  // namespace

void FinishCelebration::Start() { MakeConfetti(); }

void FinishCelebration::MakeConfetti() {
  for (int i = 0; i < kConfettiColours; ++i) {
    engine::ParticleSettings s;
    s.loop = false;
    s.playOnAwake = false;
    s.startLifetime = 2.6f;
    s.startSpeed = 3.5f;
    s.startSize = 0.14f;
    s.gravity = 0.12f;  // paper flutters down
    s.coneAngle = 75.0f;
    s.startColor = kConfetti[i];
    s.endColor = {kConfetti[i].r, kConfetti[i].g, kConfetti[i].b, 0.0f};
    s.maxParticles = kConfettiPerColour;
    engine::GameObject& object = GetScene().CreateObject("Confetti", &GetTransform());
    confetti_[i] = &object.AddComponent<engine::ParticleSystem>(s);
  }
}

void FinishCelebration::LateUpdate() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  if (!race) return;
  if (race_.Get() != race) Attach(*race);
  // In the race's finishing order: racers that crossed in one frame take the blocks of their
  // places. The bonus level's crowd has no podium.
  for (const engine::Ref<ActorControllerBase>& ref : race->_finishedActors) {
    ActorControllerBase* racer = ref.Get();
    if (RaceState::IsBonusLevel()) break;
    StageScript* finish = nullptr;
    if (racer && CrossedTheLine(*racer, finish) &&
        std::none_of(placed_.begin(), placed_.end(), [racer](const Placed& p) { return p.racer.Get() == racer; }))
      Place(*racer, *finish);
  }
  float dt = engine::Time::DeltaTime();
  for (Placed& placed : placed_)
    if (placed.racer) Hop(placed, dt);
  if (CameraBoom* boom = celebrated_ ? BoomOf(*race) : nullptr) boom->ApplyShot(dt);
}

void FinishCelebration::Attach(GamePlayManager& race) {
  race_ = &race;
  initialized_ = race.onLevelInitialized.Subscribe([this](LevelPtr) { Clear(); });
}

void FinishCelebration::Clear() {
  placed_.fill(Placed{});
  placedCount_ = 0;
  celebrated_ = false;
  for (auto& confetti : confetti_)
    if (engine::ParticleSystem* c = confetti.Get()) c->Stop(true);
  if (GamePlayManager* race = race_.Get())
    if (CameraBoom* boom = BoomOf(*race)) boom->Reset();
  // Numbered before the race starts, so that no racing frame makes the sprites.
  if (LevelManager* levels = LevelManager::Instance.Get())
    for (const engine::Ref<StageScript>& stage : levels->GetAllStages())
      if (StageScript* s = stage.Get(); s && s->finalStage) NumberBlocks(*s);
}

bool FinishCelebration::CrossedTheLine(ActorControllerBase& racer, StageScript*& finish) const {
  if (!racer.IsLevelCompleted || !racer.Owner().ActiveInHierarchy()) return false;
  finish = racer.CurrentStage();
  return finish && finish->finalStage && racer.CurrentDistanceInStage() >= finish->StageLength() - kAtTheEnd;
}

void FinishCelebration::Place(ActorControllerBase& racer, StageScript& finish) {
  auto free = std::find_if(placed_.begin(), placed_.end(), [](const Placed& p) { return !p.racer; });
  if (free == placed_.end()) return;
  if (placedCount_ == 0) NumberBlocks(finish);  // a level built before this found the race
  int slot = placedCount_++;
  engine::Transform& root = racer.GetTransform();
  // The body runs in its lane beside the root: the root goes where the body lands on the block.
  CharacterBase* character = racer.SelectedCharacter();
  float lane = character ? character->PositionOffset() : 0.0f;
  engine::Quat facing = engine::Quat::LookRotation(StageForward(finish));
  *free = Placed{&racer, root.Position(), BlockTop(finish, slot) - facing * engine::Vec3{lane, 0, 0}, 0.0f,
                 slot < 3 ? slot + 1 : 0};
  root.SetRotation(facing);
  GamePlayManager* race = race_.Get();
  if (!race || !racer.IsPlayer() || celebrated_) return;
  celebrated_ = true;
  Celebrate(finish, BlockTop(finish, 0));
  // The one who ends last of a field dances its lose dance: no confetti for that.
  if (race_rules::FinishIsCelebrated(slot + 1, race->GetActivePlayerCount())) {
    engine::GameObject* arch = FindChild(finish.meshParent.Get(), kArchName);
    engine::Vec3 from = arch ? arch->GetTransform().Position()
                             : finish.GetTransform().Position() + engine::Vec3{0, 4.5f, 0};
    for (auto& confetti : confetti_)
      if (engine::ParticleSystem* c = confetti.Get()) {
        c->GetTransform().SetPosition(from);
        // Out of the arch's underside, down and towards the podium.
        c->GetTransform().SetRotation(engine::Quat::LookRotation(StageForward(finish)) * engine::Quat::Euler(150, 0, 0));
        c->Emit(kConfettiPerColour);
      }
  }
}

void FinishCelebration::Celebrate(StageScript& finish, engine::Vec3 winnerBlock) {
  GamePlayManager* race = race_.Get();
  CameraBoom* boom = race ? BoomOf(*race) : nullptr;
  if (!boom) return;
  engine::Quat frame = engine::Quat::LookRotation(StageForward(finish));
  boom->StartShot(winnerBlock + frame * kFrontEye, winnerBlock + frame * kFrontTarget, kSwingTime);
}

void FinishCelebration::Hop(Placed& placed, float dt) {
  ActorControllerBase* racer = placed.racer.Get();
  if (!racer || placed.time >= kHopTime) return;
  placed.time = std::min(placed.time + dt, kHopTime);
  float s = placed.time / kHopTime;
  engine::Vec3 at = engine::Lerp(placed.from, placed.to, s);
  at.y += std::sin(s * engine::kPi) * kHopHeight;
  racer->GetTransform().SetPosition(at);
}

void FinishCelebration::NumberBlocks(StageScript& finish) {
  engine::Quat front = engine::Quat::LookRotation(StageForward(finish));
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* block = FindChild(finish.meshParent.Get(), kBlockNames[i]);
    if (!block || FindChild(block, kNumberName)) continue;  // a podium numbered in an earlier race
    engine::ui::SpritePtr picture = engine::ui::ContentSprite(kNumberPictures[i]);
    if (!picture || !picture->texture) continue;  // ContentSprite has named the missing file
    engine::Transform& t = block->GetTransform();
    engine::Vec3 scale = t.LossyScale();
    float height = std::min(kNumberShare * scale.y, kNumberHeight);
    float width = height * picture->size.x / std::max(picture->size.y, 1.0f);
    engine::GameObject& number = GetScene().CreateObject(std::string(kNumberName), &t);
    // A sprite shows its face to -z: turned round, it faces the front view down the track. The
    // block's scale is undone, so the picture keeps its own proportions.
    number.GetTransform().SetPosition(t.Position() + front * engine::Vec3{0, 0, 0.5f * scale.z + kNumberLift});
    number.GetTransform().SetRotation(front * engine::Quat::Euler(0, 180, 0));
    number.GetTransform().SetLocalScale({1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z});
    number.AddComponent<engine::SpriteRenderer>(picture->texture, engine::Vec2{width, height});
  }
}

engine::Vec3 FinishCelebration::BlockTop(StageScript& finish, int slot) const {
  engine::GameObject* mesh = finish.meshParent.Get();
  engine::GameObject* first = FindChild(mesh, kBlockNames[0]);
  engine::GameObject* block = slot < 3 ? FindChild(mesh, kBlockNames[slot]) : nullptr;
  if (block) {
    engine::Transform& t = block->GetTransform();
    return t.Position() + engine::Vec3{0, 0.5f * t.LossyScale().y, 0};
  }
  // No podium (a built-in finish) or a fourth finisher: on the deck, beside the first block.
  engine::Vec3 centre = first ? first->GetTransform().Position() : finish.GetTransform().Position();
  float side = (slot % 2 == 0 ? 1.0f : -1.0f) * kBesideStep * static_cast<float>(slot / 2 + 1);
  engine::Vec3 right = engine::Quat::LookRotation(StageForward(finish)) * engine::Vec3::Right();
  return engine::Vec3{centre.x, finish.GetTransform().Position().y, centre.z} + right * side;
}

int FinishCelebration::PlacedCount() const { return placedCount_; }

int FinishCelebration::BlockOf(const ActorControllerBase& racer) const {
  for (const Placed& p : placed_)
    if (p.racer.Get() == &racer) return p.block;
  return 0;
}
