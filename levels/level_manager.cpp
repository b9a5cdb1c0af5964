/*
 * Builds the playable level by copying stage templates under this object, one behind the other.
 * CreateLevel clears the old level, then takes the bonus, catalogue or test path; each places a
 * start stage, its obstacles and a finish through PlaceStage, which records the copies in _stages.
 * A position and a direction are handed by reference from stage to stage along the way. Afterwards
 * the level is lifted, its length is summed and onlyLevelCreated listeners are told, by which time
 * the stage list and length are complete.
 */
#include "levels/level_manager.h"

#include <algorithm>

#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/scene.h"
#include "levels/stage_tags.h"
#include "util/single_instance.h"

using engine::Vec3;

// Skips empty references; if two templates share an id, the first one is used.
StageScript* StageTemplateSet::FindStage(int stageId) const {
  for (const auto& stage : stages)
    if (StageScript* s = stage.Get(); s && s->stageId == stageId) return s;
  return nullptr;
}

void LevelManager::Awake() {
  ToolScripts::ClaimSingleInstance(Instance, *this);
}

void LevelManager::OnDestroy() {
  ToolScripts::ReleaseSingleInstance(Instance, *this);
}

void LevelManager::CreateLevel(const LevelPtr& levelData, bool isBonusLevel) {
  engine::Log::Info("Is Bonus Level = {}", isBonusLevel ? "True" : "False");
  if (!levelData && !isBonusLevel)
    engine::Log::Warning("LevelManager: no level definition to build; building the test level instead");
  // The built level stays when it is the one asked for. The kind counts too: the race manager
  // asks for the bonus level with the catalogue level in hand, and that catalogue level may be
  // the one standing; keeping it would start the bonus round on a normal level.
  bool builtIsBonus = CurrentLevel && CurrentLevel->levelType == LevelType::BonusLevel;
  // A null levelData never matches, so such a request always rebuilds. Returning here also means
  // onLevelCreated is not invoked for a level that stays.
  if (levelData && CurrentLevel && levelData->levelId == CurrentLevel->levelId && builtIsBonus == isBonusLevel) return;

  ClearLevel();
  _totalLevelLength = 0.0f;
  _stages.clear();
  LevelEndParticle.Reset();

  GameManager* game = GameManager::Instance.Get();
  if (isBonusLevel) {
    CurrentLevel = CreateBonusLevel();
  } else if (levelData && game && game->levelData) {
    CurrentLevel = CreateCurrentLevel(levelData);
  } else {
    CurrentLevel = CreateTestLevel();
  }

  // Only PlaceFinish sets finalStage, so this catches a finish template that is missing, in which
  // case the last entry is an obstacle or the list is empty.
  if (_stages.empty() || !_stages.back() || !_stages.back()->finalStage)
    engine::Log::Warning("LevelManager: level {} has no finish stage; its race cannot end", CurrentLevel->levelId);
  LiftLevel();
  engine::Log::Info("current level: {}", CurrentLevel->levelId);
  for (const auto& stage : _stages)
    if (StageScript* s = stage.Get()) _totalLevelLength += s->StageLength();
  onLevelCreated.Invoke();
}

// Raises the level until its lowest point is at height 0. Stage minima of -3 and -1.5 give y = -3,
// so the builder moves up by 3 and each track gets an offset of +3. Because y starts at 0, a level
// lying wholly above 0 is not lowered.
void LevelManager::LiftLevel() {
  float y = 0.0f;
  for (const auto& stage : _stages)
    if (StageScript* s = stage.Get()) y = std::min(y, s->GetMinYPosition());
  if (y == 0.0f) return;
  // Meshes move with the builder's transform; the tracks keep world points and move on their own.
  GetTransform().SetPosition(GetTransform().Position() - Vec3::Up() * y);
  for (const auto& stage : _stages)
    if (StageScript* s = stage.Get()) s->SetSplineYPositionOffset(-y);
}

LevelPtr LevelManager::CreateCurrentLevel(const LevelPtr& levelData) {
  // Written to the caller's own record, which also becomes CurrentLevel. CreateLevel later reads
  // this type to tell whether a bonus level is standing.
  levelData->levelType = LevelType::NormalLevel;
  stageCount = static_cast<int>(levelData->obstacleIds.size());
  if (stageCount > kMaxStagesPerLevel) {
    engine::Log::Warning("Level {}: {} stages are more than a level may have; the first {} are built",
                         levelData->levelId, stageCount, kMaxStagesPerLevel);
    stageCount = kMaxStagesPerLevel;
  }
  Vec3 position, direction = Vec3::Forward();
  PlaceStage(templates.startStage.Get(), "Initial Stage", position, direction);

  // The frequency is a percentage: the draw gives 0 to 99, so 30 succeeds for 0 to 29. The slot
  // excludes the last obstacle, as the upper bound is exclusive; with three obstacles it is 0 or
  // 1, so the fun stage always has another obstacle slot between it and the finish.
  int funSlot = -1;
  if (stageCount >= 2 && engine::Random::Range(0, 100) < FirebaseController::FunStageFrequency)
    funSlot = engine::Random::Range(0, stageCount - 1);
  for (int i = 0; i < stageCount; ++i) {
    int id = levelData->obstacleIds[static_cast<size_t>(i)];
    StageScript* stage = templates.FindStage(id);
    if (!stage)
      engine::Log::Warning("Level {}: no stage template has the stage id {}; the stage is left out",
                           levelData->levelId, id);
    else
      PlaceStage(stage, "Obstacle" + std::to_string(i + 1), position, direction);
    // Tested even when the obstacle of this slot was left out, so a missing template does not
    // cancel the fun stage.
    if (i == funSlot && !templates.funStages.empty()) {
      int pick = engine::Random::Range(0, static_cast<int>(templates.funStages.size()));
      PlaceStage(templates.funStages[static_cast<size_t>(pick)].Get(), "FunStage", position, direction);
    }
  }
  PlaceFinish(templates.finishStage.Get(), position, direction);
  return levelData;
}

LevelPtr LevelManager::CreateBonusLevel() {
  std::vector<const StageScript*> picks;
  auto level = std::make_shared<Level>();
  if (!templates.bonusStages.empty()) {
    // The two picks are independent, so the same bonus stage can appear twice.
    for (int i = 0; i < 2; ++i) {
      int pick = engine::Random::Range(0, static_cast<int>(templates.bonusStages.size()));
      picks.push_back(templates.bonusStages[static_cast<size_t>(pick)].Get());
    }
  } else {
    engine::Log::Warning("LevelManager: there are no bonus stage templates; the bonus level has no bonus stages");
  }
  // Gives 1000 to 1499, clear of the 0 to 99 used by generated levels, so a bonus level is not
  // mistaken for one of those by id.
  level->levelId = engine::Random::Range(1000, 1500);
  for (const StageScript* s : picks)
    if (s) level->obstacleIds.push_back(s->stageId);
  level->levelType = LevelType::BonusLevel;

  Vec3 position, direction = Vec3::Forward();
  PlaceStage(templates.startStage.Get(), "Initial Stage", position, direction);
  PlaceObstacles(picks, position, direction);
  PlaceFinish(templates.bonusFinalStage.Get(), position, direction);
  return level;
}

// Strings together the stage templates in list order, up to kMaxStagesPerLevel, and so needs no
// level definition. The ids are recorded alongside so that the returned Level describes what was
// requested.
LevelPtr LevelManager::CreateTestLevel() {
  auto level = std::make_shared<Level>();
  level->levelId = -1;
  level->levelType = LevelType::TestLevel;
  std::vector<const StageScript*> all;
  for (const auto& stage : templates.stages)
    if (const StageScript* s = stage.Get(); s && static_cast<int>(all.size()) < kMaxStagesPerLevel) {
      all.push_back(s);
      level->obstacleIds.push_back(s->stageId);
    }
  Vec3 position, direction = Vec3::Forward();
  PlaceStage(templates.startStage.Get(), "Initial Stage", position, direction);
  PlaceObstacles(all, position, direction);
  PlaceFinish(templates.finishStage.Get(), position, direction);
  return level;
}

void LevelManager::PlaceObstacles(const std::vector<const StageScript*>& stages, Vec3& position, Vec3& direction) {
  for (size_t i = 0; i < stages.size(); ++i)
    PlaceStage(stages[i], "Obstacle" + std::to_string(i + 1), position, direction);
}

void LevelManager::PlaceFinish(const StageScript* finish, Vec3& position, Vec3& direction) {
  if (StageScript* placed = PlaceStage(finish, "Final Stage", position, direction)) {
    // Marks the placed copy, not the template, so a template that is also used elsewhere does not
    // turn into a finish.
    placed->finalStage = true;
    LevelEndParticle = FindLevelEndParticle(placed->Owner());
  }
}

// A missing template leaves position and direction unchanged, so the next stage starts where this
// one would have. It also adds no entry to _stages, which shifts the indexes of later stages down
// by one.
StageScript* LevelManager::PlaceStage(const StageScript* stage, const std::string& name, Vec3& position,
                                      Vec3& direction) {
  if (!stage) {
    engine::Log::Warning("LevelManager: the stage template for \"{}\" is missing; the stage is left out", name);
    return nullptr;
  }
  engine::GameObject& copy = GetScene().Instantiate(stage->Owner(), &GetTransform());
  copy.SetActive(true);  // templates are kept switched off; the copy wakes here
  StageScript* placed = copy.GetComponent<StageScript>();
  placed->SetPositionAndRotation(position, direction);
  copy.SetName(name);
  _stages.emplace_back(placed);
  return placed;
}

void LevelManager::ClearLevel() {
  for (engine::Transform* child : GetTransform().Children()) GetScene().Destroy(child->Owner());
}

// Index 0 is the start stage when one was placed, with obstacles after it. Out-of-range indexes
// are clamped, so -1 gives the first stage and a large number the last. The result is null for an
// empty level or a stage that no longer exists.
StageScript* LevelManager::GetStage(int index) const {
  if (_stages.empty()) return nullptr;
  return _stages[static_cast<size_t>(engine::Clamp(index, 0, static_cast<int>(_stages.size()) - 1))].Get();
}

float LevelManager::LengthOfStage(int index) const {
  StageScript* stage = GetStage(index);
  return stage ? stage->Track().CalculateLength(0.0, 1.0) : 0.0f;
}

// The track is borrowed from its stage. CreateLevel destroys the old stages when it rebuilds, so
// the pointer should be fetched again after that.
const engine::Spline* LevelManager::GetSplineComputerForStage(int stageIndex) const {
  StageScript* stage = GetStage(stageIndex);
  return stage ? &stage->Track() : nullptr;
}
