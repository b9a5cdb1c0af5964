/*
 * Converts recordings between JSON text and RampData. LoadFile and Parse differ only in where the
 * document comes from and share Read, while ToJson writes by hand the layout that Read expects. A
 * change to the format therefore has to be made in both directions.
 */
#include "levels/ramp_data.h"

#include <fmt/format.h>

#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"

namespace {
engine::Result<RampData> Read(const engine::json::Value& document, const std::string& file) {
  RampData data;
  engine::json::RecordReader r(document, file);
  r.Array("movePoints", [&](engine::json::RecordReader& p, size_t) {
    engine::Vec3 point;
    std::string state;
    p.Required("point", point);
    if (!p.Required("state", state)) return;
    auto parsed = ParsePointState(state);
    if (!parsed) {
      // An unknown state is reported against its field, and its point is not added.
      p.Fail("state", "unknown point state \"" + state + "\"");
      return;
    }
    data.movePoints.emplace_back(point, *parsed);
  });
  return r.Finish(std::move(data));
}
}  // namespace

engine::Result<RampData> RampData::LoadFile(const std::string& path) {
  auto document = engine::json::ReadFile(path);
  if (!document) return document.AsFailure();
  return Read(*document, path);
}

engine::Result<RampData> RampData::Parse(const std::string& text, const std::string& file) {
  auto document = engine::json::Parse(text, file);
  if (!document) return document.AsFailure();
  return Read(*document, file);
}

std::string RampData::ToJson() const {
  // One point a line keeps recordings readable in a diff.
  std::string out = "{\n  \"movePoints\": [\n";
  for (size_t i = 0; i < movePoints.size(); ++i) {
    const PointData& p = movePoints[i];
    // Doubled braces are fmt's escape for literal ones. Coordinates are rounded to five decimals,
    // so 1.234567 is stored as 1.23457. The last point gets no comma, as JSON forbids a trailing
    // one.
    out += fmt::format("    {{\"point\": [{:.5f}, {:.5f}, {:.5f}], \"state\": \"{}\"}}{}\n", p.point.x, p.point.y,
                       p.point.z, PointStateName(p.state), i + 1 < movePoints.size() ? "," : "");
  }
  out += "  ]\n}\n";
  return out;
}
