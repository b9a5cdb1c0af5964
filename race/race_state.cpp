/*
 * Answers each question by looking its manager up afresh and keeping no pointer, with a fallback
 * for a null one.
 */
#include "race/race_state.h"

#include "levels/level_manager.h"
#include "race/game_play_manager.h"

namespace RaceState {

GamePlayManager* Race() { return GamePlayManager::Instance.Get(); }

bool IsGameStarted() {
  GamePlayManager* race = Race();
  return !race || race->isGameStarted;
}

bool IsBonusLevel() {
  LevelManager* levels = LevelManager::Instance.Get();
  // A manager without a current level also counts as not bonus.
  return levels && levels->CurrentLevel && levels->CurrentLevel->levelType == LevelType::BonusLevel;
}

float ActorRespawnTime() {
  GamePlayManager* race = Race();
  return race ? race->actorRespawnTime : 1.0f;
}

}  // namespace RaceState
