/*
 * Turns JSON into themes in two steps: text or a file becomes a document, then its fields are
 * read, so both kinds of source go through the same checks. LoadThemes chains the two readers: the
 * list gives names, each accepted name gives a path, and a failure on the way becomes a warning
 * instead of an error for the caller.
 */
#include "ui/theme_file.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"

namespace theme_file {
namespace {

constexpr const char* kListFile = "themes.json";

struct ColorField {
  const char* name;
  engine::Color ThemeColorSet::*member;
};
// Ties each JSON key to its member so that one loop reads them all; a colour added to
// ThemeColorSet is read from files only once it has a row here.
constexpr ColorField kColorFields[] = {
    {"skyBoxTop", &ThemeColorSet::skyBoxTop},       {"skyBoxMid", &ThemeColorSet::skyBoxMid},
    {"skyBoxBottom", &ThemeColorSet::skyBoxBottom}, {"CloudTop", &ThemeColorSet::CloudTop},
    {"waterFar", &ThemeColorSet::waterFar},         {"waterMain", &ThemeColorSet::waterMain},
};

// Both bounds are allowed; a NaN fails the comparisons and is refused as well.
bool InUnitRange(const engine::Color& c) {
  auto in = [](float v) { return v >= 0.0f && v <= 1.0f; };
  return in(c.r) && in(c.g) && in(c.b) && in(c.a);
}

// A name becomes a path inside the theme folder, so it may not climb out of it or name a folder.
bool PlainName(std::string_view name) {
  // Dots and slashes are outside the set, so "../x" and "a.json" are both refused.
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

engine::Result<Theme> ReadThemeValue(const engine::json::Value& document, const std::string& source) {
  Theme theme;
  engine::json::RecordReader reader(document, source);
  reader.Optional("name", theme.name);
  reader.Object("themeColorSet", [&theme](engine::json::RecordReader& set) {
    for (const ColorField& field : kColorFields) {
      engine::Color& out = theme.themeColorSet.*field.member;
      // The range is checked only after a successful read, as otherwise the colour does not come
      // from the file. A red of 1.2 is read, then refused here.
      if (set.Required(field.name, out) && !InUnitRange(out)) set.Fail(field.name, "components must lie in [0, 1]");
    }
  });
  return reader.Finish(std::move(theme));
}

// A bad entry is left out with a warning; only a list that cannot be read at all fails.
engine::Result<std::vector<std::string>> ReadListValue(const engine::json::Value& document, const std::string& source) {
  std::vector<std::string> names;
  engine::json::RecordReader reader(document, source);
  reader.List("themes", names);
  if (!reader.Ok()) return engine::Failure{reader.ErrorText()};
  std::vector<std::string> plain;
  // The index counts entries as listed, not as kept, so a warning still points at the right place
  // after earlier refusals.
  for (size_t i = 0; i < names.size(); ++i) {
    if (PlainName(names[i]))
      plain.push_back(names[i]);
    else
      engine::Log::Warning("Theme refused: {}: field \"themes[{}]\": \"{}\" is not a plain file name", source, i,
                           names[i]);
  }
  return plain;
}

}  // namespace

engine::Result<Theme> ParseTheme(std::string_view text, std::string_view source) {
  engine::Result<engine::json::Value> document = engine::json::Parse(text, source);
  if (!document) return document.AsFailure();
  return ReadThemeValue(*document, std::string(source));
}

engine::Result<Theme> ReadTheme(const std::string& path) {
  engine::Result<engine::json::Value> document = engine::json::ReadFile(path);
  if (!document) return document.AsFailure();
  return ReadThemeValue(*document, path);
}

engine::Result<std::vector<std::string>> ParseThemeList(std::string_view text, std::string_view source) {
  engine::Result<engine::json::Value> document = engine::json::Parse(text, source);
  if (!document) return document.AsFailure();
  return ReadListValue(*document, std::string(source));
}

std::vector<Theme> LoadThemes(const std::string& directory) {
  const std::string listPath = directory + "/" + kListFile;
  engine::Result<engine::json::Value> list = engine::json::ReadFile(listPath);
  // An unreadable file and an unusable list end in the same result, so one check below covers
  // both.
  engine::Result<std::vector<std::string>> names = list ? ReadListValue(*list, listPath) : list.AsFailure();
  std::vector<Theme> themes;
  if (!names) {
    engine::Log::Warning("Themes: {}; no theme list", names.Error());
    return themes;
  }
  // List order is kept and a refused theme leaves no gap: if the second of three fails, the third
  // gets index 1.
  for (const std::string& name : *names) {
    engine::Result<Theme> theme = ReadTheme(directory + "/" + name + ".json");
    if (!theme) {
      engine::Log::Warning("Theme refused: {}", theme.Error());
      continue;
    }
    // The name is optional inside the file, so the listed one stands in for it in the logs.
    if (theme->name.empty()) theme->name = name;
    themes.push_back(std::move(*theme));
  }
  return themes;
}

}  // namespace theme_file
