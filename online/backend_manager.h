#pragma once
// The game-backend statistics, as far as the season flow uses them.
// Awaiting the online services: until they exist there is no login, so reports are dropped, as
// they are when offline.

#include <string_view>

class BackendManager {
 public:
  /// The live instance; null until the online services create one.
  static inline BackendManager* instance = nullptr;

  /// Sends one statistic update, if logged in.
  void SavePlayerData(std::string_view /*statisticName*/, int /*value*/) {}
};
