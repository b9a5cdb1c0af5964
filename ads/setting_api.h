#pragma once
// The records of the publisher's settings service. The service answers with a bare JSON array of
// Config objects; the game wraps it as {"config": <body>} and reads a SettingAPI.

#include <string>
#include <string_view>
#include <vector>

#include "engine/json/result.h"

namespace DataScripts {

/// One downloaded setting: stored as key_name + "_String" and key_name + "_Int".
struct Config {
  int id = 0;
  int int_value = 0;
  std::string key_name;
  std::string string_value;
};

struct SettingAPI {
  std::vector<Config> config;
};

/// Declared for a promotion list the game never requests.
struct ReferencesPromote {
  int id = 0;
  std::string bundle_id;
  std::string image;
  int type = 0;
  int reward = 0;
  int status = 0;
};
struct SettingPromote {
  std::vector<ReferencesPromote> config;
};

/// The entries read from one answer, and a warning for each entry left out.
struct ParsedSettings {
  SettingAPI api;
  std::vector<std::string> skipped;
};

/// Reads the service's body (the bare array). A body that is not JSON or not an array fails as a
/// whole. An entry that is not an object, lacks a usable `key_name` (a non-empty name of at most
/// kMaxKeyNameLength characters) or has a field of the wrong type is left out with a warning
/// naming the entry and the field; absent or null values read as 0 and "". At most
/// kMaxEntries entries are read.
engine::Result<ParsedSettings> ParseSettingBody(std::string_view body, std::string_view source);

inline constexpr size_t kMaxKeyNameLength = 64;
inline constexpr size_t kMaxEntries = 256;

}  // namespace DataScripts
