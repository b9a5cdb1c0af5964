/*
 * Feeds a recording back into the running game and judges whether its races come out the same.
 * Begin makes the recorded events the input system's only source; from then on each frame takes
 * its length from NextFrameTime, its touches and generator states from DriverSlot, and its hash
 * comparison from EndFrame. The cursors into touches, fixes and checks only move forward and are
 * matched against Time::FrameCount, so frames must come in rising order. Race results arrive by
 * event and gather in outcomes_, which Matches and Report set against the recorded ones.
 */
#include "replay/replay_player.h"

#include <fmt/format.h>

#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/season_manager.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/time/time.h"
#include "race/actor_controller_base.h"
#include "race/game_play_manager.h"
#include "race/touch_manager.h"
#include "replay/content_fingerprint.h"
#include "replay/race_state_hash.h"
#include "replay/replay_input.h"
#include "replay/run_conditions.h"

namespace replay {

namespace {

// Invokes the touch manager's event for the phase directly, without passing through the input
// system. A NotActive touch raises nothing, and without a touch manager the touch is dropped.
void Raise(const ToolScripts::TouchInput& input) {
  ToolScripts::TouchManager* touch = ToolScripts::TouchManager::Instance.Get();
  if (!touch) return;
  using Phase = ToolScripts::TouchInput::TouchPhase;
  switch (input.Phase) {
    case Phase::Started: touch->onTouchBegan.Invoke(input); break;
    case Phase::Moved: touch->onTouchMoved.Invoke(input); break;
    case Phase::Ended: touch->onTouchEnded.Invoke(input); break;
    case Phase::NotActive: break;
  }
}

std::string Describe(const RaceOutcome& o) {
  std::string order;
  for (size_t i = 0; i < o.finishOrder.size(); ++i) order += (i ? ", " : "") + o.finishOrder[i];
  return fmt::format("level {}, rank {}, finish order [{}], gold {}", o.levelId, o.rank, order, o.goldAfter);
}

}  // namespace

ReplayPlayer::ReplayPlayer(ReplayFile file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}

ReplayPlayer::~ReplayPlayer() {
  // The input system can be gone before the player is, so the pointer is compared with the current
  // one before it is used.
  if (input_ && engine::InputSystem::Current() == input_) input_->PollOnly(nullptr);
}

std::string ReplayPlayer::Refusal(const std::string& contentRoot) const {
  std::string differs = ContentFingerprint::Differences(file_.content, ContentFingerprint::Compute(contentRoot));
  if (differs.empty()) return {};
  return fmt::format("replay {}: recorded with other content, so it would not replay the same race ({})", path_,
                     differs);
}

std::vector<std::string> ReplayPlayer::Tunes() const {
  return file_.tuningDelivered ? RunConditions::AsTunes(file_.tuning) : std::vector<std::string>{};
}

void ReplayPlayer::RestoreStore() const { RunConditions::RestoreStore(file_.store); }

void ReplayPlayer::Begin(engine::InputSystem& input) {
  input_ = &input;
  // The source keeps a reference to file_.input, not a copy, so that list must stay alive and
  // unchanged while it is polled.
  ReplayInput& source = input.AddSource(std::make_unique<ReplayInput>(file_.input));
  input.PollOnly(&source);
  result_ = SeasonManager::Instance().OnGameFinishProcessed.Subscribe(
      [this](LevelPtr level, int rank) { OnResult(level ? level->levelId : -1, rank); });
  // The recorder copies the tuning at this same event, so both sides are read at the same point of
  // the start.
  initialized_ = GameManager::OnGameInitialized.Subscribe([this] { CheckTuning(); });
}

void ReplayPlayer::CheckTuning() {
  if (file_.tuning.empty()) return;  // recorded before the game started: nothing to compare
  std::string differs = RunConditions::TuningDifferences(file_.tuning, RunConditions::TuningInForce());
  if (differs.empty()) return;
  // Makes Done true and Matches false, and reduces Report to the one reason below.
  stopped_ = true;
  stopReason_ = fmt::format("replay {}: the tuning in force is not the recorded one, so it would not replay the "
                            "same race ({})",
                            path_, differs);
}

float ReplayPlayer::NextFrameTime() {
  // With runs of 3 frames at 0.016 and 2 at 0.017, the first three calls return 0.016; at the
  // fourth, timeUsed_ is 3, so the loop steps to the second run and counts from 0 again.
  while (timeRun_ < file_.frameTimes.size() && timeUsed_ >= file_.frameTimes[timeRun_].count) {
    ++timeRun_;
    timeUsed_ = 0;
  }
  // Past the last recorded run, or with none at all, frames get a fixed length.
  if (timeRun_ >= file_.frameTimes.size()) return 1.0f / 60.0f;
  ++timeUsed_;
  return file_.frameTimes[timeRun_].seconds;
}

// The touches of this frame in their recorded order: a held finger's run still going on comes
// first, then those that begin now.
void ReplayPlayer::DriverSlot() {
  uint64_t frame = engine::Time::FrameCount();
  const std::vector<TouchOp>& ops = file_.touchOps;
  // A touch with frame 100 and count 3 is raised by the loop below in frame 100, and here in 101
  // and 102. Looking at the last begun touch is enough, because the recorder extends only its
  // newest entry.
  if (nextOp_ > 0) {
    const TouchOp& run = ops[nextOp_ - 1];
    if (run.frame < frame && frame < run.frame + run.count) Raise(run.input);
  }
  while (nextOp_ < ops.size() && ops[nextOp_].frame < frame) ++nextOp_;
  for (; nextOp_ < ops.size() && ops[nextOp_].frame == frame; ++nextOp_) {
    const TouchOp& op = ops[nextOp_];
    // Puts the generator where the driver's own draws had left it, so racers that draw while
    // reacting to this touch get the same numbers.
    if (op.hasBefore) engine::Random::SetState(op.before);
    Raise(op.input);
  }
  while (nextFix_ < file_.randomFixes.size() && file_.randomFixes[nextFix_].frame < frame) ++nextFix_;
  // Has to follow the touches: this is the state at the end of the recorded slot, including draws
  // made after the last touch.
  if (nextFix_ < file_.randomFixes.size() && file_.randomFixes[nextFix_].frame == frame)
    engine::Random::SetState(file_.randomFixes[nextFix_++].after);
}

void ReplayPlayer::EndFrame() {
  ++framesRun_;
  uint64_t frame = engine::Time::FrameCount();
  while (nextCheck_ < file_.checks.size() && file_.checks[nextCheck_].frame < frame) ++nextCheck_;
  if (nextCheck_ < file_.checks.size() && file_.checks[nextCheck_].frame == frame) {
    ++checksCompared_;
    // Once a mismatch is noted, no further hash is computed and the earliest frame is kept; later
    // checks still count as compared.
    if (firstDivergence_ == 0 && RaceStateHash::Compute() != file_.checks[nextCheck_].hash) firstDivergence_ = frame;
    ++nextCheck_;
  }
}

void ReplayPlayer::OnResult(int levelId, int rank) {
  // Must fill the fields the same way as the recorder's OnResult, since the two outcomes are
  // compared field by field.
  RaceOutcome& o = outcomes_.emplace_back();
  o.levelId = levelId;
  o.rank = rank;
  if (GamePlayManager* race = GamePlayManager::Instance.Get())
    for (const auto& ref : race->GetFinishedPlayers())
      if (ActorControllerBase* r = ref.Get()) o.finishOrder.push_back(r->playerData.name);
  if (GameManager* game = GameManager::Instance.Get()) o.goldAfter = game->GoldCount();
}

bool ReplayPlayer::Matches() const {
  // The lists are equal only at the same length, so a missing or extra race fails the replay even
  // when the others agree.
  return !stopped_ && firstDivergence_ == 0 && outcomes_ == file_.outcomes;
}

std::string ReplayPlayer::Report() const {
  if (stopped_) return stopReason_ + "\n";
  std::string out;
  // Runs to the longer list, so that a race found on one side only is reported against "no race".
  size_t n = std::max(outcomes_.size(), file_.outcomes.size());
  for (size_t i = 0; i < n; ++i) {
    const RaceOutcome* rec = i < file_.outcomes.size() ? &file_.outcomes[i] : nullptr;
    const RaceOutcome* got = i < outcomes_.size() ? &outcomes_[i] : nullptr;
    if (rec && got && *rec == *got)
      out += fmt::format("replay {}: race {} matches: {}\n", path_, i + 1, Describe(*got));
    else
      out += fmt::format("replay {}: race {} differs: recorded {}; replayed {}\n", path_, i + 1,
                         rec ? Describe(*rec) : "no race", got ? Describe(*got) : "no race");
  }
  if (firstDivergence_ != 0)
    out += fmt::format("replay {}: the race state first differed from the recording at frame {}\n", path_,
                       firstDivergence_);
  out += fmt::format("replay {}: {} ({} races, {} frames, {} state hashes compared)\n", path_,
                     Matches() ? "the outcome matches the recording" : "the outcome does NOT match the recording",
                     file_.outcomes.size(), framesRun_, checksCompared_);
  return out;
}

}  // namespace replay
