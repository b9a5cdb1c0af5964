/*
 * Computes race rules from plain numbers with no state between calls; power and gold sums are
 * widened to long long and clamped before they are narrowed.
 */
#include "race/race_rules.h"

#include <climits>

namespace race_rules {

// Of three racers, ranks 1 and 2 pass and rank 3 does not; rank 0 fails even for a racer alone.
bool FinishIsCelebrated(int rank, int activeCount) { return rank > 0 && (activeCount <= 1 || rank < activeCount); }

namespace {
int ToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }
}  // namespace

std::optional<std::vector<float>> LaneOffsets(int activeCount) {
  switch (activeCount) {
    case 1:
      return std::vector<float>{0.0f};
    case 2:
      return std::vector<float>{1.0f, -1.0f};
    case 3:
      return std::vector<float>{0.0f, -1.0f, 1.0f};
    default:
      return std::nullopt;
  }
}

int AiPowerAfterRace(int power, int rank, int succeeded, int failed) {
  return ToInt(rank == 1 ? static_cast<long long>(power) + succeeded : static_cast<long long>(power) - failed);
}

int AddGold(int gold, long long earned) {
  // Both terms stay far inside long long: gold is an int and earned comes from int products.
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(gold) + earned, 0, INT_MAX));
}

// The result is not clamped: power 75 with rates 0.4 and 0.05 gives 0.25 * 0.4 + 0.05 = 0.15.
float MistakeRate(int power, float defaultRate, float minRate) {
  return (1.0f - static_cast<float>(power) / 100.0f) * defaultRate + minRate;
}

float FormerMistakeRate(int power) { return 1.0f - static_cast<float>(power) / 100.0f; }

int RandomizePercentage(int season) {
  if (season <= 2) return 0;
  if (season == 3) return 10;
  if (season == 4) return 15;
  if (season == 5) return 20;
  return 25;
}

}  // namespace race_rules
