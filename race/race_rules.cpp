#include "race/race_rules.h"

namespace race_rules {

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
  return rank == 1 ? power + succeeded : power - failed;
}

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
