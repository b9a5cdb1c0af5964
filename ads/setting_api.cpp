/*
 * Turns the settings service's answer into records, keeping the good entries when others are bad.
 * ParseSettingBody checks the body as a whole, then passes the elements up to the cap to
 * ReadEntry, whose reason for a refusal becomes a line in the skipped list.
 */
#include "ads/setting_api.h"

#include <fmt/format.h>

#include "engine/json/json_file.h"

namespace DataScripts {

namespace {

/// Reads one entry into `out`; false (with the reason in `why`) when it must be left out.
bool ReadEntry(const engine::json::Value& entry, Config& out, std::string& why) {
  if (!entry.is_object()) {
    why = "expected an object";
    return false;
  }
  auto name = entry.find("key_name");
  if (name == entry.end() || !name->is_string() || name->get<std::string>().empty()) {
    why = "field \"key_name\": expected a non-empty text";
    return false;
  }
  // An entry refused from here on leaves `out` partly filled; the caller drops it.
  out.key_name = name->get<std::string>();
  if (out.key_name.size() > kMaxKeyNameLength) {
    why = fmt::format("field \"key_name\": longer than {} characters", kMaxKeyNameLength);
    return false;
  }
  for (auto [field, target] : {std::pair{"id", &out.id}, std::pair{"int_value", &out.int_value}}) {
    auto it = entry.find(field);
    if (it == entry.end() || it->is_null()) continue;
    // The range test comes before the narrowing to int: 3000000000 is refused, since it lies above
    // 2147483647.
    if (!it->is_number_integer() || *it < INT32_MIN || *it > INT32_MAX) {
      why = fmt::format("field \"{}\": expected a whole number", field);
      return false;
    }
    *target = it->get<int>();
  }
  auto text = entry.find("string_value");
  if (text != entry.end() && !text->is_null()) {
    if (!text->is_string()) {
      why = "field \"string_value\": expected a text";
      return false;
    }
    out.string_value = text->get<std::string>();
  }
  return true;
}

}  // namespace

engine::Result<ParsedSettings> ParseSettingBody(std::string_view body, std::string_view source) {
  // The service sends a bare array; the record it stands for is {"config": <array>}.
  engine::Result<engine::json::Value> wrapped = engine::json::Parse("{\"config\":" + std::string(body) + "}", source);
  if (!wrapped) return wrapped.AsFailure();
  const engine::json::Value& list = (*wrapped)["config"];
  if (!list.is_array()) return engine::Failure{fmt::format("{}: expected an array of settings", source)};
  ParsedSettings parsed;
  for (size_t i = 0; i < list.size(); ++i) {
    // The cap counts positions, not accepted entries, so left-out ones use it up too. With 300
    // elements the loop stops at i = 256 and reports 300 - 256 = 44 left out.
    if (i == kMaxEntries) {
      parsed.skipped.push_back(fmt::format("{}: {} entries past the first {} left out", source, list.size() - i, kMaxEntries));
      break;
    }
    // A fresh record for each element keeps the values of one entry from showing up in the next.
    Config entry;
    std::string why;
    if (ReadEntry(list[i], entry, why))
      parsed.api.config.push_back(std::move(entry));
    else
      parsed.skipped.push_back(fmt::format("{}: entry [{}] left out: {}", source, i, why));
  }
  return parsed;
}

}  // namespace DataScripts
