/*
 * Plays the game unattended and reports it as trace lines. The component keeps one phase; Update
 * acts on it each frame, and game events move it on when a search, a bonus load or a result comes.
 * The result handlers emit their line, then start a routine that waits and presses a button. Race
 * touches go straight to TouchManager through Touch and HoldFinger, while menu and result presses
 * are taps that PressAt queues in a scripted input source. Finish ends the run once: it sets
 * finished_, which Update and the result handlers test before acting.
 */
#include "drivers/autoplay.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "ads/ad_overlay.h"
#include "ads/game_ads.h"
#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/game_finish_state.h"
#include "core/season_manager.h"
#include "engine/app/engine.h"
#include "engine/core/random.h"
#include "engine/time/time.h"
#include "levels/stage_script.h"
#include "race/actor_controller_base.h"
#include "race/game_play_manager.h"
#include "race/touch_manager.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/ui_system.h"
#include "bonus/position_finder.h"
#include "ui/bonus_finish_ui.h"
#include "ui/main_menu_ui.h"
#include "ui/level_completed_ui.h"
#include "ui/ui_manager.h"

// Fills the options from the arguments it knows and leaves the others in `args` in their order.
// Bad values are collected in `errors` and leave the option as it was.
AutoplayArgs ExtractAutoplayArgs(std::vector<std::string>& args, std::vector<std::string>& errors) {
  AutoplayArgs out;
  bool seasonsGiven = false;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--autoplay") {
      out.enabled = true;
    } else if (args[i] == "--max-races") {
      const std::string* v = i + 1 < args.size() ? &args[++i] : nullptr;
      int n = 0;
      auto [end, ec] = v ? std::from_chars(v->data(), v->data() + v->size(), n) : std::from_chars_result{};
      // The text must be one whole number to its end: "3x" stops before the x, "0" is below 1, and
      // a value too large for int sets ec; all three are refused.
      if (!v || ec != std::errc() || end != v->data() + v->size() || n < 1)
        errors.push_back("--max-races expects a whole number of at least 1");
      else
        out.maxRaces = n;
      seasonsGiven = true;
    } else if (args[i] == "--seasons") {
      const std::string* v = i + 1 < args.size() ? &args[++i] : nullptr;
      int n = 0;
      auto [end, ec] = v ? std::from_chars(v->data(), v->data() + v->size(), n) : std::from_chars_result{};
      if (!v || ec != std::errc() || end != v->data() + v->size() || n < 1)
        errors.push_back("--seasons expects a whole number of at least 1");
      else
        out.seasons = n;
      seasonsGiven = true;
    } else {
      rest.push_back(args[i]);
    }
  }
  // Checked after the loop, so --autoplay may come after the options that need it.
  if (!out.enabled && seasonsGiven) errors.push_back("--seasons and --max-races need --autoplay");
  args = std::move(rest);
  return out;
}

std::string AutoplayUsage() {
  return "  --autoplay         play the game by itself (with --headless, until the seasons are done)\n"
         "  --seasons N        with --autoplay: stop after N completed seasons (default 1)\n"
         "  --max-races N      with --autoplay: give up after N races (default 50 per season)\n";
}

namespace {

const char* ChoiceName(UserActionOnFinish choice) {
  switch (choice) {
    case UserActionOnFinish::NextLevel: return "NextLevel";
    case UserActionOnFinish::CompleteSeason: return "CompleteSeason";
    case UserActionOnFinish::TryAgain: return "TryAgain";
    case UserActionOnFinish::Exit: return "Exit";
    default: return "Nothing";
  }
}

}  // namespace

void RaceAutoplay::Start() {
  // Without an input system script_ is not set here, and PressAt does nothing while it is null.
  if (engine::InputSystem* input = engine::InputSystem::Current())
    script_ = &input->AddSource(std::make_unique<engine::ScriptedInput>());
  SeasonManager& seasons = SeasonManager::Instance();
  result_ = seasons.OnGameFinishProcessed.Subscribe([this](LevelPtr level, int rank) { OnResult(level, rank); });
  season_ = seasons.OnSeasonCompleted.Subscribe([this](int season) { OnSeasonCompleted(season); });
  panel_ = GameUI::UiManager::OnPanelShown.Subscribe([this](GameUI::UiPanelType panel) { OnPanelShown(panel); });
}

namespace {

const char* PanelName(GameUI::UiPanelType panel) {
  switch (panel) {
    case GameUI::UiPanelType::MainPanel: return "MainPanel";
    case GameUI::UiPanelType::SearchPanel: return "SearchPanel";
    case GameUI::UiPanelType::BonusLoading: return "BonusLoading";
    case GameUI::UiPanelType::GamePlay: return "GamePlay";
    case GameUI::UiPanelType::LevelCompleted: return "LevelCompleted";
    case GameUI::UiPanelType::BonusCompleted: return "BonusCompleted";
    case GameUI::UiPanelType::Settings: return "Settings";
    case GameUI::UiPanelType::Previous: break;
  }
  return "Previous";
}

}  // namespace

void RaceAutoplay::OnPanelShown(GameUI::UiPanelType panel) {
  // Keeps screen lines from following the autoplay_end line.
  if (finished_) return;
  Emit("screen_shown", fmt::format("\"panel\":\"{}\"", PanelName(panel)));
}

void RaceAutoplay::EmitResultButtons() {
  GameUI::UiManager* ui = GameUI::UiManager::Instance.Get();
  GameUI::LevelCompletedUi* results = ui ? ui->levelCompletedUi.Get() : nullptr;
  if (!results) return;
  // Lists only buttons that are active together with their parents, which is what a player could
  // press at this moment.
  nlohmann::json buttons = nlohmann::json::array();
  for (auto [name, button] : {std::pair{"NextLevel", results->nextLevelButton},
                              std::pair{"CompleteSeason", results->completeSeasonButton},
                              std::pair{"TryAgain", results->tryAgainButton},
                              std::pair{"TryAgainWithVideo", results->tryAgainWithVideoButton},
                              std::pair{"Exit", results->exitButton}})
    if (button && button->Owner().ActiveInHierarchy()) buttons.push_back(name);
  Emit("result_buttons", fmt::format("\"buttons\":{}", buttons.dump()));
}

void RaceAutoplay::Update() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  if (finished_ || !race) return;
  // Comes before phaseTime_ is advanced: while an advert shows, the phase's clock stands still and
  // no touch is sent, so a long advert cannot run a phase into its timeout.
  if (WatchAdvert()) return;
  // Start does not require a race manager, so its events are subscribed on the first frame that
  // gets here with one. The three subscriptions are made together, so testing one is enough.
  if (!searching_.Active()) {
    searching_ = race->onSearchingStarted.Subscribe([this] {
      phase_ = Phase::Searching;
      phaseTime_ = 0.0f;
    });
    bonusLoad_ = race->onLoadBonusLevelCalled.Subscribe([this] {
      phase_ = Phase::BonusLoading;
      phaseTime_ = 0.0f;
    });
    bonusDone_ = race->onBonusLevelCompleted.Subscribe([this](int survivors) { OnBonusResult(survivors); });
  }
  phaseTime_ += engine::Time::DeltaTime();
  switch (phase_) {
    // The tap itself does not change the phase; that comes from the search or bonus handler above
    // once the game reacts.
    case Phase::WaitingForMenu:
      // Once the loading overlay is gone, the menu is tapped (a second later again if need be).
      if (race->IsLevelInitialized() && !race->isGameStarted && phaseTime_ > 0.5f && !GetScene().Find("LoadingPanel")) {
        TapMainMenu();
        phaseTime_ = 0.25f;  // the next try, if this tap started nothing, a quarter second later
      }
      break;
    case Phase::Searching: {
      GameUI::UiManager* ui = GameUI::UiManager::Instance.Get();
      // The finger goes down while the countdown runs; the countdown starts the race.
      if (!fingerDown_ && ui && ui->CurrentPanel() == GameUI::UiPanelType::GamePlay) Touch(true);
      if (race->isGameStarted) {
        BeginRace();
        // BeginRace ends the run when the race bound is reached, and then no touch may follow.
        if (!finished_) HoldFinger();  // the finger was down when the countdown ended
      }
      // A race begun just above has reset phaseTime_ to 0, so this ends the run only while the
      // search still waits.
      if (phaseTime_ > kRaceTimeout) Finish(false, "the search and countdown did not start a race");
      break;
    }
    case Phase::Racing:
      HoldFinger();
      if (phaseTime_ > kRaceTimeout) Finish(false, fmt::format("race {} did not end within {} s", races_, kRaceTimeout));
      break;
    case Phase::BonusLoading:
      if (race->isGameStarted) BeginBonus();
      if (phaseTime_ > kRaceTimeout) Finish(false, "the bonus loading and countdown did not start the bonus level");
      break;
    case Phase::Bonus:
      // Touch drops repeats, so the game hears of the wish to hold only when it changes. The Moved
      // event below goes out each frame while the finger is down.
      Touch(bonusPlayer_.WantsHold(engine::Time::DeltaTime()));
      if (fingerDown_)
        if (ToolScripts::TouchManager* touch = ToolScripts::TouchManager::Instance.Get()) {
          ToolScripts::TouchInput input;
          input.Phase = ToolScripts::TouchInput::TouchPhase::Moved;
          touch->onTouchMoved.Invoke(input);
        }
      if (phaseTime_ > kRaceTimeout) Finish(false, fmt::format("the bonus level did not end within {} s", kRaceTimeout));
      break;
    // Left by the search handler after NextLevel or TryAgain; the routines set WaitingForMenu
    // themselves when the choice leads to the menu.
    case Phase::Result:
      if (phaseTime_ > kRaceTimeout) Finish(false, "no race followed the result choice");
      break;
    case Phase::Done:
      break;
  }
}

void RaceAutoplay::TapMainMenu() {
  // The terms overlay is accepted first, as a new player would; then the menu's tap area.
  if (engine::GameObject* terms = GetScene().Find("TermPanel"); terms && terms->ActiveInHierarchy()) {
    if (auto* canvas = terms->GetComponent<engine::ui::Canvas>())
      if (engine::ui::Element* accept = canvas->Root().Find("Terms/card/accept")) PressAt(*accept);
    // One overlay at a time: the menu is tapped on a later try, when the terms are no longer
    // active.
    return;
  }
  GameUI::UiManager* ui = GameUI::UiManager::Instance.Get();
  GameUI::MainMenuUi* menu = ui ? ui->mainMenuUi.Get() : nullptr;
  if (menu && menu->tapToStartTrigger) PressAt(menu->tapToStartTrigger->Owner());
}

void RaceAutoplay::PressAt(const engine::ui::Element& control) {
  if (!script_) return;
  // A point of the control that a press really reaches (nothing lies over it there).
  engine::ui::Rect r = control.ScreenRect();
  // Fifteen points are tried, the centre first. For a control at x 200 and 100 wide the columns
  // are x 250, 230 and 270. If none reaches the control, no tap is queued.
  for (float fy : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f})
    for (float fx : {0.5f, 0.3f, 0.7f}) {
      engine::Vec2 p{r.x + r.width * fx, r.y + r.height * fy};
      engine::ui::Element* hit = engine::ui::UiSystem::Raycast(p);
      // The ray may hit a child of the control, so the walk goes up through the parents; meeting
      // the control on the way counts as reaching it.
      for (const engine::ui::Element* e = hit; e; e = e->Parent())
        if (e == &control) {
          script_->Tap(engine::ScriptedInput::At::Frame(engine::Time::FrameCount() + 1), p);
          return;
        }
    }
}

void RaceAutoplay::BeginRace() {
  // A player who keeps losing one level would race it for ever; the run ends with a report.
  const long long bound = options_.maxRaces > 0 ? options_.maxRaces
                                                : static_cast<long long>(kRacesPerSeason) * options_.seasons;
  // races_ counts finished races, bonus levels not included. With --max-races 3, three results
  // bring it to 3 and the start of a fourth race ends the run.
  if (races_ >= bound) {
    Finish(false, fmt::format("{} races without completing {} {} (the bound is {} races)", races_, options_.seasons,
                              options_.seasons == 1 ? "season" : "seasons", bound));
    return;
  }
  GamePlayManager* race = GamePlayManager::Instance.Get();
  GameManager* game = GameManager::Instance.Get();
  // Gold and AI power are noted now because OnResult reports them beside the later values.
  goldBefore_ = game ? game->GoldCount() : 0;
  aiPowerBefore_ = GamePlayManager::AiPower();
  // The finger is already down when the countdown ends. Now and then the player hesitates once,
  // on entering the first obstacle stage; drawn from the game's generator, so a seeded run
  // replays it.
  hesitation_ = engine::Random::Value() < options_.hesitationChance ? engine::Random::Range(kMinHesitation, kMaxHesitation) : 0.0f;
  // Below zero means the pause has not begun; HoldFinger sets it to hesitation_ on the first
  // obstacle stage and counts it down.
  hesitationLeft_ = -1.0f;
  moves_.Clear();
  // Ride lines are built only for a trace that takes them (each is a formatted string).
  if (options_.trace)
    for (const auto& ref : race->GetActiveActors())
      if (ActorControllerBase* racer = ref.Get()) moves_.Watch(*racer);
  phase_ = Phase::Racing;
  phaseTime_ = 0.0f;
}

void RaceAutoplay::HoldFinger() {
  ToolScripts::TouchManager* touch = ToolScripts::TouchManager::Instance.Get();
  GamePlayManager* race = GamePlayManager::Instance.Get();
  ActorControllerBase* player = race && !race->actors.empty() ? race->actors.front().Get() : nullptr;
  if (!touch || !player) return;
  if (player->IsLevelCompleted) {
    Touch(false);
    return;
  }
  if (hesitation_ > 0.0f && hesitationLeft_ < 0.0f && player->CurrentStageIndex >= 1) hesitationLeft_ = hesitation_;
  if (hesitationLeft_ > 0.0f) {
    hesitationLeft_ -= engine::Time::DeltaTime();
    // Clearing hesitation_ keeps the pause to one per race. The count can end below zero, for
    // example 0.010 - 0.016 = -0.006, which would look like a pause not yet begun and start it
    // again.
    if (hesitationLeft_ <= 0.0f) hesitation_ = 0.0f;
    Touch(false);
    return;
  }
  // A tap at a swing is a quick lift and press; the finger is down again within the frame, so the
  // run goes on.
  if (fingerDown_ && swingTapper_.ShouldTap(*player)) Touch(false);
  // Covers the first press, the end of a pause and the tap just above, whose release and press
  // thus fall in one frame.
  if (!fingerDown_) Touch(true);
  ToolScripts::TouchInput input;
  input.Phase = ToolScripts::TouchInput::TouchPhase::Moved;
  touch->onTouchMoved.Invoke(input);
}

void RaceAutoplay::Touch(bool down) {
  ToolScripts::TouchManager* touch = ToolScripts::TouchManager::Instance.Get();
  // Without a touch manager fingerDown_ stays as it was, so it keeps to what the game has been
  // told and a later call can still send the event.
  if (!touch || down == fingerDown_) return;
  ToolScripts::TouchInput input;
  input.Phase = down ? ToolScripts::TouchInput::TouchPhase::Started : ToolScripts::TouchInput::TouchPhase::Ended;
  // Set before the event, so a listener that leads back into Touch sees the new state and does not
  // send it twice.
  fingerDown_ = down;
  if (down) {
    touch->onTouchBegan.Invoke(input);
  } else {
    touch->onTouchEnded.Invoke(input);
  }
}

void RaceAutoplay::OnResult(LevelPtr level, int rank) {
  if (finished_) return;
  Touch(false);
  ++races_;
  GamePlayManager* race = GamePlayManager::Instance.Get();
  GameManager* game = GameManager::Instance.Get();
  // Names go through the JSON library, so quotes in them are escaped before the text is pasted
  // into the line.
  nlohmann::json racers = nlohmann::json::array(), order = nlohmann::json::array();
  if (race) {
    for (const auto& ref : race->GetActiveActors())
      if (ActorControllerBase* r = ref.Get()) racers.push_back({{"name", r->playerData.name},
                          {"player", r->IsPlayer()},
                          {"progress", std::round(r->GetCompletedPathRatio() * 1000.0f) / 1000.0f}});
    for (const auto& ref : race->GetFinishedPlayers())
      if (ActorControllerBase* r = ref.Get()) order.push_back(r->playerData.name);
  }
  GameFinishState state = SeasonManager::Instance().GameFinishState;
  // Chosen before the line is written, since the line names it. It may already be Exit where a
  // video retry has no video loaded.
  UserActionOnFinish choice = ResultChoice(state);
  Emit("autoplay_race", fmt::format("\"race\":{},\"levelId\":{},\"racers\":{},\"finishOrder\":{},"
                   "\"rank\":{},\"goldBefore\":{},\"goldAfter\":{},\"aiPowerBefore\":{},\"aiPowerAfter\":{},"
                   "\"season\":{},\"stage\":{},\"state\":{},\"choice\":\"{}\"",
                   races_, level ? level->levelId : -1, racers.dump(), order.dump(), rank, goldBefore_,
                   game ? game->GoldCount() : 0, aiPowerBefore_, GamePlayManager::AiPower(),
                   SeasonManager::CurrentSeason(), SeasonManager::CurrentStage(), static_cast<int>(state),
                   ChoiceName(choice)));
  // OnSeasonCompleted is given only the season number and takes the level id for its line from
  // here.
  if (state == GameFinishState::SeasonCompleted && level) levelIdOfSeason_ = level->levelId;
  phase_ = Phase::Result;
  phaseTime_ = 0.0f;
  // Handed to the routine as a parameter, not a capture: parameters are copied into the
  // coroutine's frame, whereas captures would die with the temporary lambda while the routine is
  // still suspended. The reference is asked again after the waits, as this component may be gone
  // by then.
  engine::Ref<RaceAutoplay> self(this);
  // Reading the result screen, then pressing its button.
  StartRoutine([](engine::Ref<RaceAutoplay> me, UserActionOnFinish pick) -> engine::Routine {
    co_await engine::Seconds(kResultScreen);
    // The buttons come once the season bar has filled: the panel's own timing.
    co_await engine::Until([me] { return !me.Get() || me.Get()->ResultButtonsShown(); });
    RaceAutoplay* autoplay = me.Get();
    if (!autoplay || autoplay->finished_) co_return;
    autoplay->EmitResultButtons();
    // These two lead back to the menu, so the phase changes before the press. The other choices
    // normally stay in Result until a new search starts.
    if (pick == UserActionOnFinish::CompleteSeason || pick == UserActionOnFinish::Exit) {
      autoplay->phase_ = Phase::WaitingForMenu;
      autoplay->phaseTime_ = 0.0f;
    }
    autoplay->PressResultButton(pick);
  }(self, choice));
}

void RaceAutoplay::BeginBonus() {
  GameManager* game = GameManager::Instance.Get();
  goldBefore_ = game ? game->GoldCount() : 0;
  bonusPlayer_.Begin();
  ++bonusLevels_;
  phase_ = Phase::Bonus;
  phaseTime_ = 0.0f;
}

void RaceAutoplay::OnBonusResult(int survivors) {
  if (finished_) return;
  Touch(false);
  GameManager* game = GameManager::Instance.Get();
  PositionFinder* finder = PositionFinder::instance.Get();
  Emit("autoplay_bonus", fmt::format("\"bonus\":{},\"racers\":{},\"survivors\":{},\"goldBefore\":{},\"goldAfter\":{},"
                                     "\"season\":{},\"choice\":\"Exit\"",
                                     bonusLevels_, finder ? finder->players.size() : 0, survivors, goldBefore_,
                                     game ? game->GoldCount() : 0, SeasonManager::CurrentSeason()));
  phase_ = Phase::Result;
  phaseTime_ = 0.0f;
  // Reading the bonus result, then leaving for the menu (a replay would need a video each time).
  StartRoutine([](engine::Ref<RaceAutoplay> me) -> engine::Routine {
    co_await engine::Seconds(kBonusResultScreen);
    RaceAutoplay* autoplay = me.Get();
    if (!autoplay || autoplay->finished_) co_return;
    GameUI::UiManager* ui = GameUI::UiManager::Instance.Get();
    GameUI::BonusFinishUi* panel = ui ? ui->bonusCompletedUi.Get() : nullptr;
    nlohmann::json buttons = nlohmann::json::array();
    if (panel && panel->raceAgainButton && panel->raceAgainButton->Owner().ActiveInHierarchy()) buttons.push_back("RaceAgainWithVideo");
    if (panel && panel->exitButton && panel->exitButton->Owner().ActiveInHierarchy()) buttons.push_back("Exit");
    autoplay->Emit("result_buttons", fmt::format("\"buttons\":{}", buttons.dump()));
    // Set whether or not an exit button is found, so Update goes back to tapping the menu either
    // way.
    autoplay->phase_ = Phase::WaitingForMenu;
    autoplay->phaseTime_ = 0.0f;
    if (panel && panel->exitButton) autoplay->PressAt(panel->exitButton->Owner());
  }(engine::Ref<RaceAutoplay>(this)));
}

// True for as long as an advert shows, including the frame that closes it, which makes Update skip
// the game's own input.
bool RaceAutoplay::WatchAdvert() {
  AdOverlay* overlay = AdOverlay::Instance.Get();
  if (!overlay || !overlay->Showing()) return false;
  // A player who wants the reward watches to the end; an interstitial is closed when it lets go.
  if (overlay->WatchedToEnd()) overlay->Close();
  return true;
}

UserActionOnFinish RaceAutoplay::ResultChoice(GameFinishState state) {
  UserActionOnFinish choice = NaturalChoice(state);
  // A lost stage past the first of a season is retried only with a video; the result screen then
  // offers the video when one is loaded, and otherwise only the way out.
  bool videoRetry = choice == UserActionOnFinish::TryAgain && SeasonManager::CurrentStage() != 0 &&
                    FirebaseController::SeasonRewardedStatus;
  if (videoRetry) {
    GameAds* ads = GameAds::Instance.Get();
    if (!ads || !ads->GetReloadedRewarded()) return UserActionOnFinish::Exit;
    // Subscribed at the first retry that needs a video; later ones find it active.
    if (!videoClosed_.Active())
      videoClosed_ = GameAds::OnWatchVideoGiftCloseEvent.Subscribe([this] { OnVideoClosedWithoutReward(); });
  }
  return choice;
}

void RaceAutoplay::OnVideoClosedWithoutReward() {
  if (finished_ || phase_ != Phase::Result) return;
  // The retry did not happen (the video never played to its end): the player leaves instead.
  engine::Ref<RaceAutoplay> self(this);
  StartRoutine([](engine::Ref<RaceAutoplay> me) -> engine::Routine {
    co_await engine::Seconds(kResultScreen);
    RaceAutoplay* autoplay = me.Get();
    // Tested again after the wait: a race that started meanwhile has moved the phase on, and Exit
    // must not be pressed then.
    if (!autoplay || autoplay->finished_ || autoplay->phase_ != Phase::Result) co_return;
    autoplay->phase_ = Phase::WaitingForMenu;
    autoplay->phaseTime_ = 0.0f;
    autoplay->PressResultButton(UserActionOnFinish::Exit);
  }(self));
}

// A missing results panel counts as shown, so the routine in OnResult does not wait for ever on a
// panel that is not there.
bool RaceAutoplay::ResultButtonsShown() const {
  GameUI::UiManager* ui = GameUI::UiManager::Instance.Get();
  GameUI::LevelCompletedUi* results = ui ? ui->levelCompletedUi.Get() : nullptr;
  return !results || results->ButtonsShown();
}

void RaceAutoplay::PressResultButton(UserActionOnFinish pick) {
  GameUI::UiManager* ui = GameUI::UiManager::Instance.Get();
  GameUI::LevelCompletedUi* results = ui ? ui->levelCompletedUi.Get() : nullptr;
  if (!results) return;
  auto shown = [](engine::ui::Button* b) { return b && b->Owner().ActiveInHierarchy() ? b : nullptr; };
  engine::ui::Button* button = nullptr;
  switch (pick) {
    case UserActionOnFinish::NextLevel: button = shown(results->nextLevelButton); break;
    case UserActionOnFinish::CompleteSeason: button = shown(results->completeSeasonButton); break;
    case UserActionOnFinish::TryAgain:
      // The plain retry goes first; the video one is pressed only when that is not on offer.
      button = shown(results->tryAgainButton);
      if (!button) button = shown(results->tryAgainWithVideoButton);
      break;
    default: break;
  }
  // A choice the screen does not offer falls back to the way out, which it always offers.
  if (!button) {
    // Exit has no case of its own above and arrives here as well.
    button = shown(results->exitButton);
    phase_ = Phase::WaitingForMenu;
    phaseTime_ = 0.0f;
  }
  if (button) PressAt(button->Owner());
}

void RaceAutoplay::OnSeasonCompleted(int season) {
  if (finished_) return;
  ++completedSeasons_;
  GameManager* game = GameManager::Instance.Get();
  nlohmann::json completed = game ? nlohmann::json(game->CompletedLevelIds()) : nlohmann::json::array();
  Emit("autoplay_season", fmt::format("\"completedSeasons\":{},\"season\":{},\"completedLevelId\":{},"
                   "\"completedLevels\":{}",
                   completedSeasons_, season, levelIdOfSeason_, completed.dump()));
  if (completedSeasons_ >= options_.seasons) Finish(true, fmt::format("{} {} completed", completedSeasons_, completedSeasons_ == 1 ? "season" : "seasons"));
}

void RaceAutoplay::Finish(bool completed, const std::string& reason) {
  if (finished_) return;
  // Set first, so a second call, even one made from onFinished, returns at once.
  finished_ = true;
  phase_ = Phase::Done;
  // dump() quotes and escapes the reason, hence the bare {} for it in the format.
  Emit("autoplay_end", fmt::format("\"completed\":{},\"races\":{},\"seasons\":{},\"reason\":{}",
                   completed ? "true" : "false", races_, completedSeasons_, nlohmann::json(reason).dump()));
  if (options_.onFinished) options_.onFinished(completed, reason);
}

// `fields` holds ready JSON members without braces and must not be empty, as a comma comes before
// it: "panel":"Settings" at frame 120 and 2 s gives
// {"event":"screen_shown","frame":120,"time":2.000,"panel":"Settings"}.
void RaceAutoplay::Emit(std::string_view event, std::string fields) {
  if (!options_.trace) return;
  std::string line = fmt::format("{{\"event\":\"{}\",\"frame\":{},\"time\":{:.3f},{}}}", event,
                                 engine::Time::FrameCount(), engine::Time::GameTimeAsDouble(), fields);
  options_.trace(line);
}
