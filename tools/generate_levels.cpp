// Draws the three lists of generated levels from a stage-template list and writes them as the
// level-generation asset that start-up loads.
//
//   generate_levels --templates content/levels/stage_templates.json
//                   --out content/levels/level_data.json [--seed 1]
//
// The template list is {"stages": [{"stageId": 3, "stageDirection": "Right"}, ...]}. A list from
// which no level can be drawn (empty, or turning one way only with no straight stage) stops the
// tool with an error instead of drawing forever; nothing is written then.

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"
#include "levels/level_data.h"
#include "levels/level_data_file.h"

namespace {

constexpr const char* kUsage =
    "usage: generate_levels --templates FILE --out FILE [--seed N]\n"
    "  --templates FILE  stage-template list: {\"stages\": [{\"stageId\": 1, \"stageDirection\": \"Straight\"}, ...]}\n"
    "  --out FILE        level-generation asset to write\n"
    "  --seed N          seed of the random draws (default 1; the same seed writes the same file)\n";

engine::Result<std::vector<StageTemplateInfo>> LoadTemplates(const std::string& path) {
  engine::Result<engine::json::Value> document = engine::json::ReadFile(path);
  if (!document) return document.AsFailure();
  std::vector<StageTemplateInfo> stages;
  engine::json::RecordReader reader(*document, path);
  reader.Array("stages", [&stages](engine::json::RecordReader& record, size_t) {
    StageTemplateInfo info;
    record.Required("stageId", info.stageId);
    record.Enum("stageDirection", info.stageDirection,
                {{"Straight", StageDirection::Straight}, {"Right", StageDirection::Right}, {"Left", StageDirection::Left}});
    stages.push_back(info);
  });
  return reader.Finish(std::move(stages));
}

}  // namespace

int main(int argc, char** argv) {
  std::string templatesPath, outPath;
  uint32_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--templates" && hasValue) {
      templatesPath = argv[++i];
    } else if (arg == "--out" && hasValue) {
      outPath = argv[++i];
    } else if (arg == "--seed" && hasValue) {
      std::string text = argv[++i];
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
      if (ec != std::errc() || end != text.data() + text.size()) {
        std::fprintf(stderr, "generate_levels: --seed expects a whole number in [0, 4294967295], got \"%s\"\n", text.c_str());
        return 2;
      }
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "generate_levels: unexpected argument \"%s\"\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  if (templatesPath.empty() || outPath.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  engine::Result<std::vector<StageTemplateInfo>> stages = LoadTemplates(templatesPath);
  if (!stages) {
    std::fprintf(stderr, "generate_levels: %s\n", stages.Error().c_str());
    return 1;
  }
  engine::Log::SetFilter(engine::LogLevel::Warning);  // the per-level progress lines are diagnostics
  engine::Random::InitState(seed);
  LevelData data;
  if (std::optional<std::string> problem = data.GenerateLevelData(*stages)) {
    std::fprintf(stderr, "generate_levels: %s: %s\n", templatesPath.c_str(), problem->c_str());
    return 1;
  }
  std::string error;
  if (!LevelDataFile::Save(outPath, data, &error)) {
    std::fprintf(stderr, "generate_levels: %s\n", error.c_str());
    return 1;
  }
  std::printf("generate_levels: wrote %zu + %zu + %zu levels from %zu stage templates to %s\n",
              data.generatedLevelsWith2Stages.size(), data.generatedLevelsWith3Stages.size(),
              data.generatedLevelsWith2and3Stages.size(), stages->size(), outPath.c_str());
  return 0;
}
