/*
 * Replays the stored best run on a model of its own while a race is on. LateUpdate watches for the
 * moment a race begins, has BeginRace load the run and prepare the model, then asks Place each
 * frame to pose it, and shows or hides it by the answer. Progress is counted in frames from
 * startFrame_, not in seconds, which keeps the ghost tied to the recorded samples.
 */
#include "replay/ghost_racer.h"

#include <cmath>

#include "characters/character_library.h"
#include "characters/character_model.h"
#include "characters/character_pose.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "levels/level_manager.h"
#include "levels/stage_script.h"
#include "race/actor_controller_base.h"
#include "race/character_base.h"
#include "race/game_play_manager.h"
#include "race/race_state.h"
#include "replay/ghost_settings.h"

namespace replay {

namespace {

float LerpAngle(float a, float b, float t) {
  // Takes the shorter way round. From 350 to 10: fmod(200, 360) - 180 = 20, so halfway is 360, not
  // 180. The result may leave [0, 360).
  float d = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
  return a + d * t;
}

}  // namespace

void GhostRacer::LateUpdate() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  bool racing = race && race->isGameStarted && race->IsLevelInitialized() && !RaceState::IsBonusLevel();
  // Compared with last frame's racing_ before that is updated, so it fires once, on the frame the
  // condition turns true.
  if (racing && !racing_) BeginRace();
  racing_ = racing;
  if (!racing || !run_ || !model_) {
    Show(false);
    return;
  }
  Show(Place(engine::Time::FrameCount() - startFrame_));
}

void GhostRacer::BeginRace() {
  startFrame_ = engine::Time::FrameCount();
  // Dropped before the early returns, so a disabled ghost or a level without a stored run cannot
  // show the previous race's run.
  run_.reset();
  LevelManager* levels = LevelManager::Instance.Get();
  if (!GhostSettings::Enabled() || !levels || !levels->CurrentLevel) return;
  run_ = runs_.Load(levels->CurrentLevel->levelId);
  if (!run_) return;
  GamePlayManager* race = GamePlayManager::Instance.Get();
  ActorControllerBase* player = race && !race->actors.empty() ? race->actors.front().Get() : nullptr;
  CharacterBase* character = player ? player->SelectedCharacter() : nullptr;
  EnsureModel(character ? character->characterId : 0);
}

void GhostRacer::EnsureModel(int characterId) {
  if (model_ && modelCharacterId_ == characterId) return;
  if (CharacterModel* old = model_.Get()) GetScene().Destroy(old->Owner());
  CharacterLibrary library = CharacterLibrary::Load();
  const CharacterDefinition* definition = library.Find(characterId);
  if (!definition) definition = &library.Definitions().front();
  CharacterModel& model = library.Build(GetScene(), *definition, nullptr, nullptr);
  model.Owner().SetName("Ghost");
  // The ghost is posed from the run, not by an animator of its own.
  if (CharacterPose* pose = model.GetComponent<CharacterPose>()) {
    pose->SetEnabled(false);
    pose_ = *pose;
  }
  for (engine::MeshRenderer* renderer : model.Renderers())
    if (const std::shared_ptr<engine::Material>& material = renderer->SharedMaterial())
      renderer->SetSharedMaterial(material->TransparentVariant(kAlpha));
  model_ = model;
  modelCharacterId_ = characterId;
  // Show returns early when nothing changes; claiming to be visible first makes Show(false) really
  // hide the new model.
  showing_ = true;
  Show(false);
}

void GhostRacer::Show(bool on) {
  if (on == showing_) return;
  showing_ = on;
  if (CharacterModel* model = model_.Get()) model->SetVisible(on);
}

bool GhostRacer::Place(uint64_t elapsed) {
  const std::vector<PoseSample>& poses = run_->poses;
  if (poses.empty()) return false;
  // Samples lie kPoseEvery frames apart: the quotient picks the sample, the remainder says how far
  // to go toward the next.
  size_t k = static_cast<size_t>(elapsed / ReplayFile::kPoseEvery);
  float t = static_cast<float>(elapsed % ReplayFile::kPoseEvery) / static_cast<float>(ReplayFile::kPoseEvery);
  // After the end of the run the ghost stands where it finished.
  if (k + 1 >= poses.size()) k = poses.size() - 1, t = 0.0f;
  const PoseSample& a = poses[k];
  // Places are local to their stage, so samples from two stages cannot be blended; at a border the
  // ghost holds sample a until the next one is due.
  const PoseSample& b = k + 1 < poses.size() && poses[k + 1].stageIndex == a.stageIndex ? poses[k + 1] : a;
  LevelManager* levels = LevelManager::Instance.Get();
  StageScript* stage = levels ? levels->GetStage(a.stageIndex) : nullptr;
  if (!stage || stage->stageId != a.stageId) return false;
  const engine::Transform& st = stage->GetTransform();
  engine::Vec3 local{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  float yaw = st.EulerAngles().y + LerpAngle(a.yaw, b.yaw, t);
  model_->GetTransform().SetPositionAndRotation(st.TransformPoint(local), engine::Quat::Euler({0.0f, yaw, 0.0f}));
  if (CharacterPose* pose = pose_.Get()) {
    // The sum starts from zero and the weights 1 - t and t add up to one, which blends the two
    // poses.
    Poses::Pose body{};
    Poses::AddScaled(body, a.body, 1.0f - t);
    Poses::AddScaled(body, b.body, t);
    pose->Apply(body);
  }
  return true;
}

}  // namespace replay
