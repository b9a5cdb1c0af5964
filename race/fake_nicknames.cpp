/*
 * Hands out random nicknames from one table held for the whole program, together with a list of
 * the indexes already used. Load only reads and returns a list; SetNames installs it and clears
 * the used indexes. Names does both on first use, and GetRandomName draws through Names, so no
 * explicit set-up call is needed.
 */
#include "race/fake_nicknames.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/json/json_file.h"


namespace DataScripts {

namespace {

// Set by SetNames, so a table installed before the first draw keeps the default file from being
// read.
bool g_loaded = false;

// Gives Racer1 to Racer12.
std::vector<std::string> StandInNames() {
  std::vector<std::string> names;
  for (int i = 1; i <= 12; ++i) names.push_back("Racer" + std::to_string(i));
  return names;
}

// Appends to `out`, so names keep file order across groups, and one bad entry costs only itself.
// Repeated names are kept and count as separate entries.
void ReadGroup(const nlohmann::json& group, size_t g, const std::string& path, std::vector<std::string>& out) {
  std::string field = "groups[" + std::to_string(g) + "]";
  const nlohmann::json* names = group.is_object() && group.contains("names") ? &group["names"] : nullptr;
  if (!names || !names->is_array()) {
    engine::Log::Warning("{}: field \"{}.names\": expected an array of names; group skipped", path, field);
    return;
  }
  for (size_t i = 0; i < names->size(); ++i) {
    const nlohmann::json& name = (*names)[i];
    if (name.is_string() && !name.get_ref<const std::string&>().empty()) {
      out.push_back(name.get<std::string>());
    } else {
      engine::Log::Warning("{}: field \"{}.names[{}]\": expected a non-empty string; entry skipped", path, field, i);
    }
  }
}

}  // namespace

std::string FakeNicknames::DefaultPath() { return engine::Assets::Path("nicknames.json"); }

std::vector<std::string>& FakeNicknames::Table() {
  static std::vector<std::string> table;
  return table;
}

std::vector<int>& FakeNicknames::_nameIndexes() {
  static std::vector<int> indexes;
  return indexes;
}

std::vector<std::string> FakeNicknames::Load(const std::string& path) {
  auto doc = engine::json::ReadFile(path);
  if (!doc) {
    engine::Log::Warning("{}; the opponents are named from the stand-in list", doc.Error());
    return StandInNames();
  }
  const nlohmann::json& root = doc.Value();
  std::vector<std::string> names;
  if (!root.is_object() || !root.contains("groups") || !root["groups"].is_array()) {
    engine::Log::Warning("{}: field \"groups\": expected an array of name groups", path);
  } else {
    const nlohmann::json& groups = root["groups"];
    for (size_t g = 0; g < groups.size(); ++g) ReadGroup(groups[g], g, path, names);
  }
  if (names.empty()) {
    engine::Log::Warning("{}: no usable names; the opponents are named from the stand-in list", path);
    return StandInNames();
  }
  // A different count is only reported; draws use the table's real size.
  if (names.size() != kAuthoredCount)
    engine::Log::Warning("{}: field \"groups\": {} names where {} are authored; using them as they are", path,
                         names.size(), kAuthoredCount);
  return names;
}

void FakeNicknames::SetNames(std::vector<std::string> names) {
  // An empty list is replaced here, so the table always has an entry for GetRandomName to index.
  Table() = names.empty() ? StandInNames() : std::move(names);
  // Used indexes are positions in the old table and would block unrelated names in the new one.
  _nameIndexes().clear();
  g_loaded = true;
}

const std::vector<std::string>& FakeNicknames::Names() {
  if (!g_loaded) SetNames(Load(DefaultPath()));
  return Table();
}

std::string FakeNicknames::GetRandomName() {
  const std::vector<std::string>& names = Names();
  std::vector<int>& used = _nameIndexes();
  int index = 0;
  for (int attempt = 0; attempt < kDrawAttempts; ++attempt) {
    index = engine::Random::Range(0, static_cast<int>(names.size()));
    if (std::find(used.begin(), used.end(), index) == used.end()) {
      used.push_back(index);
      break;
    }
  }
  return names[static_cast<size_t>(index)];
}

}  // namespace DataScripts
