// The balancing simulator: how the AI power values play against the autoplay's player model.
//
//   balance --races N [--seed S] [--jobs J] [--csv FILE] [--png FILE]
//
// For every AI power value 10, 20, ... 90 and two skills of the player model ("casual": the
// autoplay as it plays, hesitating in 40 % of the races and mistiming 30 % of its swing jumps;
// "skilled": never hesitating, never mistiming), it plays N seeded races headless against two AI
// opponents, the power held at its value (the race's own change after each result is undone) and
// each race on the next level of the catalogue (in order, then random ones once all are played),
// and writes one CSV row per power and skill: win rate, mean finish gap, knock-downs per race and
// races with a same-frame finish. gnuplot draws the chart. docs/balance.md reads it.
//
// Each power and skill runs in a process of its own (`balance --one POWER SKILL N SEED`, one line
// per race), J at a time.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/game_scene.h"
#include "core/season_manager.h"
#include "drivers/autoplay.h"
#include "engine/app/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/platform.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time.h"
#include "levels/level_manager.h"
#include "levels/stage_script.h"
#include "race/actor_controller_base.h"
#include "race/game_play_manager.h"
#include "race/race_scene.h"

namespace {

struct Skill {
  const char* name;
  float hesitationChance, swingMistakeChance;
};
constexpr std::array<Skill, 2> kSkills{{{"casual", 0.4f, 0.3f}, {"skilled", 0.0f, 0.0f}}};
constexpr int kOpponents = 2;

// One race as the probe saw it.
struct RaceRow {
  bool win = false;
  bool gapKnown = false;
  double gap = 0;  // seconds from the first opponent's finish to the player's (positive: the player first)
  int knocks = 0;
  bool sameFrame = false;
};

// Watches each race of the game: the racers' finishes and knock-downs, the result; holds the AI
// power at its value.
class Probe : public engine::Component {
 public:
  Probe(int power, int races, std::vector<RaceRow>& rows) : power_(power), races_(races), rows_(rows) {}

  void Start() override {
    initialized_ = GameManager::OnGameInitialized.Subscribe([this] { GamePlayManager::SetAiPower(power_); });
    result_ = SeasonManager::Instance().OnGameFinishProcessed.Subscribe([this](LevelPtr, int rank) { OnResult(rank); });
  }

  void Update() override {
    GamePlayManager* race = GamePlayManager::Instance.Get();
    bool racing = race && race->isGameStarted && race->IsLevelInitialized();
    if (racing && !racing_) BeginRace(*race);
    racing_ = racing;
  }

  bool Done() const { return static_cast<int>(rows_.size()) >= races_; }

 private:
  void BeginRace(GamePlayManager& race) {
    subs_.clear();
    finishes_.clear();
    knocks_ = 0;
    for (const auto& ref : race.GetActiveActors()) {
      ActorControllerBase* racer = ref.Get();
      if (!racer) continue;
      bool player = racer->IsPlayer();
      subs_.push_back(racer->onStageCompleted.Subscribe([this, player](StageScript* stage) {
        if (stage && stage->finalStage) finishes_.push_back({player, engine::Time::FrameCount()});
      }));
      subs_.push_back(racer->onStageFailed.Subscribe([this](StageScript*) { ++knocks_; }));
    }
  }

  void OnResult(int rank) {
    RaceRow row;
    row.win = rank == 1;
    row.knocks = knocks_;
    const Finish* player = nullptr;
    const Finish* opponent = nullptr;
    for (const Finish& f : finishes_) {
      if (f.player && !player) player = &f;
      if (!f.player && !opponent) opponent = &f;
    }
    if (player && opponent) {
      row.gapKnown = true;
      row.gap = (static_cast<double>(opponent->frame) - static_cast<double>(player->frame)) / 60.0;
    }
    for (size_t i = 0; i < finishes_.size(); ++i)
      for (size_t j = i + 1; j < finishes_.size(); ++j) row.sameFrame = row.sameFrame || finishes_[i].frame == finishes_[j].frame;
    rows_.push_back(row);
    subs_.clear();
    // The race moved the power after its result; the next race plays at the same value again.
    GamePlayManager::SetAiPower(power_);
    // The next race plays the next level of the catalogue (a random one once all are played),
    // whatever this one's result: the season's progress would otherwise keep the player on a level
    // it keeps losing, and that one level would decide every later race.
    LevelManager* levels = LevelManager::Instance.Get();
    GameManager* game = GameManager::Instance.Get();
    if (levels && levels->CurrentLevel && game) {
      const std::vector<int32_t>& done = game->CompletedLevelIds();
      int id = levels->CurrentLevel->levelId;
      if (std::find(done.begin(), done.end(), id) == done.end()) game->AddLevelToCompletedLevels(id);
    }
  }

  struct Finish {
    bool player;
    uint64_t frame;
  };
  int power_, races_;
  std::vector<RaceRow>& rows_;
  bool racing_ = false;
  int knocks_ = 0;
  std::vector<Finish> finishes_;
  std::vector<engine::Subscription> subs_;
  engine::Subscription initialized_, result_;
};

// The child: N races at one power and skill; one line per race on stdout.
int RunOne(int power, const Skill& skill, int races, uint32_t seed) {
  engine::Log::SetFilter(engine::LogLevel::Error);
  engine::Random::InitState(seed);
  engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
  engine::Engine engine{engine::EngineConfig{}};
  engine::AddHeadlessSystems(engine);
  GameStartOptions options;
  // Races only: a bonus level is no race against the AI.
  options.tunes = {"BonusLevelOn=0"};
  AutoplayOptions autoplay;
  autoplay.seasons = 1000000;
  autoplay.maxRaces = 1000000;
  autoplay.hesitationChance = skill.hesitationChance;
  autoplay.swingMistakeChance = skill.swingMistakeChance;
  std::vector<RaceRow> rows;
  Probe* probe = nullptr;
  bool stopped = false;
  autoplay.onFinished = [&stopped](bool, const std::string& reason) {
    std::fprintf(stderr, "balance: the autoplay stopped: %s\n", reason.c_str());
    stopped = true;
  };
  LoadGameScene(engine.GetScene(), options, [&](engine::Scene& scene) {
    probe = &scene.CreateObject("BalanceProbe").AddComponent<Probe>(power, races, rows);
    scene.CreateObject("Autoplay").AddComponent<RaceAutoplay>(autoplay);
  });
  GamePlayManager::OpponentCount = kOpponents;
  while (!stopped && !(probe && probe->Done())) engine.RunFrame();
  for (const RaceRow& r : rows)
    std::printf("%d,%s,%d,%d,%.4f,%d,%d\n", power, skill.name, r.win ? 1 : 0, r.gapKnown ? 1 : 0, r.gap, r.knocks,
                r.sameFrame ? 1 : 0);
  return stopped ? 1 : 0;
}

struct Summary {
  int races = 0, wins = 0, gaps = 0, knocks = 0, sameFrame = 0;
  double gapSum = 0;
};

bool ParseInt(const char* text, int& out) {
  std::string_view s(text);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

int Usage() {
  std::fputs("usage: balance --races N [--seed S] [--jobs J] [--csv FILE] [--png FILE]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--one") {
    int power = 0, races = 0, seed = 0;
    auto skill = std::find_if(kSkills.begin(), kSkills.end(), [&](const Skill& s) { return s.name == std::string(argv[3]); });
    if (!ParseInt(argv[2], power) || skill == kSkills.end() || !ParseInt(argv[4], races) || !ParseInt(argv[5], seed))
      return Usage();
    return RunOne(power, *skill, races, static_cast<uint32_t>(seed));
  }
  int races = 100, seed = 1, jobs = 4;
  std::string csv = "balance.csv", png = "balance.png";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--races" && more && ParseInt(argv[i + 1], races) && races > 0) ++i;
    else if (a == "--seed" && more && ParseInt(argv[i + 1], seed)) ++i;
    else if (a == "--jobs" && more && ParseInt(argv[i + 1], jobs) && jobs > 0) ++i;
    else if (a == "--csv" && more) csv = argv[++i];
    else if (a == "--png" && more) png = argv[++i];
    else return Usage();
  }

  struct Job {
    int power;
    const Skill* skill;
    FILE* pipe = nullptr;
  };
  std::vector<Job> pending;
  for (int power = 10; power <= 90; power += 10)
    for (const Skill& skill : kSkills) pending.push_back({power, &skill});
  std::map<std::pair<int, std::string>, Summary> table;
  bool failed = false;
  size_t next = 0;
  // J children at a time; each one's lines are read when it is the oldest running.
  std::vector<Job> running;
  auto launch = [&](Job job) {
    std::string command = fmt::format("\"{}\" --one {} {} {} {}", argv[0], job.power, job.skill->name, races,
                                      seed * 1000 + job.power + (job.skill == &kSkills[1] ? 1 : 0));
    job.pipe = popen(command.c_str(), "r");
    running.push_back(job);
  };
  while (next < pending.size() || !running.empty()) {
    while (next < pending.size() && static_cast<int>(running.size()) < jobs) launch(pending[next++]);
    Job job = running.front();
    running.erase(running.begin());
    char line[256];
    Summary& s = table[{job.power, job.skill->name}];
    while (job.pipe && std::fgets(line, sizeof line, job.pipe)) {
      int power, win, known, knocks, same;
      char name[32];
      double gap;
      if (std::sscanf(line, "%d,%31[^,],%d,%d,%lf,%d,%d", &power, name, &win, &known, &gap, &knocks, &same) != 7) continue;
      ++s.races;
      s.wins += win;
      s.gaps += known;
      s.gapSum += known ? gap : 0;
      s.knocks += knocks;
      s.sameFrame += same;
    }
    if (!job.pipe || pclose(job.pipe) != 0) failed = true;
    std::fprintf(stderr, "balance: power %d, %s: %d races\n", job.power, job.skill->name, s.races);
  }

  std::ofstream out(csv);
  out << "ai_power,skill,races,win_rate,mean_finish_gap_s,gap_races,knockdowns_per_race,same_frame_finishes\n";
  for (const auto& [key, s] : table)
    out << fmt::format("{},{},{},{:.4f},{:.3f},{},{:.3f},{}\n", key.first, key.second, s.races,
                       s.races ? static_cast<double>(s.wins) / s.races : 0.0, s.gaps ? s.gapSum / s.gaps : 0.0,
                       s.gaps, s.races ? static_cast<double>(s.knocks) / s.races : 0.0, s.sameFrame);
  out.close();
  std::printf("balance: wrote %s\n", csv.c_str());

  // The chart: win rate and mean finish gap per power, one line per skill (each skill's rows
  // picked out of the table by grep, so that each line joins its own points).
  std::string script = fmt::format(
      "set terminal pngcairo size 1200,700 font 'DejaVu Sans,12'\n"
      "set output '{png}'\n"
      "set datafile separator ','\n"
      "set multiplot layout 1,2 title 'AI power against the autoplay player ({races} races per point, 2 opponents)'\n"
      "set xlabel 'AI power'\nset xrange [5:95]\nset grid\nset key top right\n"
      "set ylabel 'player win rate'\nset yrange [0:1]\n"
      "plot '< grep ,casual, \"{csv}\"' using 1:4 with linespoints lw 2 pt 7 title 'casual player', \\\n"
      "     '< grep ,skilled, \"{csv}\"' using 1:4 with linespoints lw 2 pt 5 title 'skilled player'\n"
      "set ylabel 'mean finish gap, s (player ahead > 0)'\nset autoscale y\n"
      "plot '< grep ,casual, \"{csv}\"' using 1:5 with linespoints lw 2 pt 7 title 'casual player', \\\n"
      "     '< grep ,skilled, \"{csv}\"' using 1:5 with linespoints lw 2 pt 5 title 'skilled player', \\\n"
      "     0 with lines lc 'gray' notitle\n"
      "unset multiplot\n",
      fmt::arg("png", png), fmt::arg("csv", csv), fmt::arg("races", races));
  std::string scriptPath = csv + ".gp";
  std::ofstream(scriptPath) << script;
  int plotted = std::system(fmt::format("gnuplot \"{}\"", scriptPath).c_str());
  if (plotted != 0) {
    std::fprintf(stderr, "balance: gnuplot could not draw %s (is the gnuplot package installed?)\n", png.c_str());
    return 1;
  }
  std::printf("balance: wrote %s\n", png.c_str());
  return failed ? 1 : 0;
}
