/*
 * Converts LevelData to and from JSON text and files. Load and Parse differ only in where the text
 * comes from; both end in Read, which fills a fresh LevelData and returns it only if the reader
 * met no fault. Save writes what ToJson produces, and both directions walk the same list names
 * through ListOf, so names and members stay paired.
 */
#include "levels/level_data_file.h"

#include <fstream>

#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"

namespace {

// The order must match the cases of ListOf; a mismatch would read and write lists under each
// other's names.
constexpr const char* kListNames[] = {"generatedLevelsWith2Stages", "generatedLevelsWith3Stages",
                                      "generatedLevelsWith2and3Stages"};

// A template so that one mapping serves both the mutable data in Read and the const data in
// ToJson.
template <typename Data>
auto& ListOf(Data& data, int index) {
  switch (index) {
    case 0: return data.generatedLevelsWith2Stages;
    case 1: return data.generatedLevelsWith3Stages;
    default: return data.generatedLevelsWith2and3Stages;
  }
}

// These spellings must equal those ReadList accepts, or a saved file could not be loaded again.
const char* LevelTypeName(LevelType type) {
  switch (type) {
    case LevelType::BonusLevel: return "BonusLevel";
    case LevelType::TestLevel: return "TestLevel";
    default: return "NormalLevel";
  }
}

void ReadList(engine::json::RecordReader& reader, const char* name, LevelPtrList& out) {
  reader.Array(name, [&out](engine::json::RecordReader& record, size_t) {
    auto level = std::make_shared<Level>();
    record.Required("levelId", level->levelId);
    record.List("obstacleIds", level->obstacleIds);
    // An absent levelType is accepted and leaves the default of Level in place, whereas levelId
    // must be present.
    record.Enum("levelType", level->levelType,
                {{"NormalLevel", LevelType::NormalLevel}, {"BonusLevel", LevelType::BonusLevel},
                 {"TestLevel", LevelType::TestLevel}},
                engine::json::Presence::Optional);
    out.push_back(std::move(level));
  });
}

}  // namespace

LevelDataLoadResult LevelDataFile::Load(const std::string& path) {
  engine::Result<engine::json::Value> document = engine::json::ReadFile(path);
  if (!document) return {nullptr, document.Error()};
  return Read(*document, path);
}

LevelDataLoadResult LevelDataFile::Parse(std::string_view text, std::string_view source) {
  engine::Result<engine::json::Value> document = engine::json::Parse(text, source);
  if (!document) return {nullptr, document.Error()};
  return Read(*document, std::string(source));
}

LevelDataLoadResult LevelDataFile::Read(const engine::json::Value& document, const std::string& source) {
  auto data = std::make_shared<LevelData>();
  engine::json::RecordReader reader(document, source);
  // All three lists are read before the check, so one attempt can report faults from each of them.
  for (int i = 0; i < 3; ++i) ReadList(reader, kListNames[i], ListOf(*data, i));
  // The asset is taken whole or not at all: a half-read list would shift every later level id.
  if (!reader.Ok()) return {nullptr, reader.ErrorText()};
  return {data, {}};
}

std::string LevelDataFile::ToJson(const LevelData& data) {
  // One level per line keeps a regenerated asset readable in a diff.
  std::string out = "{\n";
  for (int i = 0; i < 3; ++i) {
    out += "  \"" + std::string(kListNames[i]) + "\": [\n";
    const LevelPtrList& list = ListOf(data, i);
    for (size_t k = 0; k < list.size(); ++k) {
      engine::json::Value level = {{"levelId", list[k]->levelId},
                    {"obstacleIds", list[k]->obstacleIds},
                    {"levelType", LevelTypeName(list[k]->levelType)}};
      // JSON allows no comma after the last element, hence the different ending for the final
      // level and, below, the final list.
      out += "    " + level.dump() + (k + 1 < list.size() ? ",\n" : "\n");
    }
    out += i < 2 ? "  ],\n" : "  ]\n";
  }
  out += "}\n";
  return out;
}

bool LevelDataFile::Save(const std::string& path, const LevelData& data, std::string* error) {
  // Binary mode keeps line ends as plain "\n" on every platform, so the same data gives the same
  // bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << ToJson(data);
  if (!out) {
    if (error) *error = path + ": cannot be written";
    return false;
  }
  return true;
}
