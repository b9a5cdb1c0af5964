/*
 * Reports notable game events as single JSON lines to a sink. Awake subscribes to the game,
 * season, race and sound events and keeps the subscriptions in members; each handler turns its
 * event into a fragment of fields, and Emit wraps that with the event name, frame and time. The
 * start-up report takes a detour: its handler sets a flag and LateUpdate writes the line.
 */
#include "core/game_trace.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "audio/game_sounds.h"
#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/season_manager.h"
#include "engine/time/time.h"
#include "levels/stage_script.h"
#include "race/actor_controller_base.h"
#include "race/game_play_manager.h"
#include "race/race_events.h"

void GameTrace::Awake() {
  // Raised in the middle of InitGame, before the stored gold is loaded, so the handler only notes
  // it; by LateUpdate InitGame has run to its end.
  initialized_ = GameManager::OnGameInitialized.Subscribe([this] { initializedPending_ = true; });
  gold_ = GameManager::GoldCountChanged.Subscribe([this](int gold) { Emit("gold", fmt::format("\"gold\":{}", gold)); });
  SeasonManager& season = SeasonManager::Instance();
  stage_ = season.OnStageCompleted.Subscribe(
      [this](int stage) { Emit("stage_completed", fmt::format("\"stage\":{}", stage)); });
  seasonCompleted_ = season.OnSeasonCompleted.Subscribe(
      [this](int s) { Emit("season_completed", fmt::format("\"season\":{}", s)); });
  seasonFailed_ =
      season.OnSeasonFailed.Subscribe([this](int s) { Emit("season_failed", fmt::format("\"season\":{}", s)); });
  // The dump call quotes and escapes the name, so a quote or backslash in it can't break the line.
  finished_ = RaceEvents::OnFinished.Subscribe([this](const ActorControllerBase& racer) {
    Emit("racer_finished", fmt::format("\"racer\":{},\"player\":{}", nlohmann::json(racer.playerData.name).dump(),
                                       racer.IsPlayer() ? "true" : "false"));
  });
  // A missing racer is reported with an empty name and player false, a missing stage with id -1,
  // so the line keeps the same fields.
  knockedDown_ = RaceEvents::OnKnockedDown.Subscribe([this](const KnockDown& k) {
    Emit("knocked_down", fmt::format("\"racer\":{},\"player\":{},\"stageId\":{},\"stageIndex\":{},\"distance\":{:.3f},"
                                     "\"obstacle\":{}",
                                     nlohmann::json(k.racer ? k.racer->playerData.name : "").dump(),
                                     k.racer && k.racer->IsPlayer() ? "true" : "false", k.stage ? k.stage->stageId : -1,
                                     k.stageIndex, k.distance, nlohmann::json(std::string(k.obstacle)).dump()));
  });
  aiDecision_ = RaceEvents::OnAiDecision.Subscribe([this](const AiDecision& d) {
    Emit("ai_decision", fmt::format("\"racer\":{},\"stageId\":{},\"stageIndex\":{},\"point\":{},\"decision\":\"{}\","
                                    "\"obstacleTime\":{:.3f},\"mistake\":{}",
                                    nlohmann::json(d.racer ? d.racer->playerData.name : "").dump(),
                                    d.stage ? d.stage->stageId : -1, d.stageIndex,
                                    nlohmann::json(std::string(d.point)).dump(), d.go ? "go" : "wait", d.obstacleTime,
                                    d.mistake ? "true" : "false"));
  });
  // Section 0 marks the start of the bonus race. Later sections report the knocked-out count as
  // racers minus survivors: 10 and 7 give 3.
  bonusSection_ = RaceEvents::OnBonusSection.Subscribe([this](const BonusSection& b) {
    if (b.section == 0) {
      Emit("bonus_started", fmt::format("\"racers\":{}", b.racers));
    } else {
      Emit("bonus_section", fmt::format("\"section\":{},\"survivors\":{},\"knockedOut\":{}", b.section, b.survivors,
                                        b.racers - b.survivors));
    }
  });
  // The gold won is derived from the two balances: 120 before and 150 after give 30.
  bonusResult_ = RaceEvents::OnBonusResult.Subscribe([this](const BonusResult& r) {
    Emit("bonus_result", fmt::format("\"survivors\":{},\"gold\":{},\"goldBefore\":{},\"goldAfter\":{}", r.survivors,
                                     r.goldAfter - r.goldBefore, r.goldBefore, r.goldAfter));
  });
  vibrated_ = GameSounds::OnVibrated.Subscribe([this](int ms) { Emit("vibrate", fmt::format("\"ms\":{}", ms)); });
  // The state is read from SeasonManager when the event fires, so it has to be set before the
  // event is raised. It is written as its number, 1 for LevelCompleted.
  finishProcessed_ = season.OnGameFinishProcessed.Subscribe([this](LevelPtr level, int rank) {
    Emit("race_result", fmt::format("\"levelId\":{},\"rank\":{},\"state\":{}", level ? level->levelId : -1, rank,
                                    static_cast<int>(SeasonManager::Instance().GameFinishState)));
  });
}

void GameTrace::LateUpdate() {
  if (!initializedPending_) return;
  // Cleared before the lookup, so without a GameManager the report is dropped, not retried.
  initializedPending_ = false;
  GameManager* game = GameManager::Instance.Get();
  if (!game) return;
  // The level the game would pick, without the random draw it makes once every level is completed
  // (a trace must not change the run it reports on).
  LevelPtr current;
  const std::vector<int32_t>& done = game->CompletedLevelIds();
  // Has to use the same test as GameManager::GetCurrentLevelData, or the trace names another level
  // than the one picked. With all levels completed, current stays empty and levelId is written as
  // null.
  for (const LevelPtr& level : game->allLevels)
    if (std::find(done.begin(), done.end(), level->levelId) == done.end()) {
      current = level;
      break;
    }
  Emit("game_initialized",
       fmt::format("\"levels\":{},\"levelId\":{},\"season\":{},\"stage\":{},\"gold\":{},\"aiPower\":{},"
                   "\"nickname\":{},\"valueTaken\":{}",
                   game->allLevels.size(), current ? std::to_string(current->levelId) : "null",
                   SeasonManager::CurrentSeason(), SeasonManager::CurrentStage(), game->GoldCount(),
                   GamePlayManager::AiPower(), nlohmann::json(game->Nickname()).dump(),
                   FirebaseController::ValueTaken ? "true" : "false"));
}

void GameTrace::LevelAssetLoaded(const std::string& path, const LevelData* data) {
  Emit("level_asset",
       fmt::format("\"path\":{},\"loaded\":{},\"with2Stages\":{},\"with3Stages\":{},\"with2and3Stages\":{}",
                   nlohmann::json(path).dump(), data ? "true" : "false",
                   data ? data->generatedLevelsWith2Stages.size() : 0, data ? data->generatedLevelsWith3Stages.size() : 0,
                   data ? data->generatedLevelsWith2and3Stages.size() : 0));
}

void GameTrace::Emit(std::string_view event, std::string fields) {
  if (!sink_) return;
  std::string line = fmt::format("{{\"event\":\"{}\",\"frame\":{},\"time\":{:.3f}", event, engine::Time::FrameCount(),
                                 engine::Time::GameTimeAsDouble());
  if (!fields.empty()) line += "," + fields;
  line += "}";
  sink_(line);
}
