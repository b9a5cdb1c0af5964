#include "levels/level_data_file.h"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using nlohmann::json;

constexpr const char* kListNames[] = {"generatedLevelsWith2Stages", "generatedLevelsWith3Stages",
                                      "generatedLevelsWith2and3Stages"};

template <typename Data>
auto& ListOf(Data& data, int index) {
  switch (index) {
    case 0: return data.generatedLevelsWith2Stages;
    case 1: return data.generatedLevelsWith3Stages;
    default: return data.generatedLevelsWith2and3Stages;
  }
}

const char* LevelTypeName(LevelType type) {
  switch (type) {
    case LevelType::BonusLevel: return "BonusLevel";
    case LevelType::TestLevel: return "TestLevel";
    default: return "NormalLevel";
  }
}

bool IsInt32(const json& j) {
  if (!j.is_number_integer()) return false;
  if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  int64_t v = j.get<int64_t>();
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

/// Reads one level record; an error text names the field below `where`.
std::string ReadLevel(const json& j, const std::string& where, Level& level) {
  if (!j.is_object()) return where + ": expected an object";
  auto id = j.find("levelId");
  if (id == j.end() || !IsInt32(*id)) return where + ".levelId: expected a whole number";
  level.levelId = id->get<int32_t>();
  auto stages = j.find("obstacleIds");
  if (stages == j.end() || !stages->is_array()) return where + ".obstacleIds: expected a list of stage ids";
  for (size_t k = 0; k < stages->size(); ++k) {
    if (!IsInt32((*stages)[k])) return where + ".obstacleIds[" + std::to_string(k) + "]: expected a whole number";
    level.obstacleIds.push_back((*stages)[k].get<int32_t>());
  }
  auto type = j.find("levelType");
  if (type != j.end()) {
    std::string name = type->is_string() ? type->get<std::string>() : "";
    if (name == "NormalLevel") level.levelType = LevelType::NormalLevel;
    else if (name == "BonusLevel") level.levelType = LevelType::BonusLevel;
    else if (name == "TestLevel") level.levelType = LevelType::TestLevel;
    else return where + ".levelType: expected \"NormalLevel\", \"BonusLevel\" or \"TestLevel\"";
  }
  return {};
}

LevelDataLoadResult Fail(std::string_view source, const std::string& what) {
  return {nullptr, std::string(source) + ": " + what};
}

}  // namespace

LevelDataLoadResult LevelDataFile::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(path, "cannot be read (missing or not accessible)");
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path);
}

LevelDataLoadResult LevelDataFile::Parse(std::string_view text, std::string_view source) {
  json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) return Fail(source, "not valid JSON");
  if (!root.is_object()) return Fail(source, "expected an object holding the three level lists");
  auto data = std::make_shared<LevelData>();
  for (int i = 0; i < 3; ++i) {
    auto list = root.find(kListNames[i]);
    if (list == root.end()) return Fail(source, std::string(kListNames[i]) + ": missing");
    if (!list->is_array()) return Fail(source, std::string(kListNames[i]) + ": expected a list of levels");
    for (size_t k = 0; k < list->size(); ++k) {
      auto level = std::make_shared<Level>();
      std::string error = ReadLevel((*list)[k], std::string(kListNames[i]) + "[" + std::to_string(k) + "]", *level);
      if (!error.empty()) return Fail(source, error);
      ListOf(*data, i).push_back(std::move(level));
    }
  }
  return {data, {}};
}

std::string LevelDataFile::ToJson(const LevelData& data) {
  // One level per line keeps a regenerated asset readable in a diff.
  std::string out = "{\n";
  for (int i = 0; i < 3; ++i) {
    out += "  \"" + std::string(kListNames[i]) + "\": [\n";
    const LevelPtrList& list = ListOf(data, i);
    for (size_t k = 0; k < list.size(); ++k) {
      json level = {{"levelId", list[k]->levelId},
                    {"obstacleIds", list[k]->obstacleIds},
                    {"levelType", LevelTypeName(list[k]->levelType)}};
      out += "    " + level.dump() + (k + 1 < list.size() ? ",\n" : "\n");
    }
    out += i < 2 ? "  ],\n" : "  ]\n";
  }
  out += "}\n";
  return out;
}

bool LevelDataFile::Save(const std::string& path, const LevelData& data, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << ToJson(data);
  if (!out) {
    if (error) *error = path + ": cannot be written";
    return false;
  }
  return true;
}
