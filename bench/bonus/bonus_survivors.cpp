// Plays bonus levels one after another with the autoplay leading the authored crowd and prints
// how many racers survived each, and the distribution:
//   bonus_survivors [LEVELS [SEED]]      (default 100 levels, seed 1)
// A level that does not end within 600 s of game time stops the run with status 1.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bonus_game.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "race/race_events.h"

int main(int argc, char** argv) {
  const int levels = argc > 1 ? std::atoi(argv[1]) : 100;
  const uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1u;
  engine::Log::SetFilter(engine::LogLevel::Error);
  std::vector<int> survivors;
  int racers = 0;
  engine::Subscription results = RaceEvents::OnBonusResult.Subscribe([&](const BonusResult& r) { survivors.push_back(r.survivors); });
  engine::Subscription sections = RaceEvents::OnBonusSection.Subscribe([&](const BonusSection& s) { racers = s.racers; });
  benchsupport::BonusGame game(0, seed);
  // Frames of game time one level may take before the run gives up on it.
  const long long kLevelFrames = 600 * 60;
  long long framesInLevel = 0;
  size_t seen = 0;
  while (static_cast<int>(survivors.size()) < levels) {
    game.Frame();
    if (survivors.size() != seen) {
      seen = survivors.size();
      std::printf("level %zu: %d of %d survived\n", seen, survivors.back(), racers);
      framesInLevel = 0;
    } else if (++framesInLevel > kLevelFrames) {
      std::printf("bonus_survivors: level %zu did not end within 600 s\n", seen + 1);
      return 1;
    }
  }
  std::map<int, int> histogram;
  double sum = 0.0;
  for (int s : survivors) {
    ++histogram[s];
    sum += s;
  }
  std::printf("survivors over %d bonus levels (crowd of %d, seed %u): mean %.2f\n", levels, racers, seed,
              sum / static_cast<double>(levels));
  for (int s = 0; s <= racers; ++s) std::printf("  %2d: %3d %s\n", s, histogram[s], std::string(static_cast<size_t>(histogram[s]), '#').c_str());
  return 0;
}
