#pragma once
// The race's feed to the leader bar of the race HUD: the mode and colours set at each search and
// the three progress ratios of every frame. The feed is kept here, where the HUD's leader bar (and
// tests) read it; the counters tell a reader what changed since it last looked.

#include <array>
#include <cstdint>

#include "engine/core/math.h"

struct LeaderBar {
  /// Three sliders when more than two racers take part, else two.
  bool threePlayerMode = false;
  std::array<engine::Color, 3> colors{engine::Color::White(), engine::Color::White(), engine::Color::White()};
  /// Completed-path ratios of active racers 0, 1 and 2 (0 for a racer who is not there).
  std::array<float, 3> progress{0.0f, 0.0f, 0.0f};
  uint32_t setUps = 0, updates = 0;

  void SetUp(bool threePlayers, engine::Color player, engine::Color second, engine::Color third) {
    threePlayerMode = threePlayers;
    colors = {player, second, third};
    ++setUps;
  }
  void UpdatePlayersProgres(float player, float second, float third) {
    progress = {player, second, third};
    ++updates;
  }
};
