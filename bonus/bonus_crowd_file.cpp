/*
 * Builds the bonus crowd from JSON and checks that it can be played. LoadBonusCrowd reads the file
 * and passes its text to ParseBonusCrowd, so both entry points apply the same checks.
 * LoadBonusCrowdOrDefault turns any failure into a warning and the built-in crowd.
 */
#include "bonus/bonus_crowd_file.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"

using engine::json::RecordReader;

namespace {

// Two slots closer than this would put two racers into one another.
constexpr float kMinSlotSpacing = 0.5f;

void CheckSlots(RecordReader& r, const BonusCrowdDefinition& crowd) {
  // Compares each pair once and reports the later racer of the two.
  for (size_t i = 0; i < crowd.racers.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      // Height is ignored: slots at (0, 0, 0) and (0.3, 5, 0.3) are about 0.42 apart and are
      // refused.
      engine::Vec3 d = crowd.racers[i].slot - crowd.racers[j].slot;
      if (std::sqrt(d.x * d.x + d.z * d.z) < kMinSlotSpacing)
        r.Fail(fmt::format("racers[{}].slot", i), fmt::format("lies within {} of the slot of racers[{}]", kMinSlotSpacing, j));
    }
}

}  // namespace

engine::Result<BonusCrowdDefinition> ParseBonusCrowd(std::string_view json, std::string_view source) {
  auto document = engine::json::Parse(json, source);
  if (!document) return document.AsFailure();
  RecordReader r(*document, std::string(source));
  BonusCrowdDefinition crowd;
  r.Optional("characterId", crowd.characterId);
  r.Array("racers", [&](RecordReader& racer, size_t index) {
    BonusCrowdRacer def;
    // Set before the optional read, so an unnamed first racer is called "Crowd 1".
    def.name = fmt::format("Crowd {}", index + 1);
    racer.Optional("name", def.name);
    racer.Optional("color", def.color);
    racer.Required("slot", def.slot);
    crowd.racers.push_back(std::move(def));
  });
  // Checked only while no error stands, so a racer that failed to read does not also bring a
  // misleading complaint about the count.
  if (r.Ok() && crowd.racers.size() < kMinCrowd)
    r.Fail("racers", fmt::format("needs at least {} racers", kMinCrowd));
  if (r.Ok()) CheckSlots(r, crowd);
  return r.Finish(std::move(crowd));
}

engine::Result<BonusCrowdDefinition> LoadBonusCrowd(const std::string& path) {
  auto document = engine::json::ReadFile(path);
  if (!document) return document.AsFailure();
  return ParseBonusCrowd(document->dump(), path);
}

BonusCrowdDefinition LoadBonusCrowdOrDefault(const std::string& path) {
  auto loaded = LoadBonusCrowd(path);
  if (loaded) return std::move(loaded).Value();
  engine::Log::Warning("{}; the bonus level uses the built-in crowd of ten", loaded.Error());
  return DefaultBonusCrowd();
}

BonusCrowdDefinition DefaultBonusCrowd() {
  BonusCrowdDefinition crowd;
  for (int i = 0; i < 10; ++i) {
    BonusCrowdRacer racer;
    racer.name = fmt::format("Crowd {}", i + 1);
    // Five columns 1.2 apart, from -2.4 to 2.4, in two rows: i = 7 is column 2 of the back row, at
    // x = 0 and z = -0.6. The spacing stays above kMinSlotSpacing, which is not checked here.
    racer.slot = {-2.4f + 1.2f * static_cast<float>(i % 5), 0.0f, i < 5 ? 0.6f : -0.6f};
    crowd.racers.push_back(std::move(racer));
  }
  return crowd;
}
