/*
 * Builds a ReplayFile while the game runs, from input polls, touch events, generator states, race
 * results and frame ends. Two sets of touch listeners work together: the early set from Begin sees
 * a touch before the racers do, and the late set, added at the first driver slot, sees the
 * generator after they have reacted. expected_ links them: inside the slot it is the state the
 * generator has if no driver drew, so a departure from it is a driver's draw and is stored. The
 * drivers must therefore run between OpenDriverSlot and CloseDriverSlot; EndFrame then adds the
 * frame's length, hash and pose.
 */
#include "replay/replay_recorder.h"

#include <cstring>

#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/season_manager.h"
#include "characters/character_pose.h"
#include "race/character_base.h"
#include "engine/core/assets.h"
#include "engine/time/time.h"
#include "levels/stage_script.h"
#include "race/actor_controller_base.h"
#include "race/game_play_manager.h"
#include "race/race_state.h"
#include "race/touch_manager.h"
#include "replay/content_fingerprint.h"
#include "replay/race_state_hash.h"
#include "replay/run_conditions.h"

namespace replay {

namespace {

// Room for ten minutes of play before any buffer grows.
constexpr size_t kFramesReserved = 36000;

bool SameState(const engine::Random::State& a, const engine::Random::State& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameInput(const ToolScripts::TouchInput& a, const ToolScripts::TouchInput& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The player is the first actor of the race; null while there is no race or it has no actors.
ActorControllerBase* Player() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  return race && !race->actors.empty() ? race->actors.front().Get() : nullptr;
}

}  // namespace

ReplayRecorder::ReplayRecorder(uint32_t seed, Options options) : options_(std::move(options)) {
  file_.seed = seed;
  file_.frameTimes.reserve(kFramesReserved);
  file_.input.reserve(4096);
  file_.touchOps.reserve(4096);
  file_.randomFixes.reserve(4096);
  // 36000 / 60 + 16 gives room for 616 checks: one every 60 frames over the reserved time, and a
  // few to spare.
  file_.checks.reserve(kFramesReserved / 60 + 16);
}

ReplayRecorder::~ReplayRecorder() {
  // The engine (and its input system) may already be gone at the end of a run.
  if (input_ && engine::InputSystem::Current() == input_) input_->SetObserver(nullptr);
}

void ReplayRecorder::Begin(engine::InputSystem* input, int screenWidth, int screenHeight) {
  file_.screenWidth = screenWidth;
  file_.screenHeight = screenHeight;
  file_.content = ContentFingerprint::Compute(engine::Assets::Root());
  // Stands for the progress at launch, so Begin has to run before play changes the store.
  file_.store = RunConditions::StoreSnapshot();
  input_ = input;
  if (input_) input_->SetObserver(this);
  // First in line, so that a driver's touch is seen before any racer reacts to it.
  if (ToolScripts::TouchManager* touch = ToolScripts::TouchManager::Instance.Get()) {
    // The touch manager has to exist by now: nothing subscribes OnTouch later, so without it no
    // driver's touch is recorded.
    began_ = touch->onTouchBegan.Subscribe([this](const ToolScripts::TouchInput& in) { OnTouch(in); });
    moved_ = touch->onTouchMoved.Subscribe([this](const ToolScripts::TouchInput& in) { OnTouch(in); });
    ended_ = touch->onTouchEnded.Subscribe([this](const ToolScripts::TouchInput& in) { OnTouch(in); });
  }
  result_ = SeasonManager::Instance().OnGameFinishProcessed.Subscribe(
      [this](LevelPtr level, int rank) { OnResult(level ? level->levelId : -1, rank); });
  // Until this event the recorded tuning is empty, which the player takes as nothing to compare.
  initialized_ = GameManager::OnGameInitialized.Subscribe([this] {
    file_.tuning = RunConditions::TuningInForce();
    file_.tuningDelivered = FirebaseController::ValueTaken;
  });
}

// The racers subscribe to the touch manager when they start; listening once more after them
// tells the recorder what the generator looks like once they have reacted.
void ReplayRecorder::SubscribeLate() {
  // Set before the manager is looked up, so the late subscriptions are tried once, in the first
  // driver slot.
  lateSubscribed_ = true;
  ToolScripts::TouchManager* touch = ToolScripts::TouchManager::Instance.Get();
  if (!touch) return;
  beganAfter_ = touch->onTouchBegan.Subscribe([this](const ToolScripts::TouchInput&) { AfterTouch(); });
  movedAfter_ = touch->onTouchMoved.Subscribe([this](const ToolScripts::TouchInput&) { AfterTouch(); });
  endedAfter_ = touch->onTouchEnded.Subscribe([this](const ToolScripts::TouchInput&) { AfterTouch(); });
}

void ReplayRecorder::OnPolled(size_t source, const engine::InputEvents& events) {
  // Every record of this poll carries the same frame and source, pointers first, then keys, then
  // text; the replay delivers them in the order stored here.
  uint64_t frame = engine::Time::FrameCount();
  auto src = static_cast<uint32_t>(source);
  for (const engine::PointerEvent& e : events.pointers) {
    InputRecord& r = file_.input.emplace_back();
    r.frame = frame, r.source = src, r.kind = InputRecord::Kind::Pointer, r.pointer = e;
  }
  for (const engine::KeyEvent& e : events.keys) {
    InputRecord& r = file_.input.emplace_back();
    r.frame = frame, r.source = src, r.kind = InputRecord::Kind::Key, r.key = e;
  }
  if (!events.text.empty()) {
    InputRecord& r = file_.input.emplace_back();
    r.frame = frame, r.source = src, r.kind = InputRecord::Kind::Text, r.text = events.text;
  }
}

void ReplayRecorder::OpenDriverSlot() {
  if (!lateSubscribed_) SubscribeLate();
  inSlot_ = true;
  expected_ = engine::Random::GetState();
}

void ReplayRecorder::CloseDriverSlot() {
  inSlot_ = false;
  engine::Random::State now = engine::Random::GetState();
  // A draw before a touch is already kept in that touch's `before`, and AfterTouch has moved
  // expected_ past it. What still differs here was drawn after the last touch, or in a slot
  // without touches.
  if (!SameState(now, expected_)) file_.randomFixes.push_back(RandomFix{engine::Time::FrameCount(), now});
}

void ReplayRecorder::OnTouch(const ToolScripts::TouchInput& input) {
  ToolScripts::TouchManager* touch = ToolScripts::TouchManager::Instance.Get();
  if (touch && touch->RaisingFromDevice()) return;  // the recorded input raises it again
  uint64_t frame = engine::Time::FrameCount();
  if (frame != lastOpFrame_) opsThisFrame_ = 0;
  engine::Random::State now = engine::Random::GetState();
  // Outside the slot expected_ is out of date, so a difference there says nothing about a driver.
  bool drew = inSlot_ && !SameState(now, expected_);
  // The same touch again as the first of the next frame extends the previous run of frames.
  if (!drew && opsThisFrame_ == 0 && !file_.touchOps.empty()) {
    TouchOp& last = file_.touchOps.back();
    // The same touch in frames 100, 101 and 102 becomes one entry: it starts at count 1, 100 + 1
    // == 101 makes it 2, and 100 + 2 == 102 makes it 3. An entry with a `before` is not extended,
    // since the replay sets that state only in the entry's first frame.
    if (!last.hasBefore && last.frame + last.count == frame && last.lastOfItsFrame && last.inDriverSlot == inSlot_ &&
        SameInput(last.input, input)) {
      ++last.count;
      lastOpFrame_ = frame;
      ++opsThisFrame_;
      return;
    }
  }
  // frame + count - 1 is the last frame the entry covers. If that is this frame, another touch now
  // follows it, and the entry must not grow: the replay raises a continued run ahead of the
  // frame's other touches.
  if (!file_.touchOps.empty() && file_.touchOps.back().frame + file_.touchOps.back().count - 1 == frame)
    file_.touchOps.back().lastOfItsFrame = false;
  TouchOp& op = file_.touchOps.emplace_back();
  op.frame = frame;
  op.input = input;
  op.inDriverSlot = inSlot_;
  op.hasBefore = drew;
  op.before = now;
  lastOpFrame_ = frame;
  ++opsThisFrame_;
}

void ReplayRecorder::AfterTouch() {
  // Racers may draw while reacting. Taking the state after them as the new baseline keeps those
  // draws from being counted as the driver's; the replay gets them again by raising the touch.
  if (inSlot_) expected_ = engine::Random::GetState();
}

void ReplayRecorder::OnResult(int levelId, int rank) {
  RaceOutcome& o = file_.outcomes.emplace_back();
  o.levelId = levelId;
  o.rank = rank;
  if (GamePlayManager* race = GamePlayManager::Instance.Get())
    for (const auto& ref : race->GetFinishedPlayers())
      if (ActorControllerBase* r = ref.Get()) o.finishOrder.push_back(r->playerData.name);
  if (GameManager* game = GameManager::Instance.Get()) o.goldAfter = game->GoldCount();
  raceRunning_ = false;
  // EndFrame opens a run with level id -1, and only the result supplies the real one. A run that
  // already has its level is left alone, as when a bonus level, which opens no run, reports its
  // result.
  if (!file_.runs.empty() && file_.runs.back().levelId < 0) file_.runs.back().levelId = levelId;
  // Comes last, so the callback finds this race's outcome and its run's level id already in the
  // file.
  if (options_.onRaceRecorded) options_.onRaceRecorded(file_);
}

void ReplayRecorder::SamplePlayer(uint64_t frame) {
  ActorControllerBase* player = Player();
  if (!player) return;
  PlayerRun& run = file_.runs.back();
  // Counted from the run's own start: a race starting at frame 250 is sampled at 250, 254, 258 and
  // so on.
  if ((frame - run.startFrame) % ReplayFile::kPoseEvery != 0) return;
  StageScript* stage = player->CurrentStage();
  if (!stage) return;
  const engine::Transform& t = player->GetTransform();
  const engine::Transform& st = stage->GetTransform();
  engine::Vec3 local = st.InverseTransformPoint(t.Position());
  PoseSample& s = run.poses.emplace_back();
  s.stageIndex = player->CurrentStageIndex;
  s.stageId = stage->stageId;
  s.x = local.x, s.y = local.y, s.z = local.z;
  // A plain difference that is not wrapped: 10 degrees on a stage turned by 350 gives -340.
  s.yaw = t.EulerAngles().y - st.EulerAngles().y;
  // Without a model or a pose component the sample keeps its default body.
  if (CharacterBase* model = player->SelectedCharacter())
    if (CharacterPose* pose = model->Owner().GetComponent<CharacterPose>()) s.body = pose->Current();
}

void ReplayRecorder::EndFrame() {
  uint64_t frame = engine::Time::FrameCount();
  float dt = engine::Time::UnscaledDeltaTime();
  ++file_.frames;
  // The comparison is exact, so equal frames in a row share one entry while the replay still gets
  // back the very same value; a nearly equal length starts a new entry.
  if (!file_.frameTimes.empty() && file_.frameTimes.back().seconds == dt)
    ++file_.frameTimes.back().count;
  else
    file_.frameTimes.push_back(FrameTimeRun{1, dt});
  // A checkEvery of 0 turns the hashes off, and testing it first keeps the remainder from dividing
  // by zero.
  if (options_.checkEvery > 0 && frame % options_.checkEvery == 0)
    file_.checks.push_back(StateCheck{frame, RaceStateHash::Compute()});

  GamePlayManager* race = GamePlayManager::Instance.Get();
  bool running = race && race->isGameStarted && race->IsLevelInitialized() && !RaceState::IsBonusLevel();
  // Only the change from not running to running opens a run; raceRunning_ still holds the previous
  // frame's answer here.
  if (running && !raceRunning_) {
    PlayerRun& run = file_.runs.emplace_back();
    run.startFrame = frame;
    run.levelId = -1;
    run.poses.reserve(kFramesReserved / ReplayFile::kPoseEvery);
    playerFinished_ = false;
    if (ActorControllerBase* player = Player())
      finished_ = player->onStageCompleted.Subscribe([this](StageScript* stage) {
        // Earlier stages do not count as a finish, and playerFinished_ lets only the first
        // completion of a final stage set the time.
        if (!stage || !stage->finalStage || file_.runs.empty() || playerFinished_) return;
        playerFinished_ = true;
        file_.runs.back().finishFrames = engine::Time::FrameCount() - file_.runs.back().startFrame;
      });
  }
  raceRunning_ = running;
  // Sampling ends with the player's finish, even while the other racers are still running.
  if (raceRunning_ && !file_.runs.empty() && !playerFinished_) SamplePlayer(frame);
}

}  // namespace replay
