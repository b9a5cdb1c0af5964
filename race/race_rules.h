#pragma once
// The race's bookkeeping rules, kept apart from the scene so that each can be checked on plain
// values: who ranks where, who goes on to the next race of a season, the lanes, the AI's mistake
// rates and the share of special looks by season. The race manager and the AI apply them.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace race_rules {

/// Appends the racers of `active` that are not in `finished`, longest completed path first;
/// equal lengths keep their order in `active`.
template <typename T, typename Length>
void AppendUnfinishedByLength(const std::vector<T>& active, std::vector<T>& finished, Length completedLength) {
  std::vector<T> rest;
  for (const T& racer : active)
    if (std::find(finished.begin(), finished.end(), racer) == finished.end()) rest.push_back(racer);
  std::stable_sort(rest.begin(), rest.end(),
                   [&](const T& a, const T& b) { return completedLength(a) > completedLength(b); });
  finished.insert(finished.end(), rest.begin(), rest.end());
}

/// Crossing times are told apart in steps of this many seconds; crossings within one step are a
/// dead heat.
inline constexpr float kDeadHeatSeconds = 1e-4f;

/// Orders the racers that crossed the line in one frame by when they crossed: the one with more
/// of the frame left after the line (`secondsPastLine`) first. A dead heat goes to the racer that
/// comes first in `field` (the race's racers, the player first), so the order in which the frame
/// moved them never decides a place.
template <typename T, typename SecondsPastLine>
void SortByCrossing(std::vector<T>& crossed, const std::vector<T>& field, SecondsPastLine secondsPastLine) {
  auto fieldIndex = [&](const T& racer) { return std::find(field.begin(), field.end(), racer) - field.begin(); };
  // Whole steps keep the order transitive: racers in one step are equal.
  auto window = [&](const T& racer) {
    return static_cast<long long>(std::floor(secondsPastLine(racer) / kDeadHeatSeconds));
  };
  std::sort(crossed.begin(), crossed.end(), [&](const T& a, const T& b) {
    long long wa = window(a), wb = window(b);
    return wa != wb ? wa > wb : fieldIndex(a) < fieldIndex(b);
  });
}

/// Rank (from 1) of `racer` in `finished`; 0 when it is not there.
template <typename T>
int RankOf(const std::vector<T>& finished, const T& racer) {
  auto it = std::find(finished.begin(), finished.end(), racer);
  return it == finished.end() ? 0 : static_cast<int>(it - finished.begin()) + 1;
}

/// The finishers who go on with the player: all but the last finisher and the player, in
/// finishing order; nobody when the player is last.
template <typename T, typename IsPlayer>
std::vector<T> OpponentsForNextTour(const std::vector<T>& finished, int playerRank, IsPlayer isPlayer) {
  std::vector<T> next;
  if (playerRank == static_cast<int>(finished.size())) return next;
  for (size_t i = 0; i + 1 < finished.size(); ++i)
    if (!isPlayer(finished[i])) next.push_back(finished[i]);
  return next;
}

/// Whether a finish at `rank` (from 1; 0 = not among the finishers) of `activeCount` racers is
/// celebrated (fanfare, buzz, confetti): not for the one who ends last of a field, who is
/// eliminated; always for a racer alone, whom nobody beat.
bool FinishIsCelebrated(int rank, int activeCount);

/// Sideways offsets of the active racers (the player first), or none when the count has no
/// lane plan and the offsets stay as they are.
std::optional<std::vector<float>> LaneOffsets(int activeCount);

/// The stored AI power after a race: up by `succeeded` on a win, else down by `failed`; tuned
/// points of any size end at the int range's edge instead of wrapping.
int AiPowerAfterRace(int power, int rank, int succeeded, int failed);
/// `gold` + `earned`, held to [0, INT_MAX]: a long career never wraps to debt.
int AddGold(int gold, long long earned);

/// Chance of a mistake at a decision point for AI power `power`.
float MistakeRate(int power, float defaultRate, float minRate);
/// Tolerance of the former decision system for AI power `power`.
float FormerMistakeRate(int power);

/// Percentage of special looks (shirts, models) by season.
int RandomizePercentage(int season);

}  // namespace race_rules
