/*
 * Turns what happens in a race into sounds and buzzes, played through GameSounds. Update looks up
 * the current race each frame, attaches to it when it has changed, then refreshes the racer slots
 * before anything reads them. Knock-downs, jumps, the finish and coins arrive as events; the
 * countdown, footsteps and splashes are worked out by comparing this frame with remembered state.
 * Place sets how loud and how far to the side a racer's hit, jump or splash is heard.
 */
#include "audio/race_sounds.h"

#include <algorithm>
#include <cmath>

#include "audio/game_sounds.h"
#include "core/game_manager.h"
#include "engine/render/camera.h"
#include "engine/time/time.h"
#include "levels/stage_script.h"
#include "race/actor_controller_base.h"
#include "race/character_base.h"
#include "race/game_play_manager.h"
#include "race/race_environment.h"
#include "race/race_rules.h"

namespace {

// Footsteps alternate a little in pitch and side, as left and right feet do.
constexpr float kStepPitch[2] = {0.94f, 1.06f};
constexpr float kStepPan[2] = {-0.08f, 0.08f};
// A racer whose body is this close above the water surface has fallen in.
constexpr float kSplashHeight = 0.3f;
constexpr float kOpponentVolume = 0.5f;

bool IsRunning(MoveType type) { return type == MoveType::run || type == MoveType::unbalancedRun; }

// The move types whose start is heard as a jump.
bool IsJump(MoveType type) {
  return type == MoveType::swing || type == MoveType::rope || type == MoveType::zipline || type == MoveType::ramp;
}

void Play(SoundEffect effect, float volume = 1.0f, float pan = 0.0f, float pitch = 1.0f) {
  GameSounds::PlayEffect(effect, SoundOptions{volume, pan, pitch});
}

}  // namespace

void RaceSounds::Start() {
  initialized_ = GameManager::OnGameInitialized.Subscribe([this] { initFrame_ = engine::Time::FrameCount(); });
  gold_ = GameManager::GoldCountChanged.Subscribe([this](int gold) {
    // Start-up reads the stored gold right after it reports the game initialized: not a payment.
    bool startUp = engine::Time::FrameCount() == initFrame_;
    // Only a rise over a known amount sounds: 100 to 150 plays a coin, 150 to 120 does not. The
    // new amount is stored either way, so a later rise to 130 is heard.
    if (!startUp && goldCount_ >= 0 && gold > goldCount_) Play(SoundEffect::Coin);
    goldCount_ = gold;
  });
  // Takes the amount already held, so that the first change is compared with it.
  if (GameManager* game = GameManager::Instance.Get()) goldCount_ = game->GoldCount();
}

void RaceSounds::Update() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  if (!race) return;
  if (race_.Get() != race) Attach(*race);
  WatchRacers(*race);
  Countdown(*race);
  if (ActorControllerBase* player = race->actors.empty() ? nullptr : race->actors.front().Get()) Footsteps(*player);
  Splashes();
}

// Subscribes to the new race and copies its started flag; a race already under way when first seen
// therefore plays no start sound.
void RaceSounds::Attach(GamePlayManager& race) {
  race_ = &race;
  searching_ = race.onSearchingStarted.Subscribe([this] {
    countdownTime_ = 0.0f;
    beepsPlayed_ = 0;
  });
  completed_ = race.onPlayerCompletedLevel.Subscribe([this] {
    if (GamePlayManager* r = race_.Get()) OnPlayerCompleted(*r);
  });
  wasStarted_ = race.isGameStarted;
}

void RaceSounds::WatchRacers(GamePlayManager& race) {
  // Racers beyond kMaxRacers get no slot, and so no hit, jump or splash sounds.
  size_t count = std::min(race.actors.size(), kMaxRacers);
  for (size_t i = 0; i < count; ++i) {
    ActorControllerBase* actor = race.actors[i].Get();
    Racer& slot = racers_[i];
    // Subscribes once per racer: an unchanged slot is left alone, and a slot whose racer was
    // replaced starts afresh, with its splash state cleared.
    if (slot.actor.Get() == actor) continue;
    slot = Racer{};
    if (!actor) continue;
    slot.actor = actor;
    // The handlers keep a Ref and check it at each event instead of relying on a raw pointer.
    engine::Ref<ActorControllerBase> ref(actor);
    slot.failed = actor->onStageFailed.Subscribe([this, ref](StageScript*) {
      if (ActorControllerBase* a = ref.Get()) OnKnockDown(*a);
    });
    slot.moved = actor->onMoveEvent.Subscribe([this, ref](MoveType type, MoveEvent event) {
      if (ActorControllerBase* a = ref.Get()) OnMove(*a, type, event);
    });
  }
}

void RaceSounds::Countdown(GamePlayManager& race) {
  bool started = race.isGameStarted;
  if (started && !wasStarted_) {
    if (beepWhileSearching) GameSounds::PlayEffect(SoundEffect::CountdownGo);
    // A negative time switches the beeps off until the next search starts and sets it to zero.
    countdownTime_ = -1.0f;
  }
  wasStarted_ = started;
  if (!beepWhileSearching || countdownTime_ < 0.0f || started) return;
  countdownTime_ += engine::Time::DeltaTime();
  // Beeps fall due at one, two and three steps. A loop rather than a single test catches up after
  // a long frame: a jump from 0.9 to 2.1 steps plays two beeps at once.
  while (beepsPlayed_ < 3 && countdownTime_ >= kCountdownStep * (beepsPlayed_ + 1)) {
    ++beepsPlayed_;
    GameSounds::PlayEffect(SoundEffect::Countdown);
  }
}

void RaceSounds::Footsteps(ActorControllerBase& player) {
  GamePlayManager* race = race_.Get();
  StageScript* stage = player.CurrentStage();
  float distance = player.CurrentDistanceInStage();
  // Compares with the previous frame's distance, which is stored even when no step sounds, so a
  // racer held in place makes no footsteps although the run animation goes on.
  bool moved = std::fabs(distance - lastPlayerDistance_) > 1e-4f;
  lastPlayerDistance_ = distance;
  float forward = player.AnimForward();
  bool running = race && race->isGameStarted && player.IsActive && !player.IsLevelCompleted && stage && moved &&
                 IsRunning(stage->GetAnimationDataForDistance(distance).moveType) && forward > 0.25f;
  if (!running) {
    // Zero makes the next run begin with a step straight away.
    stepTimer_ = 0.0f;
    return;
  }
  // The first step lands at once; then one per interval, faster as the stride speeds up.
  stepTimer_ -= engine::Time::DeltaTime() * std::min(forward, 1.5f);
  if (stepTimer_ > 0.0f) return;
  // Adding the interval instead of assigning it carries the overshoot over: a timer at -0.01 gives
  // a next wait 0.01 shorter, so the rhythm does not drift with the frame rate.
  stepTimer_ += kStepInterval;
  // The low bit of the counter alternates 0 and 1, choosing the pan and pitch of one foot and then
  // the other.
  int foot = stepCount_++ & 1;
  Play(SoundEffect::Footstep, 1.0f, kStepPan[foot], kStepPitch[foot]);
}

void RaceSounds::Splashes() {
  for (Racer& slot : racers_) {
    ActorControllerBase* actor = slot.actor.Get();
    if (!actor) continue;
    if (actor->IsActive) {
      // Being active again re-arms the splash, so a later fall can be heard.
      slot.down = slot.splashed = false;
      continue;
    }
    CharacterBase* character = actor->SelectedCharacter();
    engine::GameObject* body = character ? character->InnerBody() : nullptr;
    // The body is measured where there is one, since it can be away from the racer's own position;
    // otherwise the racer's position serves.
    float y = body ? body->GetTransform().Position().y : actor->WorldPosition().y;
    if (!slot.splashed && y < RaceEnvironment::kWaterHeight + kSplashHeight) {
      // Set before the volume is known: a fall out of earshot counts as done and does not splash
      // late when the camera comes closer.
      slot.splashed = true;
      float volume = 1.0f, pan = 0.0f;
      Place(*actor, volume, pan);
      if (volume > 0.0f) Play(SoundEffect::Splash, volume, pan);
    }
  }
}

void RaceSounds::OnKnockDown(ActorControllerBase& racer) {
  float volume = 1.0f, pan = 0.0f;
  Place(racer, volume, pan);
  if (volume > 0.0f) Play(SoundEffect::Hit, volume, pan);
  if (racer.IsPlayer())
    if (GameSounds* sounds = GameSounds::Instance.Get()) sounds->Vibrate(kKnockDownBuzz);
}

void RaceSounds::OnMove(ActorControllerBase& racer, MoveType type, MoveEvent event) {
  // Only the start of a move counts, so one jump gives one sound.
  if (event != MoveEvent::Started || !IsJump(type)) return;
  float volume = 1.0f, pan = 0.0f;
  Place(racer, volume, pan);
  if (volume > 0.0f) Play(SoundEffect::Jump, volume, pan);
}

void RaceSounds::OnPlayerCompleted(GamePlayManager& race) {
  ActorControllerBase* player = race.actors.empty() ? nullptr : race.actors.front().Get();
  std::vector<engine::Ref<ActorControllerBase>> finished = race.GetFinishedPlayers();
  // The event comes before the ranking, so the rank is the player's place among those who
  // finished so far; not there: the race ended with the player still on the track.
  int rank = race_rules::RankOf(finished, engine::Ref<ActorControllerBase>(player));
  if (!race_rules::FinishIsCelebrated(rank, race.GetActivePlayerCount())) return;
  Play(SoundEffect::Finish);
  if (GameSounds* sounds = GameSounds::Instance.Get()) sounds->Vibrate(kFinishBuzz);
}

// The player is heard at full volume in the centre. Others fade linearly from kOpponentVolume to
// silence at kHearingDistance: half way there gives 0.5 * 0.5 = 0.25. Callers skip the sound at
// zero.
void RaceSounds::Place(const ActorControllerBase& racer, float& volume, float& pan) const {
  volume = 1.0f;
  pan = 0.0f;
  if (racer.IsPlayer()) return;
  GamePlayManager* race = race_.Get();
  engine::Camera* camera = race ? race->gameCamera.Get() : nullptr;
  if (!camera) {
    volume = kOpponentVolume;
    return;
  }
  engine::Vec3 offset = racer.WorldPosition() - camera->GetTransform().Position();
  float distance = offset.Magnitude();
  volume = kOpponentVolume * std::clamp(1.0f - distance / kHearingDistance, 0.0f, 1.0f);
  // Dividing by the distance leaves only the direction: straight ahead gives 0, fully to the right
  // 0.7, so a sound never sits wholly on one side. Next to the camera the pan stays 0, which
  // avoids dividing by almost nothing.
  if (distance > 1e-3f) pan = std::clamp(engine::Dot(offset, camera->GetTransform().Right()) / distance, -1.0f, 1.0f) * 0.7f;
}
