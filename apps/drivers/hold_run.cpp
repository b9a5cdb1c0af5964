#include "drivers/hold_run.h"

#include "engine/ui/canvas.h"
#include <algorithm>
#include <fmt/format.h>
#include <memory>

#include "engine/app/engine.h"
#include "engine/core/random.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/time/time.h"
#include "engine/ui/canvas.h"
#include "levels/stage_script.h"
#include "race/game_play_manager.h"
#include "race/touch_manager.h"
#include "race/player_controller.h"

namespace {
bool Take(std::vector<std::string>& args, const std::string& flag) {
  auto it = std::remove(args.begin(), args.end(), flag);
  bool found = it != args.end();
  args.erase(it, args.end());
  return found;
}
}  // namespace

HoldRunArgs ExtractHoldRunArgs(std::vector<std::string>& args) {
  HoldRunArgs out;
  out.hold = Take(args, "--hold");
  bool solo = Take(args, "--solo");
  out.enabled = out.hold || solo;
  return out;
}

std::string HoldRunUsage() {
  return "  --hold             hold a finger down from the start: the player runs the level alone,\n"
         "                     and the run ends when it is completed\n"
         "  --solo             the player alone on the level, run by holding the mouse or a finger\n";
}

namespace {
// The middle of a portrait phone screen; where the finger rests does not matter.
constexpr engine::Vec2 kFingerAt{540, 960};
// After a knock-down the finger lifts and goes down again this long after the knock (the respawn
// comes after 1 s): a finger that never lifts meets a swinging obstacle at the same phase after
// every respawn, and one unlucky phase then repeats for ever.
constexpr float kPauseMin = 1.0f, kPauseMax = 2.0f;
}  // namespace

engine::ScriptedInput& InstallHeldFinger(engine::Engine& engine) {
  engine::InputSystem* input = engine::InputSystem::Current();
  if (!input) input = &engine.AddSystem(std::make_unique<engine::InputSystem>());
  auto& script = input->AddSource(std::make_unique<engine::ScriptedInput>());
  script.Press(engine::ScriptedInput::At::Frame(1), kFingerAt);
  return script;
}

void HoldRun::Update() {
  if (finished_) return;
  if (!started_) started_ = StartWhenReady();
  PlayerController* player = PlayerController::Instance.Get();
  // At a swing the held finger lifts and presses again, as a player's would: a new touch is the
  // tap that jumps.
  if (started_ && player && options_.tapAtSwings && swingTapper_.ShouldTap(*player))
    if (ToolScripts::TouchManager* touch = ToolScripts::TouchManager::Instance.Get()) {
      ToolScripts::TouchInput input;
      input.Phase = ToolScripts::TouchInput::TouchPhase::Started;
      touch->onTouchBegan.Invoke(input);
    }
  if (started_ && player && player->IsLevelCompleted) {
    if (options_.endWithLevel) Finish(true, "the player completed the level");
    return;
  }
  if (options_.timeLimit > 0.0f && engine::Time::GameTime() > options_.timeLimit)
    Finish(false, fmt::format("the player did not complete the level within {} s", options_.timeLimit));
}

bool HoldRun::StartWhenReady() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  PlayerController* player = PlayerController::Instance.Get();
  if (!race || !player || !race->IsLevelInitialized()) return false;
  race->SetOpponentCount(0);
  stageSub_ = player->onStageCompleted.Subscribe([this](StageScript* stage) { StageDone(stage); });
  failSub_ = player->onStageFailed.Subscribe([this](StageScript* stage) {
    if (engine::ScriptedInput* finger = options_.finger) {
      // Drawn from the game's generator, so a seeded run replays the same pauses.
      float pause = engine::Random::Range(kPauseMin, kPauseMax);
      uint64_t now = engine::Time::FrameCount();
      finger->Release(engine::ScriptedInput::At::Frame(now + 1));
      finger->Press(engine::ScriptedInput::At::Frame(now + 1 + static_cast<uint64_t>(pause * 60.0f)), kFingerAt);
    }
    PlayerController* p = PlayerController::Instance.Get();
    Emit("player_knocked_down", fmt::format("\"stageId\":{},\"stageIndex\":{},\"distance\":{:.3f}",
                                            stage ? stage->stageId : -1, p ? p->CurrentStageIndex : -1,
                                            p ? p->CurrentDistanceInStage() : 0.0f));
  });
  moves_.Watch(*player);
  // The player alone on the level, with no screens: the menu, the terms and any overlay would
  // take the finger's presses (a press on the menu starts a search).
  std::vector<engine::ui::Canvas*> canvases = engine::ui::Canvas::Sorted();
  for (engine::ui::Canvas* canvas : canvases) canvas->SetEnabled(false);
  race->StartGame();
  Emit("hold_started", fmt::format("\"stageIndex\":{}", player->CurrentStageIndex));
  return true;
}

void HoldRun::StageDone(StageScript* stage) {
  PlayerController* player = PlayerController::Instance.Get();
  ++stagesDone_;
  bool final = stage && stage->finalStage;
  Emit("player_stage_completed", fmt::format("\"stageId\":{},\"stageIndex\":{},\"final\":{}", stage ? stage->stageId : -1,
                                             player ? player->CurrentStageIndex - (final ? 0 : 1) : -1, final));
  if (final && player)
    Emit("player_level_completed", fmt::format("\"stages\":{},\"pathLength\":{:.3f}", stagesDone_,
                                               player->CompletedPathLength()));
}

void HoldRun::Finish(bool completed, const std::string& reason) {
  finished_ = true;
  if (options_.onFinished) options_.onFinished(completed, reason);
}

void HoldRun::Emit(std::string_view event, const std::string& fields) {
  if (!options_.trace) return;
  options_.trace(fmt::format("{{\"event\":\"{}\",\"frame\":{},\"time\":{:.3f},{}}}", event, engine::Time::FrameCount(),
                             engine::Time::GameTimeAsDouble(), fields));
}
