/*
 * Repeats one obstacle stage with a clock on the screen. Once the race has a level ready, Update
 * has BuildPractice put a level with that single stage in its place and StartRun start the clock.
 * The player's stage event then leads to Finished, which keeps the time and begins a pause, after
 * which Update sets the same level again. running_ tells a run from a pause, and finished_ stops
 * the cycle for good.
 */
#include "drivers/practice_run.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "drivers/option_args.h"
#include "engine/scene/game_object.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/element.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "levels/level_manager.h"
#include "levels/stage_script.h"
#include "race/game_play_manager.h"
#include "race/player_controller.h"
#include "replay/run_conditions.h"

namespace {

// Returns whether the flag came with a value, even a bad one, so a mistyped number gives one error
// and not a second about a missing flag. The whole text has to be the number: "3x" stops before
// the end and is refused, as is a value too large for an int.
bool TakeInt(std::vector<std::string>& args, const std::string& flag, int& out, int min, std::vector<std::string>& errors) {
  std::string v;
  if (!TakeOptionValue(args, flag, v, errors)) return false;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  if (ec != std::errc() || end != v.data() + v.size() || out < min)
    errors.push_back(flag + " expects a whole number of at least " + std::to_string(min) + ", got \"" + v + "\"");
  return true;
}

// A level id no catalogue uses, so nothing mistakes a practice for a level of the game.
constexpr int kPracticeLevelId = -2;

}  // namespace

PracticeArgs ExtractPracticeArgs(std::vector<std::string>& args, std::vector<std::string>& errors) {
  PracticeArgs out;
  // Both flags are taken out before they are compared, so neither is left for the next parser.
  bool practice = TakeInt(args, "--practice", out.stageId, 0, errors);
  bool runs = TakeInt(args, "--runs", out.runs, 0, errors);
  if (runs && !practice) errors.push_back("--runs needs --practice");
  return out;
}

std::string PracticeUsage() {
  return "  --practice STAGE   run one obstacle stage alone, again and again, timed; nothing is kept\n"
         "  --runs N           with --practice --headless: end after N runs (default 3)\n";
}

void InstallPracticeStore(const std::string& storePath) {
  engine::Prefs::Install(engine::KeyValueStore::Open(storePath));
  // The snapshot reads whichever store is installed, so it has to be taken between the two
  // installs: after the player's store is in place and before the in-memory one replaces it.
  replay::RunConditions::Store progress = replay::RunConditions::StoreSnapshot();
  engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
  replay::RunConditions::RestoreStore(progress);
}

void PracticeRun::Update() {
  if (finished_) return;
  GamePlayManager* race = GamePlayManager::Instance.Get();
  if (!race) return;
  if (!built_) {
    if (!race->IsLevelInitialized()) return;
    if (!BuildPractice()) return;
    StartRun();
    return;
  }
  if (running_) {
    ShowTime(engine::Time::GameTime() - runStart_, false);
    return;
  }
  // Between runs: the race's own end of the level runs its course, then the stage is set again.
  if (pauseLeft_ > 0.0f) pauseLeft_ -= engine::Time::DeltaTime();
  // Both conditions have to hold: the pause is over and the race has let go of the finished level.
  // If the race takes longer than kPause, the next run waits for it.
  if (pauseLeft_ <= 0.0f && !race->IsLevelInitialized()) {
    race->InitializeLevel(0, level_);
    race->SetOpponentCount(0);
    race->StartGame();
    StartRun();
  }
}

bool PracticeRun::BuildPractice() {
  // Set before the search, so a failed build is not tried again.
  built_ = true;
  LevelManager* levels = LevelManager::Instance.Get();
  std::vector<int> known;
  bool found = false;
  if (levels)
    for (const auto& ref : levels->templates.stages)
      if (const StageScript* s = ref.Get()) {
        known.push_back(s->stageId);
        found = found || s->stageId == options_.stageId;
      }
  // Without a LevelManager nothing is found, and the run ends the same way as for an unknown id.
  // Ids are sorted for the message: 12, 3 and 7 are listed as "3, 7, 12".
  if (!found) {
    std::sort(known.begin(), known.end());
    std::string list;
    for (int id : known) list += (list.empty() ? "" : ", ") + std::to_string(id);
    Finish(false, fmt::format("no obstacle stage {} (the obstacle stages are {})", options_.stageId, list));
    return false;
  }
  // Kept in a member because Update hands the same level to the race again for each later run.
  level_ = std::make_shared<Level>();
  level_->levelId = kPracticeLevelId;
  level_->obstacleIds = {options_.stageId};
  GamePlayManager::Instance->InitializeLevel(0, level_);

  // The time, on a canvas of its own above the game (the game's screens are off).
  engine::GameObject& holder = GetScene().CreateObject("PracticeTime");
  auto& canvas = holder.AddComponent<engine::ui::Canvas>();
  canvas.SetSortingOrder(50);
  engine::ui::Element& e = canvas.Root().AddChild("time");
  e.SetTransform(engine::ui::RectTransform::Fixed({0.5f, 1.0f}, {0, -160}, {1000, 160}));
  engine::ui::Text& text = e.AddText();
  text.SetFont(engine::ui::Font::Title());
  text.SetFontSize(96);
  text.SetColor({1, 1, 1, 1});
  text.SetShadow({0, 0, 0, 0.6f}, {4, -4});
  label_ = &text;
  return true;
}

void PracticeRun::StartRun() {
  running_ = true;
  runStart_ = engine::Time::GameTime();
  if (PlayerController* player = PlayerController::Instance.Get())
    stageSub_ = player->onStageCompleted.Subscribe([this](StageScript* stage) {
      // Stages before the final one do not stop the clock, and running_ keeps a repeated event
      // from counting the same run twice.
      if (stage && stage->finalStage && running_) Finished();
    });
}

void PracticeRun::Finished() {
  running_ = false;
  float seconds = engine::Time::GameTime() - runStart_;
  // Stored before ShowTime and the count below, so both already include this run. With runs = 3,
  // the first two finishes only start a pause and the third ends the practice; with 0 the count is
  // not checked.
  times_.push_back(seconds);
  ShowTime(seconds, true);
  std::printf("race: practice run %zu of stage %d: %.3f s\n", times_.size(), options_.stageId, seconds);
  if (options_.trace)
    options_.trace(fmt::format("{{\"event\":\"practice_run\",\"frame\":{},\"time\":{:.3f},\"stageId\":{},\"run\":{},"
                               "\"seconds\":{:.3f}}}",
                               engine::Time::FrameCount(), engine::Time::GameTimeAsDouble(), options_.stageId,
                               times_.size(), seconds));
  pauseLeft_ = kPause;
  if (options_.runs > 0 && static_cast<int>(times_.size()) >= options_.runs)
    Finish(true, fmt::format("{} runs of stage {}", times_.size(), options_.stageId));
}

void PracticeRun::ShowTime(float seconds, bool final) {
  if (!label_) return;
  // The minimum of an empty list cannot be read, hence the test. During the first run only "3.20
  // s" is shown; with 12.5 and 11.8 behind it, a later run shows "3.20 s   best 11.80 s".
  float best = times_.empty() ? 0.0f : *std::min_element(times_.begin(), times_.end());
  std::string text = fmt::format("{:.2f} s", seconds);
  if (final || !times_.empty()) text += fmt::format("   best {:.2f} s", final ? std::min(best, seconds) : best);
  label_->SetText(text);
}

void PracticeRun::Finish(bool completed, const std::string& reason) {
  // Set before the callback, so from here on Update returns at once and onFinished is not called
  // again.
  finished_ = true;
  if (options_.onFinished) options_.onFinished(completed, reason);
}
