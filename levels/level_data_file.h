#pragma once
// The level-generation asset on disk (content/levels/*.json):
//   {"generatedLevelsWith2Stages": [{"levelId": 0, "obstacleIds": [3, 7], "levelType": "NormalLevel"}, ...],
//    "generatedLevelsWith3Stages": [...], "generatedLevelsWith2and3Stages": [...]}
// The reader accepts a file only as a whole: any fault gives an error naming the file and the
// field, and no data.

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "levels/level_data.h"

struct LevelDataLoadResult {
  std::shared_ptr<LevelData> data;  // null on error
  std::string error;                // names the file and the field, one line per fault
};

class LevelDataFile {
 public:
  static LevelDataLoadResult Load(const std::string& path);
  /// Reads text already in memory; `source` names it in the error.
  static LevelDataLoadResult Parse(std::string_view json, std::string_view source);
  static std::string ToJson(const LevelData& data);
  /// Writes the asset; false with `error` set when the file cannot be written.
  static bool Save(const std::string& path, const LevelData& data, std::string* error);

 private:
  static LevelDataLoadResult Read(const nlohmann::json& document, const std::string& source);
};
