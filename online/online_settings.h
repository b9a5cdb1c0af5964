#pragma once
// Where the game-backend service is and how to speak to it: read from a settings file that
// whoever runs the game provides ("online.json" beside the store by default). Nothing here is
// built into the program, and the server key is never written to the log.
//
//   {
//     "address": "https://backend.example.org:7350",
//     "serverKey": "…",
//     "titleId": "RACE1",
//     "leaderboardId": "seasons",
//     "connectTimeout": 5,
//     "requestTimeout": 10
//   }

#include <string>

#include "engine/json/result.h"

struct OnlineSettings {
  /// Base address, scheme and authority with no trailing "/". https, or http to this machine only.
  std::string address;
  /// The server key the backend expects in the basic authorization of a login.
  std::string serverKey;
  /// The game's title identifier on the backend: 5 letters or digits.
  std::string titleId;
  /// The leaderboard the leaderboard component reports to; empty = none.
  std::string leaderboardId;
  /// Seconds to wait for a connection, and for a whole exchange.
  float connectTimeout = 5.0f;
  float requestTimeout = 10.0f;

  /// An address and a key are set: the game may log in.
  bool Configured() const { return !address.empty() && !serverKey.empty(); }
};

/// "online.json" beside `storePath`, or empty for an in-memory store.
std::string DefaultOnlineSettingsPath(const std::string& storePath);

/// Reads and validates the settings file. An absent file is not an error: it yields settings that
/// are not Configured (the game plays offline). A broken file is a Failure naming the file and
/// each bad field; the caller warns and plays offline.
engine::Result<OnlineSettings> LoadOnlineSettings(const std::string& path);

/// Checks settings given in code (tests, tools) as the loader checks a file; "" when sound.
std::string ValidateOnlineSettings(const OnlineSettings& settings);
